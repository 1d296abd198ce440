// Paths, files, folders and profile files on Linux. The profile reader and
// writer follow the Windows functions' rules: names ignore case, blanks
// around names and values go, a value quoted whole loses its quotes.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/string_list.h"
#include "platform/os_files.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"
#include "platform/platform_rules.h"
#include "platform/posix/posix_support.h"

namespace {

// The text between first and last with blanks at both ends left out.
void Trim(const char*& first, const char*& last) {
    while (first < last && os::IsSpaceChar(first, 1)) ++first;
    while (last > first && os::IsSpaceChar(last - 1, 1)) --last;
}

bool SameName(const char* first, const char* last, const char* name) {
    size_t length = static_cast<size_t>(last - first);
    return strlen(name) == length && strncasecmp(first, name, length) == 0;
}

// A regular file only: a FIFO would block the launch in open() or read()
// for ever, and a device or a folder is no file the launcher means. Those
// count as not there. The descriptor is blocking again once checked.
int OpenRegularFile(const char* path, int flags) {
    int descriptor = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0) return -1;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = ENOENT;
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool ReadWholeFile(const char* path, String& content) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return os::ReadFileStart(path, static_cast<unsigned long>(info.st_size), content);
}

// One line of an INI file; start moves past it.
struct IniLine {
    const char* first;
    const char* last;
};

bool NextIniLine(const String& text, int& start, IniLine& line) {
    // A byte order mark is no part of the first line.
    if (start == 0 && text.Left(3) == "\xEF\xBB\xBF") start = 3;
    if (start >= text.Length()) return false;
    const char* base = text.c_str();
    int end = text.Find('\n', start);
    if (end < 0) end = text.Length();
    line.first = base + start;
    line.last = base + end;
    start = end + 1;
    Trim(line.first, line.last);
    return true;
}

// "[name]": true with the name's bounds.
bool IsSectionLine(const IniLine& line, const char*& first, const char*& last) {
    if (line.first == line.last || *line.first != '[') return false;
    first = line.first + 1;
    last = static_cast<const char*>(memchr(first, ']', static_cast<size_t>(line.last - first)));
    if (!last) last = line.last;
    Trim(first, last);
    return true;
}

// "key=value" with the key named: true with the value's bounds.
bool IsKeyLine(const IniLine& line, const char* key, const char*& first, const char*& last) {
    if (line.first == line.last || *line.first == ';') return false;
    const char* equals = static_cast<const char*>(memchr(line.first, '=', static_cast<size_t>(line.last - line.first)));
    if (!equals) return false;
    const char* keyLast = equals;
    const char* keyFirst = line.first;
    Trim(keyFirst, keyLast);
    if (!SameName(keyFirst, keyLast, key)) return false;
    first = equals + 1;
    last = line.last;
    Trim(first, last);
    return true;
}

unsigned long CopyOut(const char* first, const char* last, char* buffer, unsigned long size) {
    if (size == 0) return 0;
    unsigned long length = static_cast<unsigned long>(last - first);
    if (length > size - 1) length = size - 1;
    memcpy(buffer, first, length);
    buffer[length] = '\0';
    return length;
}

// Lexically, as GetFullPathName has it: "." and ".." and doubled separators go.
String NormalizedPath(const String& path) {
    StringList parts;
    for (int start = 0; start <= path.Length();) {
        int end = path.Find('/', start);
        if (end < 0) end = path.Length();
        String part = path.Mid(start, end - start);
        if (part == "..") {
            if (parts.Count() > 0) parts.RemoveAt(parts.Count() - 1);
        } else if (!part.IsEmpty() && part != ".") {
            parts.Append(part);
        }
        start = end + 1;
    }
    String normalized;
    for (int i = 0; i < parts.Count(); ++i) {
        normalized += '/';
        normalized += parts[i];
    }
    return normalized.IsEmpty() ? String("/") : normalized;
}

}  // namespace

namespace os {

bool SetCurrentDir(const char* path) { return chdir(path) == 0; }

bool PathExists(const char* path) { return access(path, F_OK) == 0; }

// The VM reads UTF-8 here: no name needs another.
bool ShortPathWhereNeeded(const char*, String&) { return false; }

bool AbsolutePath(const char* path, String& absolute) {
    if (*path == '/') {
        absolute = NormalizedPath(path);
        return true;
    }
    char* current = getcwd(nullptr, 0);
    if (!current) return false;
    absolute = NormalizedPath(String(current) + "/" + path);
    free(current);
    return true;
}

bool ResolvedPath(const char* path, String& resolved) {
    char* real = realpath(path, nullptr);
    if (!real) return false;
    resolved = real;
    free(real);
    return true;
}

bool FileIdentity(const char* path, unsigned long long& volume, unsigned long long& index) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    volume = static_cast<unsigned long long>(info.st_dev);
    index = static_cast<unsigned long long>(info.st_ino);
    return true;
}

bool ReadFileStart(const char* path, unsigned long size, String& content) {
    int descriptor = OpenRegularFile(path, O_RDONLY);
    if (descriptor < 0) return false;
    ScopeGuard closeFile([descriptor] { close(descriptor); });
    char* buffer = content.GetBuffer(static_cast<int>(size));
    if (!buffer) return false;
    unsigned long total = 0;
    bool ok = true;
    while (total < size) {
        ssize_t count = read(descriptor, buffer + total, size - total);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        total += static_cast<unsigned long>(count);
    }
    content.ReleaseBuffer(ok ? static_cast<int>(total) : 0);
    return ok;
}

void AppendToFile(const char* path, const char* text, int length) {
    int descriptor = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND);
    if (descriptor < 0) return;
    WriteToDescriptor(descriptor, text, static_cast<unsigned long>(length));
    close(descriptor);
}

void ListFiles(const char* pattern, StringList& names) {
    String text = pattern;
    int slash = text.ReverseFind('/');
    String folder = slash >= 0 ? text.Left(slash + 1) : String("./");
    String match = text.Mid(slash + 1);
    DIR* directory = opendir(folder.c_str());
    if (!directory) return;
    while (dirent* entry = readdir(directory)) {
        if (fnmatch(match.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
        struct stat info;
        if (stat((folder + entry->d_name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) names.Append(entry->d_name);
    }
    closedir(directory);
}

void ListFolders(const char* folder, StringList& names) {
    dirent** entries = nullptr;
    int count = scandir(folder, &entries, nullptr, alphasort);
    if (count < 0) return;
    String base = folder;
    if (base.IsEmpty() || base[base.Length() - 1] != '/') base += '/';
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i]->d_name;
        struct stat info;
        bool dots = name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
        if (!dots && stat((base + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) names.Append(name);
        free(entries[i]);
    }
    free(entries);
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    String text;
    if (!ReadWholeFile(file, text)) return CopyOut("", "", buffer, size);
    bool inSection = false;
    IniLine line;
    for (int start = 0; NextIniLine(text, start, line);) {
        const char* first;
        const char* last;
        if (IsSectionLine(line, first, last)) {
            inSection = SameName(first, last, section);
        } else if (inSection && IsKeyLine(line, key, first, last)) {
            // A value quoted as a whole loses its quotes, as the Windows profile reader has it.
            if (last - first >= 2 && (*first == '"' || *first == '\'') && last[-1] == *first) {
                ++first;
                --last;
            }
            return CopyOut(first, last, buffer, size);
        }
    }
    return CopyOut("", "", buffer, size);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    String text;
    ReadWholeFile(file, text);
    String entry = String(key) + "=" + value + "\n";
    String written;
    bool inSection = false, done = false;
    int sectionEnd = -1;  // where the named section's last line ends in written
    IniLine line;
    for (int start = 0; NextIniLine(text, start, line);) {
        const char* first;
        const char* last;
        int lineStart = static_cast<int>(line.first - text.c_str());
        String original = text.Mid(lineStart, start - lineStart);
        if (original.IsEmpty() || original[original.Length() - 1] != '\n') original += '\n';
        if (IsSectionLine(line, first, last)) {
            inSection = !done && SameName(first, last, section);
        } else if (inSection && !done && IsKeyLine(line, key, first, last)) {
            written += entry;
            done = true;
            continue;
        }
        written += original;
        if (inSection && line.first != line.last) sectionEnd = written.Length();
    }
    if (!done && sectionEnd >= 0) {
        written = written.Left(sectionEnd) + entry + written.Mid(sectionEnd);
    } else if (!done) {
        written += String("[") + section + "]\n" + entry;
    }
    int descriptor = OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (descriptor < 0) return false;
    WriteToDescriptor(descriptor, written.c_str(), static_cast<unsigned long>(written.Length()));
    return close(descriptor) == 0;
}

// Linux's names and separators; the data lies beside Windows' for the tests.
const PlatformRules& Rules() { return kPosixRules; }

}  // namespace os
