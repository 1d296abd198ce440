// The INI reader and editor both platforms use, on Linux's text seam: after
// a write the key reads back as written, every other key reads as it did
// before, and the file keeps its encoding.
#include <stdint.h>
#include <stdlib.h>
#include <strings.h>

#include <set>
#include <string>
#include <utility>

#include "framework/ini_text.h"
#include "framework/utf8.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string TakeLine(std::string& text, const char* ends) {
    size_t end = text.find_first_of(ends);
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return line;
}

// UTF-8 that comes back whole from UTF-16: what any encoding can hold.
bool IsWholeUtf8(const std::string& text) {
    std::u16string units(text.size(), u'\0');
    int count = DecodeUtf8(text.data(), static_cast<int>(text.size()), reinterpret_cast<unsigned short*>(&units[0]),
                           static_cast<int>(units.size()));
    std::string back(static_cast<size_t>(EncodeUtf8(reinterpret_cast<const unsigned short*>(units.data()), count,
                                                    nullptr)),
                     '\0');
    EncodeUtf8(reinterpret_cast<const unsigned short*>(units.data()), count, &back[0]);
    return back == text;
}

// A name a line can hold as one: no NUL, no line end, no blanks around it.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string("\0\r\n", 3)) == std::string::npos &&
           Trimmed(name) == name && IsWholeUtf8(name);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Value(const IniText& text, const std::string& section, const std::string& key) {
    String value = text.Value(section.c_str(), key.c_str());
    return std::string(value.c_str(), static_cast<size_t>(value.Length()));
}

}  // namespace

// Input: the section, the key and the value, one line each, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string section = TakeLine(input, "\n"), key = TakeLine(input, "\n"), value = TakeLine(input, "\n");
    // What a profile line can carry at all: a section name without "]", a key
    // without "=" that is no section, a value without blanks around it or
    // quotes around the whole (the reader drops both).
    if (!IsPlainName(section) || section.find(']') != std::string::npos) return 0;
    if (!IsPlainName(key) || key.find('=') != std::string::npos || key[0] == '[') return 0;
    if (!value.empty() && !IsPlainName(value)) return 0;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) return 0;

    IniText file;
    file.Load(String(input.data(), static_cast<int>(input.size())));
    // Every name the file could hold, with what the reader gives for it now.
    std::set<std::string> sections = {section}, keys = {key};
    const String& decoded = file.Text();
    for (std::string rest(decoded.c_str(), static_cast<size_t>(decoded.Length())); !rest.empty();) {
        std::string line = Trimmed(TakeLine(rest, "\r\n"));
        if (!line.empty() && line[0] == '[') sections.insert(Trimmed(line.substr(1, line.find(']') - 1)));
        keys.insert(Trimmed(line.substr(0, line.find('='))));
    }
    std::set<std::pair<std::pair<std::string, std::string>, std::string>> before;
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            if (s.find('\0') != std::string::npos || k.find('\0') != std::string::npos) continue;
            if (SameNoCase(s, section) && SameNoCase(k, key)) continue;
            before.insert({{s, k}, Value(file, s, k)});
        }
    }

    String written;
    if (!file.Edited(section.c_str(), key.c_str(), value.c_str(), written)) abort();
    IniText after;
    after.Load(written);
    // A file with a byte order mark keeps it. Without one, the replaced line
    // may have held the only bytes that made the file UTF-8 or ANSI.
    IniEncoding encoding = file.Encoding();
    bool marked = encoding == IniEncoding::kUtf8Bom || encoding == IniEncoding::kUtf16Le ||
                  encoding == IniEncoding::kUtf16Be;
    if (marked && after.Encoding() != encoding) __builtin_trap();
    if (Value(after, section, key) != value) __builtin_trap();
    for (const auto& entry : before) {
        if (Value(after, entry.first.first, entry.first.second) != entry.second) __builtin_trap();
    }
    return 0;
}
