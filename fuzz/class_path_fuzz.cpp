// Class path wildcards with files present: each wildcard entry becomes the
// jars directly in its folder, every other entry stays as written.
#include <set>
#include <vector>

#include "fuzz_input.h"
#include "jvm/class_path.h"

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A double-byte character's bytes are one character: its trail byte is never a separator.
size_t Step(const std::string& text, size_t i) {
    return Fake().codePage932 && IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

std::vector<std::string> Entries(const std::string& text, char separator) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i += Step(text, i)) {
        if (text[i] != separator) continue;
        entries.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    entries.push_back(text.substr(start));
    return entries;
}

// "*" as the whole last component: after a separator that is no trail byte.
bool IsWildcard(const std::string& entry, char separator) {
    if (entry.empty() || entry.back() != '*') return false;
    if (entry.size() == 1) return true;
    size_t i = 0, previous = std::string::npos;
    while (i < entry.size() - 1) {
        previous = i;
        i += Step(entry, i);
    }
    if (i != entry.size() - 1) return false;  // the "*" is a trail byte
    char before = entry[previous];
    return previous == entry.size() - 2 && (before == separator || before == '/');
}

bool IsJar(const std::string& name) {
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".jar") == 0 || name.compare(name.size() - 4, 4, ".JAR") == 0);
}

// The jar files the fake holds directly in folder (a folder being a path with
// paths below it), in the fake's listing order, each as folder + name.
std::vector<std::string> JarsIn(const std::string& folder, char separator) {
    std::string seen = folder;
    for (char& c : seen) {
        if (c == '/') c = separator;
    }
    std::vector<std::string> jars;
    for (const std::string& path : Fake().files) {
        if (path.size() <= seen.size() || path.compare(0, seen.size(), seen) != 0) continue;
        std::string name = path.substr(seen.size());
        if (name.find(separator) != std::string::npos || !IsJar(name)) continue;
        auto next = Fake().files.upper_bound(path + separator);
        if (next != Fake().files.end() && next->compare(0, path.size() + 1, path + separator) == 0) continue;
        jars.push_back(folder + name);
    }
    return jars;
}

}  // namespace

// Input: a switch byte (bit 0 code page 932, bit 1 Linux rules), the class
// path on the first line, then one path present per line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = FreshSystem(data, size);
    if (size == 0) return 0;
    Fake().posixRules = (data[0] & 2) != 0;
    char separator = Fake().posixRules ? '/' : '\\';
    char listSeparator = Fake().posixRules ? ':' : ';';
    std::string classPath = TakeLine(text);
    if (classPath.find('\0') != std::string::npos) return 0;
    while (!text.empty()) {
        std::string path = TakeLine(text);
        // A jar whose name holds the list separator cannot be told from two
        // entries, by java either.
        if (path.find('\0') != std::string::npos || path.find(listSeparator) != std::string::npos) continue;
        Fake().files.insert(path);
    }

    String expanded = ExpandClassPathWildcards(AsString(classPath));
    std::string expected;
    for (const std::string& entry : Entries(classPath, listSeparator)) {
        std::vector<std::string> jars;
        if (IsWildcard(entry, separator)) jars = JarsIn(entry.substr(0, entry.size() - 1), separator);
        std::string replaced;
        for (const std::string& jar : jars) replaced += (replaced.empty() ? "" : std::string(1, listSeparator)) + jar;
        expected += (jars.empty() ? entry : replaced) + listSeparator;
    }
    expected.pop_back();
    if (std::string(expanded.c_str(), static_cast<size_t>(expanded.Length())) != expected) __builtin_trap();
    return 0;
}
