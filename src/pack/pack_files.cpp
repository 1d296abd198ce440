/*
 * File operations on UTF-8 paths for Windows and other systems: on Windows each path is converted
 * to UTF-16 and the wide API is used, elsewhere the path goes straight to the C library and POSIX
 * calls. WriteFileAtomically writes to a temporary file in the target's folder, renames it over
 * the target and deletes it if that fails. FolderOf and FileNameOf split at the last separator,
 * which on Windows may be either slash.
 */
#include "pack/pack_files.h"

#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "pack/version_info.h"

namespace pack {

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& path) {
    // Utf8ToUtf16 comes from version_info.h; the UTF-16 units are copied into the wide string one
    // for one.
    std::u16string units = Utf8ToUtf16(path);
    return std::wstring(units.begin(), units.end());
}

FILE* Open(const std::string& path, const wchar_t* mode) { return _wfopen(Wide(path).c_str(), mode); }
#else
FILE* Open(const std::string& path, const char* mode) { return fopen(path.c_str(), mode); }
#endif

size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("\\/");
#else
    return path.rfind('/');
#endif
}

unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
#ifdef _WIN32
    FILE* file = Open(path, L"rb");
#else
    FILE* file = Open(path, "rb");
#endif
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    // Reads 64 KiB at a time until fread returns 0; ferror then tells a read error from the end of
    // the file.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool PathExists(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status;
    return stat(path.c_str(), &status) == 0;
#endif
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, bool executable, std::string& error) {
    // The process id in the name keeps two runs on the same target from sharing a temporary file:
    // "app.exe" gives "app.exe.pack-1234.tmp".
    std::string temporary = path + ".pack-" + std::to_string(ProcessId()) + ".tmp";
#ifdef _WIN32
    FILE* file = Open(temporary, L"wb");
#else
    FILE* file = Open(temporary, "wb");
#endif
    if (!file) {
        error = "cannot create " + temporary;
        return false;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a failed write, and a failing close also counts, since
    // buffered data is written out there.
    written = fclose(file) == 0 && written;
#ifdef _WIN32
    bool renamed = written && MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING);
#else
    bool renamed = written && rename(temporary.c_str(), path.c_str()) == 0;
#endif
    if (!renamed) {
#ifdef _WIN32
        DeleteFileW(Wide(temporary).c_str());
#else
        unlink(temporary.c_str());
#endif
        error = written ? "cannot rename " + temporary + " to " + path : "cannot write " + temporary;
        return false;
    }
#ifndef _WIN32
    // Only after a successful rename; chmod's result is not checked.
    if (executable) chmod(path.c_str(), 0755);
#else
    (void)executable;
#endif
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t separator = LastSeparator(path);
    if (separator == std::string::npos) return ".";
    // Example: "dist/app.exe" gives "dist", "/app" gives "/", and "app.exe" gives ".".
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::string FileNameOf(const std::string& path) {
    size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace pack
