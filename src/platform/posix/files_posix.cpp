// Paths, files, folders and profile files on Linux; the profile files are
// read and edited by the portable IniText, with Windows' rules.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/ini_text.h"
#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/string_list.h"
#include "platform/os_files.h"
#include "platform/os_rules.h"
#include "platform/platform_rules.h"
#include "platform/posix/posix_support.h"

namespace {

// A regular file only: a FIFO would block the launch in open() or read()
// for ever, and a device or a folder is no file the launcher means. Those
// count as not there. The descriptor is blocking again once checked.
int OpenRegularFile(const char* path, int flags) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and O_NOCTTY
    // keeps a terminal device from becoming the controlling one; callers passing O_CREAT get mode
    // 0644, less the umask.
    int descriptor = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0) return -1;
    struct stat info;
    // Setting errno to ENOENT makes callers see a folder, device or FIFO the same way as a missing
    // path.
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
    // The size comes from stat, so at most that many bytes are read: a file that grows in between
    // is cut at its size here, and one that shrinks yields fewer bytes.
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return os::ReadFileStart(path, static_cast<unsigned long>(info.st_size), content);
}

// Lexically, as GetFullPathName has it: "." and ".." and doubled separators go.
String NormalizedPath(const String& path) {
    StringList parts;
    // Looping while start equals the length visits the empty part after a trailing slash, which is
    // then dropped; "/a/./b/../c/" gives the parts a and c, so "/a/c".
    for (int start = 0; start <= path.Length();) {
        int end = path.Find('/', start);
        if (end < 0) end = path.Length();
        String part = path.Mid(start, end - start);
        if (part == "..") {
            // A ".." with nothing before it is dropped, so "/.." stays at the root.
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
    // No parts left, as for "/" or "/..", means the root itself.
    return normalized.IsEmpty() ? String("/") : normalized;
}

// Descriptor of the lock TakeFileLock holds, -1 until one is taken; HeldLockDescriptor hands it
// out.
int heldLock = -1;

}  // namespace

int HeldLockDescriptor() { return heldLock; }

namespace os {

bool SetCurrentDir(const char* path) { return chdir(path) == 0; }

bool PathExists(const char* path) { return access(path, F_OK) == 0; }

// The VM reads UTF-8 here: no name needs another.
bool ShortPathWhereNeeded(const char*, String&) { return false; }

bool AbsolutePath(const char* path, String& absolute) {
    // Only a relative path uses the working directory of this moment: with it at "/home/u", "../x"
    // becomes "/home/x".
    if (*path == '/') {
        absolute = NormalizedPath(path);
        return true;
    }
    // A null buffer with size 0 lets getcwd allocate one of the needed length, freed after the
    // join.
    char* current = getcwd(nullptr, 0);
    if (!current) return false;
    absolute = NormalizedPath(String(current) + "/" + path);
    free(current);
    return true;
}

bool ResolvedPath(const char* path, String& resolved) {
    // With a null buffer realpath allocates the result; it fails when any component is missing.
    char* real = realpath(path, nullptr);
    if (!real) return false;
    resolved = real;
    free(real);
    return true;
}

bool FileIdentity(const char* path, unsigned long long& volume, unsigned long long& index) {
    struct stat info;
    // stat follows symbolic links, so a link and its target give the same device and inode.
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
        // EINTR retries the read; a short read continues from total; 0 (end of file) stops early,
        // so content may be shorter than size.
        ssize_t count = read(descriptor, buffer + total, size - total);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        total += static_cast<unsigned long>(count);
    }
    // On a read error the content is released empty and false returned; otherwise its length is
    // the bytes read.
    content.ReleaseBuffer(ok ? static_cast<int>(total) : 0);
    return ok;
}

void AppendToFile(const char* path, const char* text, int length) {
    int descriptor = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND);
    if (descriptor < 0) return;
    WriteToDescriptor(descriptor, text, static_cast<unsigned long>(length));
    close(descriptor);
}

bool MakeFolder(const char* path) {
    struct stat info;
    // Mode 0700 keeps the folder to its owner; when mkdir fails, stat accepts only an existing
    // folder, so a file of that name gives false.
    return mkdir(path, 0700) == 0 || (stat(path, &info) == 0 && S_ISDIR(info.st_mode));
}

bool FileStamp(const char* path, unsigned long long& size, unsigned long long& time) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    size = static_cast<unsigned long long>(info.st_size);
    // Nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005.
    time = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
           static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    return true;
}

bool TakeFileLock(const char* path) {
    // The descriptor is never closed: the kernel lets the lock go when the
    // process ends, even inside the VM's exit.
    int descriptor = OpenRegularFile(path, O_RDWR | O_CREAT);
    if (descriptor < 0) return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        heldLock = descriptor;
        return true;
    }
    close(descriptor);
    return false;
}

bool RenameFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool RemoveFile(const char* path) { return unlink(path) == 0; }

void ListFiles(const char* pattern, StringList& names) {
    String text = pattern;
    int slash = text.ReverseFind('/');
    String folder = slash >= 0 ? text.Left(slash + 1) : String("./");
    String match = text.Mid(slash + 1);
    DIR* directory = opendir(folder.c_str());
    if (!directory) return;
    while (dirent* entry = readdir(directory)) {
        // FNM_PERIOD lets a wildcard not match a leading dot, so "*" skips hidden files.
        if (fnmatch(match.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
        struct stat info;
        // stat follows links, so a link to a file is listed and one to a folder is not; entries
        // stat cannot reach are left out.
        if (stat((folder + entry->d_name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) names.Append(entry->d_name);
    }
    closedir(directory);
}

void ListFolders(const char* folder, StringList& names) {
    dirent** entries = nullptr;
    // alphasort gives the names in sorted order; scandir allocates each entry, freed in the loop.
    int count = scandir(folder, &entries, nullptr, alphasort);
    if (count < 0) return;
    String base = folder;
    if (base.IsEmpty() || base[base.Length() - 1] != '/') base += '/';
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i]->d_name;
        struct stat info;
        // Only "." and ".." are skipped; other names starting with a dot count.
        bool dots = name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
        if (!dots && stat((base + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) names.Append(name);
        free(entries[i]);
    }
    free(entries);
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    return LoadedIniText(file, ReadWholeFile).Read(section, key, buffer, size);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    String written;
    if (!LoadedIniText(file, ReadWholeFile).Edited(section, key, value, written)) return false;
    // Edited yields the whole new text, which replaces the file through O_TRUNC.
    int descriptor = OpenRegularFile(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (descriptor < 0) return false;
    WriteToDescriptor(descriptor, written.c_str(), static_cast<unsigned long>(written.Length()));
    // The kept text is updated only after the write has closed without error.
    if (close(descriptor) != 0) return false;
    RememberIniText(file, written);
    return true;
}

// Linux's names and separators; the data lies beside Windows' for the tests.
const PlatformRules& Rules() { return kPosixRules; }

}  // namespace os
