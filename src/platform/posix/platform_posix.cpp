// The seam's POSIX implementation (Linux). Text is UTF-8; boxes go to the
// standard error; there is no registry and no window.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "platform/platform.h"
#include "platform/platform_rules.h"
#include "platform/posix/posix_support.h"

namespace {

// Set only by StartPosixProcess and read by CommandArguments. Until StartPosixProcess runs they
// stay zero and null, so CommandArguments adds nothing.
int processArgumentCount = 0;
char** processArguments = nullptr;

// Matches the six ASCII blanks without consulting the locale, so UTF-8 lead and continuation bytes
// are never taken as space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text between first and last with blanks at both ends left out.
void Trim(const char*& first, const char*& last) {
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
}

// The length check comes first because strncasecmp compares only `length` bytes. Without it, the
// range "pat" would match the name "Path". The comparison ignores ASCII case.
bool SameName(const char* first, const char* last, const char* name) {
    size_t length = static_cast<size_t>(last - first);
    return strlen(name) == length && strncasecmp(first, name, length) == 0;
}

// Only regular files are read; a folder or missing path gives false and leaves content as it was.
// The size comes from stat, so at most that many bytes are read even if the file grows meanwhile.
bool ReadWholeFile(const char* path, String& content) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return os::ReadFileStart(path, static_cast<unsigned long>(info.st_size), content);
}

// One line of an INI file; start moves past it.
struct IniLine {
    // A half-open range into the text's buffer with blanks trimmed; it stays valid only while that
    // String is alive and unchanged.
    const char* first;
    const char* last;
};

// start is a byte offset into text, and lines end at '\n' only; a '\r' before it goes with the
// trim. Example: "a=1\nb=2" gives "a=1" with start 4, then "b=2" with start 8, then false. A final
// newline yields no empty last line.
bool NextIniLine(const String& text, int& start, IniLine& line) {
    // A byte order mark is no part of the first line.
    if (start == 0 && text.Left(3) == "\xEF\xBB\xBF") start = 3;
    if (start >= text.Length()) return false;
    const char* base = text.c_str();
    int end = text.Find('\n', start);
    // A last line without a newline runs to the end of the text.
    if (end < 0) end = text.Length();
    line.first = base + start;
    line.last = base + end;
    // This can pass the text's length by one, which the check above turns into the end.
    start = end + 1;
    Trim(line.first, line.last);
    return true;
}

// "[name]": true with the name's bounds.
bool IsSectionLine(const IniLine& line, const char*& first, const char*& last) {
    // Text after ']' is ignored, and a missing ']' takes the rest of the line as the name.
    // Example: "[ Main ] x" gives "Main".
    if (line.first == line.last || *line.first != '[') return false;
    first = line.first + 1;
    last = static_cast<const char*>(memchr(first, ']', static_cast<size_t>(line.last - first)));
    if (!last) last = line.last;
    Trim(first, last);
    return true;
}

// "key=value" with the key named: true with the value's bounds.
bool IsKeyLine(const IniLine& line, const char* key, const char*& first, const char*& last) {
    // Lines starting with ';' are comments. The split is at the first '=', so a value may hold
    // more of them. Example: " Path = a=b " with key "path" gives the value "a=b".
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

// Copies at most size - 1 bytes, always ends with a terminator and returns the bytes copied.
// Example: "hello" into size 4 gives "hel" and 3. With size 0 nothing is written.
unsigned long CopyOut(const char* first, const char* last, char* buffer, unsigned long size) {
    if (size == 0) return 0;
    unsigned long length = static_cast<unsigned long>(last - first);
    if (length > size - 1) length = size - 1;
    memcpy(buffer, first, length);
    buffer[length] = '\0';
    return length;
}

// Bytes of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
int SequenceLength(unsigned char lead) {
    // 0xF0–0xF4 lead four bytes. Bytes 0xF5–0xFF, 0xC0, 0xC1 and the continuation bytes 0x80–0xBF
    // stand alone.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    // 0xC2–0xDF lead two bytes. 0xE0–0xEF lead three, as the line above has it.
    if (lead >= 0xC2) return 2;
    return 1;
}

// Lexically, as GetFullPathName has it: "." and ".." and doubled separators go.
String NormalizedPath(const String& path) {
    // No file system access is made, so links are not followed. Each ".." drops the last kept
    // part, and at the root it is dropped itself. Example: "/a/./b/../c//d" gives "/a/c/d". The
    // loop runs while start <= Length so the last part is seen even when empty.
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
    // The result always begins with '/'. When no part is left, as for "/..", the result is "/".
    return normalized.IsEmpty() ? String("/") : normalized;
}

// The handle StartThread returns. code holds the routine's result once JoinThread has joined it,
// and JoinThread frees the block.
struct PosixThread {
    pthread_t thread;
    os::ThreadRoutine routine;
    void* parameter;
    unsigned long code;
};

// The pthread entry. The routine's result goes into the block rather than the pthread return
// value. JoinThread reads it only after pthread_join, which makes the write visible.
void* RunThreadRoutine(void* start) {
    auto* thread = static_cast<PosixThread*>(start);
    thread->code = thread->routine(thread->parameter);
    return nullptr;
}

// Carries on after partial writes and retries on EINTR. It stops without a word on any other error
// or on a zero write.
void WriteAll(int descriptor, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(descriptor, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

// Keeps the argv pointer, not a copy, so the strings must outlive every CommandArguments call.
void StartPosixProcess(int argc, char** argv) {
    processArgumentCount = argc;
    processArguments = argv;
}

// A length of zero or less writes nothing.
void WriteToStandardError(const char* text, int length) {
    if (length > 0) WriteAll(STDERR_FILENO, text, static_cast<size_t>(length));
}

namespace os {

// Returns 0 at the terminator. Continuation bytes must be 10xxxxxx, and a NUL fails that test, so
// reading stops at the terminator. Example: "\xC3\xA9" gives 2, and "\xC3A" gives 1.
int CharSize(const char* p) {
    if (!*p) return 0;
    int size = SequenceLength(static_cast<unsigned char>(*p));
    for (int i = 1; i < size; ++i) {
        // A cut sequence counts its lead byte alone.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return size;
}

// Only one-byte characters can be space, so a multi-byte character never is.
bool IsSpaceChar(const char* p, int size) { return size == 1 && IsBlank(*p); }

// Empty because the arguments come from CommandArguments as argv instead.
const char* CommandLine() { return ""; }

// readlink neither terminates nor reports truncation, so a result filling the whole buffer may be
// cut and the buffer doubles: 256, 512, 1024 and so on until length < size. On failure error is
// errno, or ENOMEM when no buffer was given.
bool ModuleFileName(String& path, unsigned long& error) {
    for (int size = 256;; size *= 2) {
        char* buffer = path.GetBuffer(size);
        if (!buffer) {
            error = ENOMEM;
            return false;
        }
        ssize_t length = readlink("/proc/self/exe", buffer, static_cast<size_t>(size));
        error = length < 0 ? static_cast<unsigned long>(errno) : 0;
        if (length < 0) {
            path.ReleaseBuffer(0);
            return false;
        }
        if (length < size) {
            path.ReleaseBuffer(static_cast<int>(length));
            return true;
        }
        path.ReleaseBuffer(0);
    }
}

// Returns the length copied. The buffer gets an empty string when the file is unreadable or the
// section or key is absent. Names and keys are matched regardless of ASCII case, and keys before
// any header are outside every section. The first match wins.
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
                // Example: "\"a b\"" gives a b; a lone quote is kept, being shorter than two.
                ++first;
                --last;
            }
            return CopyOut(first, last, buffer, size);
        }
    }
    return CopyOut("", "", buffer, size);
}

// Rewrites the whole file. Only the first matching key in a section of that name is replaced;
// after that no header counts as the section again, and every other line is copied. A missing or
// unreadable file starts from empty text, so the result is just the new section.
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
        // The copy runs from the line's first non-blank byte through its newline. A last line
        // without one gets one, so anything appended below starts on a fresh line.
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
        // Marks the end of the section's last non-blank line, header included. A new key therefore
        // goes right after the entries, not after the blank lines below them. Example:
        // "[a]\nx=1\n\n[b]\n" with key y gives "[a]\nx=1\ny=…\n\n[b]\n".
        if (inSection && line.first != line.last) sectionEnd = written.Length();
    }
    if (!done && sectionEnd >= 0) {
        written = written.Left(sectionEnd) + entry + written.Mid(sectionEnd);
    } else if (!done) {
        written += String("[") + section + "]\n" + entry;
    }
    // The file is truncated, then written whole. Mode 0644, less the umask, applies only when the
    // file is created.
    int descriptor = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) return false;
    WriteAll(descriptor, written.c_str(), static_cast<size_t>(written.Length()));
    return close(descriptor) == 0;
}

// A linear search to the entry with null text; the first entry with the id wins. A missing id
// leaves an empty string and 0. A size of zero or less writes nothing.
int LoadResourceText(unsigned id, char* buffer, int size) {
    if (size <= 0) return 0;
    for (const ResourceText* entry = kResourceTexts; entry->text; ++entry) {
        if (entry->id != id) continue;
        return static_cast<int>(CopyOut(entry->text, entry->text + strlen(entry->text), buffer,
                                        static_cast<unsigned long>(size)));
    }
    buffer[0] = '\0';
    return 0;
}

// The owner, caption and flags are ignored. The text goes to the standard error with a newline
// added if it lacks one.
void ShowMessageBox(Handle, const char* text, const char*, unsigned) {
    size_t length = strlen(text);
    WriteAll(STDERR_FILENO, text, length);
    if (length == 0 || text[length - 1] != '\n') WriteAll(STDERR_FILENO, "\n", 1);
}

bool SetCurrentDir(const char* path) { return chdir(path) == 0; }

// access follows links, so a dangling link reads as absent.
bool PathExists(const char* path) { return access(path, F_OK) == 0; }

// No registry here: the installed runtimes come from their folder.
bool ReadRegistryString(const char*, const char*, String&) { return false; }
// Leaves the list as it was, so no subkeys are ever found.
void ListRegistrySubkeys(const char*, StringList&) {}

Handle LoadDynamicLibrary(const char* path, const char*, unsigned long& error) {
    // The library finds its own dependencies through its run path.
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    error = 0;
    if (!library) {
        // RTLD_NOW resolves every symbol here, so an unresolved one fails the load rather than a
        // later call. The code is ENOENT when nothing is at the path and ENOEXEC when a file is
        // there but would not load. dlerror's text goes to the standard error.
        error = access(path, F_OK) == 0 ? ENOEXEC : ENOENT;
        const char* reason = dlerror();
        if (reason) {
            WriteAll(STDERR_FILENO, reason, strlen(reason));
            WriteAll(STDERR_FILENO, "\n", 1);
        }
    }
    return library;
}

void* FindExport(Handle library, const char* name, unsigned long& error) {
    void* entry = dlsym(library, name);
    // A symbol whose address is null also reads as not found, with ENOENT.
    error = entry ? 0 : ENOENT;
    return entry;
}

// Overwrite set to 1 replaces an existing value.
void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

// A stackSize of 0 keeps the default stack. Example with 4096-byte pages: 10000 rounds up to
// 12288, and 1000 to 4096. Either is then raised to PTHREAD_STACK_MIN if below it.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter) {
    // malloc, so both JoinThread and the failure path below release it with free.
    auto* thread = static_cast<PosixThread*>(malloc(sizeof(PosixThread)));
    if (!thread) return nullptr;
    thread->routine = routine;
    thread->parameter = parameter;
    thread->code = 0;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize > 0) {
        // Whole pages, and no less than the system's least: otherwise the size is refused.
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = (static_cast<size_t>(stackSize) + page - 1) / page * page;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attributes, size);
    }
    // The block is the routine's argument and must live until the thread ends. Each handle must go
    // to JoinThread exactly once, since it frees the block.
    int failed = pthread_create(&thread->thread, &attributes, RunThreadRoutine, thread);
    pthread_attr_destroy(&attributes);
    if (failed) {
        free(thread);
        return nullptr;
    }
    return thread;
}

// Blocks until the routine returns, then frees the block; the handle is invalid afterwards.
unsigned long JoinThread(Handle handle) {
    auto* thread = static_cast<PosixThread*>(handle);
    pthread_join(thread->thread, nullptr);
    unsigned long code = thread->code;
    free(thread);
    return code;
}

// Turns UTF-8 into UTF-16 units and returns the count written, stopping at length or capacity.
// Example: C3 A9 gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9. F0 9F 98 80 gives 0x1F600,
// which becomes the pair D83D DE00.
int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    int count = 0;
    for (int i = 0; i < length && count < capacity;) {
        int size = CharSize(text + i);
        // CharSize gives 0 at an embedded NUL, so the step is forced to one byte to keep the loop
        // moving.
        if (size < 1) size = 1;
        // A sequence cut off by length counts as its lead byte alone, which becomes U+FFFD below.
        if (i + size > length) size = 1;
        auto byte = [&](int k) { return static_cast<unsigned long>(static_cast<unsigned char>(text[i + k])); };
        unsigned long c = byte(0);
        if (size == 2) c = (c & 0x1F) << 6 | (byte(1) & 0x3F);
        if (size == 3) c = (c & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        if (size == 4) c = (c & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        if (size == 1 && c >= 0x80) c = 0xFFFD;  // not UTF-8
        i += size;
        if (c >= 0x10000) {
            // A pair needs two slots, so with one left decoding stops rather than write half a
            // pair.
            if (count + 2 > capacity) break;
            c -= 0x10000;
            out[count++] = static_cast<unsigned short>(0xD800 + (c >> 10));
            out[count++] = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
        } else {
            out[count++] = static_cast<unsigned short>(c);
        }
    }
    return count;
}

// Returns 0 when sysconf cannot tell; the product is taken in 64 bits.
unsigned long long TotalPhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
}

Handle ActiveWindow() { return nullptr; }

bool ReadRegistryValue(RegistryRoot, const char*, const char*, const char*, String&) { return false; }
void ListRegistrySubkeysIn(RegistryRoot, const char*, StringList&) {}

// Reads up to size bytes and keeps exactly those read, so a shorter file ends early with true.
// Example: size 100 and a 40-byte file give 40 bytes. A read error or a missing buffer returns
// false, and a read error leaves content empty.
bool ReadFileStart(const char* path, unsigned long size, String& content) {
    int descriptor = open(path, O_RDONLY);
    if (descriptor < 0) return false;
    char* buffer = content.GetBuffer(static_cast<int>(size));
    unsigned long total = 0;
    bool ok = buffer != nullptr;
    while (ok && total < size) {
        ssize_t count = read(descriptor, buffer + total, size - total);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        total += static_cast<unsigned long>(count);
    }
    if (buffer) content.ReleaseBuffer(ok ? static_cast<int>(total) : 0);
    close(descriptor);
    return ok;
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

// An unset variable returns false and leaves value as it was; a variable set to empty gives true.
bool ReadEnvironment(const char* name, String& value) {
    const char* found = getenv(name);
    if (!found) return false;
    value = found;
    return true;
}

// A relative path is joined to the working folder before "." and ".." go lexically; links stay
// unresolved. Example: working folder "/home/u" and "../opt/./x" give "/home/opt/x".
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

// O_APPEND puts each write at the current end. A file that cannot be opened is skipped without a
// word.
void AppendToFile(const char* path, const char* text, int length) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0) return;
    WriteAll(descriptor, text, static_cast<size_t>(length));
    close(descriptor);
}

// vsnprintf returns the length it wanted, so the clamp reports what the buffer holds. Example:
// size 8 with 11 characters of output leaves "overflo" and returns 7. args is consumed and cannot
// be reused.
int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return -1;
    int length = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    return length < size ? length : size - 1;
}

void AppendToStandardError(const char* text, int length) { WriteToStandardError(text, length); }

void PrepareUserInterface() {}

// Returns 0 with nothing to set up.
int InitializeModule(Handle) { return 0; }

void TerminateModule() {}

// ---- platform rules: names and separators, folders, links ----

const PlatformRules& Rules() { return kPosixRules; }

// Skips argv[0], the program itself, and always succeeds.
bool CommandArguments(StringList& arguments) {
    for (int i = 1; i < processArgumentCount; ++i) arguments.Append(processArguments[i]);
    return true;
}

// alphasort sorts by strcoll, so the order follows the locale. "." and ".." are left out, and stat
// follows links, so a link to a folder is listed. Each entry and the array are freed. A missing or
// unreadable folder leaves names as they were.
void ListFolders(const char* folder, StringList& names) {
    dirent** entries = nullptr;
    int count = scandir(folder, &entries, nullptr, alphasort);
    if (count < 0) return;
    String base = folder;
    // A trailing '/' is added when missing, so base + name is always a path.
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

// realpath resolves every link, and the path must exist; otherwise the result is false and
// resolved is unchanged.
bool ResolvedPath(const char* path, String& resolved) {
    char* real = realpath(path, nullptr);
    if (!real) return false;
    resolved = real;
    free(real);
    return true;
}

// ---- threads that run a message loop: the splash window's, never made here ----

Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned long& threadId) {
    // No thread id is given here, so it is always 0.
    threadId = 0;
    return StartThread(stackSize, routine, parameter);
}

// No window messages here: a loop would have nothing to wait for.
void RunMessageLoop() {}

// With no loop to stop, this just waits for the routine to end and frees its block; the second
// argument is ignored.
void StopMessageLoopThread(Handle thread, unsigned long) { JoinThread(thread); }

// None can be made: the splash waits for no window.
Handle CreateSignal() { return nullptr; }
// CreateSignal only ever gives null, so these do nothing.
void RaiseSignal(Handle) {}
void WaitForSignalOrThread(Handle, Handle) {}
void CloseSignal(Handle) {}

}  // namespace os
