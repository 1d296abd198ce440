// The Linux INI reader and writer on a real file: after a write, the key
// reads back as written, and every other key reads as it did before.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>

#include "platform/os_files.h"

namespace {

// One file per process, so that parallel runs do not share it. A plain
// array: it must outlive the exit handler that removes the file.
char filePath[64];

const char* FilePath() {
    if (!filePath[0]) {
        snprintf(filePath, sizeof filePath, "/tmp/kindling-profile-fuzz-%d.ini", static_cast<int>(getpid()));
        atexit([] { unlink(filePath); });
    }
    return filePath;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string TakeLine(std::string& text) {
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    return line;
}

// A name the file can hold as one: no NUL, no line end, no blanks around it.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos && Trimmed(name) == name;
}

std::string Read(const std::string& section, const std::string& key) {
    char buffer[8192];
    unsigned long length = os::ReadProfileValue(section.c_str(), key.c_str(), buffer, sizeof buffer, FilePath());
    return std::string(buffer, length);
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

// Input: the section, the key and the value, one line each, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string section = TakeLine(text), key = TakeLine(text), value = TakeLine(text);
    // What a profile line can carry at all: a section name without "]", a key
    // without "=" that no reader takes for a comment or a section, a value
    // without blanks around it or quotes around the whole (the reader drops both).
    if (!IsPlainName(section) || section.find(']') != std::string::npos) return 0;
    if (!IsPlainName(key) || key.find('=') != std::string::npos || key[0] == ';' || key[0] == '[') return 0;
    if (value.find('\0') != std::string::npos || Trimmed(value) != value) return 0;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) return 0;

    FILE* file = fopen(FilePath(), "wb");
    if (!file) abort();
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);

    // Every name the file could hold, with what the reader gives for it now.
    std::set<std::string> sections = {section}, keys = {key};
    for (std::string rest = text; !rest.empty();) {
        std::string line = Trimmed(TakeLine(rest));
        if (!line.empty() && line[0] == '[') sections.insert(Trimmed(line.substr(1, line.find(']') - 1)));
        if (line.find('=') != std::string::npos) keys.insert(Trimmed(line.substr(0, line.find('='))));
    }
    std::set<std::pair<std::pair<std::string, std::string>, std::string>> before;
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            if (s.find('\0') != std::string::npos || k.find('\0') != std::string::npos) continue;
            if (SameNoCase(s, section) && SameNoCase(k, key)) continue;
            before.insert({{s, k}, Read(s, k)});
        }
    }

    if (!os::WriteProfileValue(section.c_str(), key.c_str(), value.c_str(), FilePath())) abort();
    if (Read(section, key) != value) __builtin_trap();
    for (const auto& entry : before) {
        if (Read(entry.first.first, entry.first.second) != entry.second) __builtin_trap();
    }
    return 0;
}
