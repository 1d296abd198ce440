/*
 * Reads and writes a version-information resource as a tree of VersionNode. Each node is a 6-byte
 * header, a NUL-terminated UTF-16 key, an optional value and child nodes, each part 4-byte
 * aligned. ParseVersionInfo also checks the root key and the 52-byte fixed block. EditVersionInfo
 * sets the fixed version numbers and strings in every string table, and WriteVersionInfo writes
 * the tree back, recomputing lengths. The UTF-8/UTF-16 converters link caller strings to keys and
 * values.
 */
#include "pack/version_info.h"

#include "pack/pe_file.h"

namespace pack {

namespace {

constexpr size_t kFixedInfoSize = 52;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
// Bounds recursion on nested data.
constexpr int kMaxDepth = 8;

// Example: 5 becomes 8.
size_t Align4(size_t value) { return (value + 3) & ~static_cast<size_t>(3); }

bool ParseNode(const std::string& data, size_t offset, size_t end, int depth, VersionNode& node, size_t& length) {
    // Header: total length, value length, then a type where 1 means text.
    if (depth > kMaxDepth || end < offset || end - offset < 6) return false;
    length = ReadU16(data, offset);
    size_t valueLength = ReadU16(data, offset + 2);
    node.text = ReadU16(data, offset + 4) == 1;
    // The length must cover the header and stay within the parent, so children are parsed within
    // nodeEnd only.
    if (length < 6 || length > end - offset) return false;
    size_t nodeEnd = offset + length;
    size_t at = offset + 6;
    for (;; at += 2) {
        if (at + 2 > nodeEnd) return false;
        char16_t unit = static_cast<char16_t>(ReadU16(data, at));
        if (unit == 0) break;
        node.key += unit;
    }
    at = Align4(at + 2);
    // A text value's length counts UTF-16 units, a binary one's bytes.
    size_t valueBytes = node.text ? valueLength * 2 : valueLength;
    if (valueBytes > 0) {
        if (at > nodeEnd || valueBytes > nodeEnd - at) return false;
        node.value = data.substr(at, valueBytes);
        at = Align4(at + valueBytes);
    }
    // Remaining space of at least a header's size holds children. A shorter tail is ignored.
    while (at + 6 <= nodeEnd) {
        VersionNode child;
        size_t childLength = 0;
        if (!ParseNode(data, at, nodeEnd, depth + 1, child, childLength)) return false;
        node.children.push_back(child);
        at = Align4(at + childLength);
    }
    return true;
}

// The header is reserved as zeros and filled last, since the length covers the whole subtree.
// Padding before each child does the alignment.
void WriteNode(const VersionNode& node, std::string& out) {
    size_t start = out.size();
    out.append(6, '\0');
    for (char16_t unit : node.key) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    out.append(2, '\0');
    out.resize(Align4(out.size()), '\0');
    if (!node.value.empty()) {
        out += node.value;
    }
    for (const VersionNode& child : node.children) {
        out.resize(Align4(out.size()), '\0');
        WriteNode(child, out);
    }
    WriteU16(out, start, static_cast<uint16_t>(out.size() - start));
    WriteU16(out, start + 2, static_cast<uint16_t>(node.text ? node.value.size() / 2 : node.value.size()));
    WriteU16(out, start + 4, node.text ? 1 : 0);
}

// UTF-16LE bytes ending in a NUL unit, as text values are stored.
std::string TextValue(const std::string& utf8) {
    std::u16string wide = Utf8ToUtf16(utf8);
    std::string value;
    for (char16_t unit : wide) {
        value += static_cast<char>(unit & 0xFF);
        value += static_cast<char>(unit >> 8);
    }
    return value.append(2, '\0');
}

// Replaces the value of a child with this key, or appends a new text child.
void SetString(VersionNode& table, const std::string& key, const std::string& value) {
    std::u16string wideKey = Utf8ToUtf16(key);
    for (VersionNode& child : table.children) {
        if (child.key == wideKey) {
            child.value = TextValue(value);
            return;
        }
    }
    VersionNode child;
    child.key = wideKey;
    child.text = true;
    child.value = TextValue(value);
    table.children.push_back(child);
}

// The tables are the children of each StringFileInfo block. The pointers stay valid until those
// child vectors change.
std::vector<VersionNode*> StringTables(VersionNode& root) {
    std::vector<VersionNode*> tables;
    for (VersionNode& block : root.children) {
        if (block.key != u"StringFileInfo") continue;
        for (VersionNode& table : block.children) tables.push_back(&table);
    }
    return tables;
}

}  // namespace

// The lead byte decides how many continuation bytes follow. Codes above 0xFFFF become a surrogate
// pair. Example: U+1F600 gives 0xD83D 0xDE00.
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t code = lead;
        size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (extra) code = lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // Only a high surrogate followed by a low one is combined, and a lone surrogate is written
        // as a 3-byte sequence.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool ParseVersionInfo(const std::string& data, VersionNode& root, std::string& error) {
    root = VersionNode();
    size_t length = 0;
    // The root must be VS_VERSION_INFO with a 52-byte value that starts with the fixed signature.
    if (!ParseNode(data, 0, data.size(), 0, root, length) || root.key != u"VS_VERSION_INFO" ||
        root.value.size() != kFixedInfoSize || ReadU32(root.value, 0) != kFixedSignature) {
        error = "the version information is damaged";
        return false;
    }
    return true;
}

std::string WriteVersionInfo(const VersionNode& root) {
    std::string out;
    WriteNode(root, out);
    return out;
}

// Accepts 1 to 4 dot-separated decimals, each at most 65535, with missing parts left zero. "2.5"
// gives {2,5,0,0}, while "1..2", "1.", "1.2.3.4.5" and "70000" fail.
bool ParseVersionNumbers(const std::string& text, uint16_t parts[4]) {
    int count = 0;
    size_t at = 0;
    for (int i = 0; i < 4; ++i) parts[i] = 0;
    while (true) {
        size_t digits = 0;
        uint32_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[at] - '0');
            if (value > 0xFFFF) return false;
            ++at;
            ++digits;
        }
        if (digits == 0 || count == 4) return false;
        parts[count++] = static_cast<uint16_t>(value);
        if (at == text.size()) return true;
        if (text[at] != '.') return false;
        ++at;
    }
}

bool EditVersionInfo(VersionNode& root, const VersionEdits& edits, std::string& error) {
    std::vector<VersionNode*> tables = StringTables(root);
    if (tables.empty()) {
        error = "the version information has no string table";
        return false;
    }
    if (!edits.version.empty()) {
        uint16_t parts[4];
        if (!ParseVersionNumbers(edits.version, parts)) {
            error = "a version is 1 to 4 numbers from 0 to 65535 with dots between: " + edits.version;
            return false;
        }
        uint32_t high = static_cast<uint32_t>(parts[0]) << 16 | parts[1];
        uint32_t low = static_cast<uint32_t>(parts[2]) << 16 | parts[3];
        // dwFileVersionMS/LS at 8 and 12, dwProductVersionMS/LS at 16 and 20.
        WriteU32(root.value, 8, high);
        WriteU32(root.value, 12, low);
        WriteU32(root.value, 16, high);
        WriteU32(root.value, 20, low);
    }
    for (VersionNode* table : tables) {
        if (!edits.version.empty()) {
            SetString(*table, "FileVersion", edits.version);
            SetString(*table, "ProductVersion", edits.version);
        }
        if (!edits.productName.empty()) SetString(*table, "ProductName", edits.productName);
        if (!edits.description.empty()) SetString(*table, "FileDescription", edits.description);
        if (!edits.company.empty()) SetString(*table, "CompanyName", edits.company);
        if (!edits.copyright.empty()) SetString(*table, "LegalCopyright", edits.copyright);
        if (!edits.fileName.empty()) {
            // The internal name drops the extension: "app.exe" gives "app", but ".exe" stays
            // whole.
            size_t dot = edits.fileName.rfind('.');
            SetString(*table, "OriginalFilename", edits.fileName);
            SetString(*table, "InternalName", dot == std::string::npos || dot == 0 ? edits.fileName : edits.fileName.substr(0, dot));
        }
    }
    return true;
}

// Looks only in the first string table and reads the value as UTF-16LE units with trailing NULs
// trimmed. Returns empty when there is no table or no such key.
std::string VersionString(const VersionNode& root, const std::string& key) {
    std::vector<VersionNode*> tables = StringTables(const_cast<VersionNode&>(root));
    if (tables.empty()) return std::string();
    std::u16string wideKey = Utf8ToUtf16(key);
    for (const VersionNode& child : tables.front()->children) {
        if (child.key != wideKey) continue;
        std::u16string value;
        for (size_t i = 0; i + 1 < child.value.size(); i += 2) value += static_cast<char16_t>(ReadU16(child.value, i));
        while (!value.empty() && value.back() == 0) value.pop_back();
        return Utf16ToUtf8(value);
    }
    return std::string();
}

}  // namespace pack
