#include "framework/ini_text.h"

#include <string.h>

#include "framework/utf8.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"

namespace {

// The lines of a text of one- or two-byte units; a line ends at LF, CR or
// CR LF, and the same scan walks the decoded text and the file's bytes, so
// line n of one is line n of the other.
class LineScan {
public:
    LineScan(const char* data, int length, int width, bool bigEndian, int start)
        : data_(data), length_(length - (length - start) % width), width_(width), bigEndian_(bigEndian),
          at_(start) {}

    // The next line's content [start, end) and where the one after begins.
    bool Next(int& start, int& end, int& next) {
        if (at_ >= length_) return false;
        start = at_;
        while (at_ < length_ && Unit(at_) != '\n' && Unit(at_) != '\r') at_ += width_;
        end = at_;
        if (at_ < length_ && Unit(at_) == '\r') at_ += width_;
        if (at_ < length_ && Unit(at_) == '\n' && (at_ == end || Unit(end) == '\r')) at_ += width_;
        next = at_;
        return true;
    }

    // The line end that lies between a line's end and the next line.
    const char* EndBetween(int end, int next) const {
        if (Unit(end) == '\n') return "\n";
        return next - end == 2 * width_ ? "\r\n" : "\r";
    }

private:
    unsigned Unit(int at) const {
        auto byte = [this](int k) { return static_cast<unsigned>(static_cast<unsigned char>(data_[k])); };
        if (width_ == 1) return byte(at);
        return bigEndian_ ? byte(at) << 8 | byte(at + 1) : byte(at + 1) << 8 | byte(at);
    }

    const char* data_;
    int length_;
    int width_;
    bool bigEndian_;
    int at_;
};

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void Trim(const char* base, int& first, int& last) {
    while (first < last && IsBlank(base[first])) ++first;
    while (last > first && IsBlank(base[last - 1])) --last;
}

bool SameName(const char* base, int first, int last, const char* name) {
    return String(base + first, last - first).EqualsNoCase(name);
}

// Where a lookup or a write lands: the key's line and its value, or the last
// line of its section that is not blank.
struct Place {
    int keyLine = -1;
    int valueFirst = 0;
    int valueLast = 0;
    int sectionEnd = -1;
};

// Only the first section of a name counts, and in it the key's first line.
Place Locate(const String& text, const char* section, const char* key) {
    Place place;
    const char* base = text.c_str();
    LineScan scan(base, text.Length(), 1, false, 0);
    bool inSection = false, seen = false;
    int start, end, next;
    for (int line = 0; scan.Next(start, end, next); ++line) {
        Trim(base, start, end);
        if (start == end) continue;
        int bracket = start;
        while (base[start] == '[' && bracket < end && base[bracket] != ']') ++bracket;
        // "[name" without its bracket is no section, but a line of the one before.
        if (base[start] == '[' && bracket < end) {
            int first = start + 1;
            Trim(base, first, bracket);
            inSection = !seen && SameName(base, first, bracket, section);
            seen |= inSection;
            if (inSection) place.sectionEnd = line;
            continue;
        }
        if (!inSection) continue;
        place.sectionEnd = line;
        int equals = start;
        while (equals < end && base[equals] != '=') ++equals;
        int keyLast = equals;
        Trim(base, start, keyLast);
        if (!SameName(base, start, keyLast, key)) continue;
        place.keyLine = line;
        place.valueFirst = equals < end ? equals + 1 : end;
        place.valueLast = end;
        Trim(base, place.valueFirst, place.valueLast);
        // A value quoted as a whole loses its quotes.
        char quote = base[place.valueFirst];
        if (place.valueLast - place.valueFirst >= 2 && (quote == '"' || quote == '\'') &&
            base[place.valueLast - 1] == quote) {
            ++place.valueFirst;
            --place.valueLast;
        }
        return place;
    }
    return place;
}

bool IsUtf8(const String& bytes, bool& ascii) {
    ascii = true;
    const char* p = bytes.c_str();
    for (int i = 0; i < bytes.Length();) {
        int size = p[i] ? Utf8CharSize(p + i) : 1;
        if (size == 1 && static_cast<unsigned char>(p[i]) >= 0x80) return false;
        ascii &= size == 1;
        i += size;
    }
    return true;
}

int Width(IniEncoding encoding) {
    return encoding == IniEncoding::kUtf16Le || encoding == IniEncoding::kUtf16Be ? 2 : 1;
}

int MarkLength(IniEncoding encoding) {
    if (encoding == IniEncoding::kUtf8Bom) return 3;
    return Width(encoding) == 2 ? 2 : 0;
}

// Units from the file's bytes, or bytes from units, in the file's byte order.
void SwapUnits(const char* from, int units, bool bigEndian, char* to) {
    for (int i = 0; i < 2 * units; i += 2) {
        char first = from[i];
        to[i] = bigEndian ? from[i + 1] : first;
        to[i + 1] = bigEndian ? first : from[i + 1];
    }
}

bool DecodeUtf16(const String& bytes, bool bigEndian, String& text) {
    int units = (bytes.Length() - 2) / 2;
    auto* wide = new unsigned short[units + 1];
    SwapUnits(bytes.c_str() + 2, units, bigEndian, reinterpret_cast<char*>(wide));
    bool ok = os::Utf16ToText(wide, units, text);
    delete[] wide;
    return ok;
}

// Text in the file's encoding; an ASCII file takes UTF-8, which holds every name.
bool Encode(const String& text, IniEncoding encoding, String& bytes) {
    if (encoding == IniEncoding::kAnsi) return os::ToVmBytes(text.c_str(), bytes);
    if (Width(encoding) == 1) {
        bytes = text;
        return true;
    }
    auto* wide = new unsigned short[text.Length() + 1];
    int units = os::DecodeText(text.c_str(), text.Length(), wide, text.Length());
    char* out = bytes.GetBuffer(2 * units);
    if (out) SwapUnits(reinterpret_cast<const char*>(wide), units, encoding == IniEncoding::kUtf16Be, out);
    delete[] wide;
    if (out) bytes.ReleaseBuffer(2 * units);
    return out != nullptr;
}

}  // namespace

void IniText::Load(const String& bytes) {
    bytes_ = bytes;
    text_.Empty();
    const char* p = bytes.c_str();
    bool ascii = false;
    if (bytes.Length() >= 2 && p[0] == '\xFF' && p[1] == '\xFE') {
        encoding_ = IniEncoding::kUtf16Le;
    } else if (bytes.Length() >= 2 && p[0] == '\xFE' && p[1] == '\xFF') {
        encoding_ = IniEncoding::kUtf16Be;
    } else if (bytes.StartsWith("\xEF\xBB\xBF")) {
        encoding_ = IniEncoding::kUtf8Bom;
    } else if (IsUtf8(bytes, ascii)) {
        encoding_ = ascii ? IniEncoding::kAscii : IniEncoding::kUtf8;
    } else {
        encoding_ = IniEncoding::kAnsi;
    }
    if (encoding_ == IniEncoding::kAnsi) {
        os::AnsiToText(p, bytes.Length(), text_);
    } else if (Width(encoding_) == 2) {
        DecodeUtf16(bytes, encoding_ == IniEncoding::kUtf16Be, text_);
    } else {
        text_ = bytes.Mid(MarkLength(encoding_));
    }
}

String IniText::Value(const char* section, const char* key) const {
    Place place = Locate(text_, section, key);
    if (place.keyLine < 0) return String();
    return text_.Mid(place.valueFirst, place.valueLast - place.valueFirst);
}

unsigned long IniText::Read(const char* section, const char* key, char* buffer, unsigned long size) const {
    if (size == 0) return 0;
    String value = Value(section, key);
    unsigned long length = static_cast<unsigned long>(value.Length());
    if (length > size - 1) length = size - 1;
    memcpy(buffer, value.c_str(), length);
    buffer[length] = '\0';
    return length;
}

bool IniText::Edited(const char* section, const char* key, const char* value, String& bytes) const {
    Place place = Locate(text_, section, key);
    int mark = MarkLength(encoding_);
    LineScan scan(bytes_.c_str(), bytes_.Length(), Width(encoding_), encoding_ == IniEncoding::kUtf16Be, mark);
    // A UTF-16 file's odd last byte stays after whatever is added.
    int from = bytes_.Length() - (bytes_.Length() - mark) % Width(encoding_), to = -1;
    const char* lineEnd = nullptr;  // the file's own: its first one
    int start, end, next;
    bool ended = true, sectionEnded = true;  // whether the line the new one follows has its end
    for (int line = 0; scan.Next(start, end, next); ++line) {
        if (!lineEnd && next > end) lineEnd = scan.EndBetween(end, next);
        ended = next > end;
        if (line == place.keyLine) {
            from = start;
            to = end;
        } else if (line == place.sectionEnd && place.keyLine < 0) {
            from = to = next;
            sectionEnded = ended;
        }
    }
    if (!lineEnd) lineEnd = os::Rules().lineEnd;
    bool added = place.keyLine < 0;
    if (place.sectionEnd >= 0) ended = sectionEnded;
    String text;
    if (added && !ended) text += lineEnd;
    if (place.sectionEnd < 0) {
        to = from;
        text += '[';
        text += section;
        text += ']';
        text += lineEnd;
    }
    text += key;
    text += '=';
    text += value;
    if (added && (ended || place.sectionEnd < 0)) text += lineEnd;
    String encoded;
    if (!Encode(text, encoding_, encoded)) return false;
    bytes = bytes_.Left(from);
    bytes += encoded;
    return bytes.Append(bytes_.c_str() + to, bytes_.Length() - to);
}

namespace {

struct LoadedIni {
    String path;
    IniText text;
    bool loaded = false;
};
LoadedIni loadedIni;

}  // namespace

const IniText& LoadedIniText(const char* path, bool (*read)(const char* path, String& bytes)) {
    if (!loadedIni.loaded || loadedIni.path != path) {
        String bytes;
        if (!read(path, bytes)) bytes.Empty();
        RememberIniText(path, bytes);
    }
    return loadedIni.text;
}

void RememberIniText(const char* path, const String& bytes) {
    loadedIni.text.Load(bytes);
    loadedIni.path = path;
    loadedIni.loaded = true;
}
