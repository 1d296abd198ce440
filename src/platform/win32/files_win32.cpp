// Paths, files, folders and profile files on Windows. Every file call is the
// wide one, with the \\?\ form of a long name, so paths past MAX_PATH work.
#include <windows.h>

#include "framework/ini_text.h"
#include "framework/kstring.h"
#include "framework/scope_guard.h"
#include "framework/string_list.h"
#include "platform/os_files.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"
#include "platform/platform_rules.h"
#include "platform/win32/platform_win32.h"

using os::win32::NarrowInto;
using os::win32::WideName;

namespace {

// The short (8.3) form of an existing path given in the \\?\ form, without
// that prefix; false where the volume keeps no short names.
bool ShortForm(const wchar_t* path, String& shortForm) {
    // Asked with no buffer, the call returns the units the short form needs, its NUL included; 0
    // means the path is missing or cannot be read.
    DWORD units = GetShortPathNameW(path, nullptr, 0);
    if (units == 0) return false;
    wchar_t* text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units));
    if (!text) return false;
    // The guard frees the buffer on every return below, the failing ones included.
    ScopeGuard freeText([text] { HeapFree(GetProcessHeap(), 0, text); });
    DWORD length = GetShortPathNameW(path, text, units);
    // A result of units or more means the path changed between the two calls and the buffer is too
    // small; 0 is a failure.
    if (length == 0 || length >= units) return false;
    const wchar_t* plain = text;
    // Example: "\\?\UNC\srv\share" skips six units to the "C" at index 6, which is overwritten
    // with a backslash, so the text read from there is "\\srv\share".
    if (wcsncmp(plain, L"\\\\?\\UNC\\", 8) == 0) {
        plain += 6;
        text[6] = L'\\';  // \\?\UNC\server becomes \\server
    } else if (wcsncmp(plain, L"\\\\?\\", 4) == 0) {
        plain += 4;
    }
    // The returned length leaves out the NUL, so subtracting the skipped prefix gives the units
    // left to convert.
    return NarrowInto(plain, static_cast<int>(length - (plain - text)), shortForm);
}

// Sharing read, write and delete lets the file be read while another process writes, renames or
// deletes it; a missing file fails instead of being made.
HANDLE OpenToRead(const char* path) {
    WideName name(path);
    return name.Text() ? CreateFileW(name.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
}

bool ReadOpenFile(HANDLE file, unsigned long size, String& content) {
    // The handle is closed here on every path, so callers hand it over and never close it
    // themselves.
    ScopeGuard closeFile([file] { CloseHandle(file); });
    char* buffer = content.GetBuffer(static_cast<int>(size));
    if (!buffer) return false;
    DWORD read = 0;
    bool ok = ReadFile(file, buffer, size, &read, nullptr);
    // One ReadFile for at most size bytes: a shorter file gives only what it holds, and the text
    // keeps exactly the bytes read, or none on failure.
    content.ReleaseBuffer(ok ? static_cast<int>(read) : 0);
    return ok;
}

// A whole file, as the INI reader takes it; false when it cannot be read.
bool ReadWholeFile(const char* path, String& bytes) {
    HANDLE file = OpenToRead(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0, size = GetFileSize(file, &high);
    // A non-zero high half, or a low half above 0x7FFFFFFE, refuses the file, so the size cast to
    // int for the buffer stays positive; GetFileSize's failure value 0xFFFFFFFF is refused the
    // same way.
    if (high == 0 && size <= 0x7FFFFFFE) return ReadOpenFile(file, size, bytes);  // it closes the file
    CloseHandle(file);
    return false;
}

// Each entry of a folder search, folders too; nothing when the search fails.
template <typename Visit>
void ForEachEntry(const char* pattern, Visit visit) {
    WideName name(pattern);
    WIN32_FIND_DATAW entry;
    // The first entry comes from FindFirstFileW, so the loop visits it before asking for the next;
    // "." and ".." are visited like any other entry.
    HANDLE find = name.Text() ? FindFirstFileW(name.Text(), &entry) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) return;
    ScopeGuard closeFind([find] { FindClose(find); });
    do {
        visit(entry);
    } while (FindNextFileW(find, &entry));
}

}  // namespace

namespace os {

bool SetCurrentDir(const char* path) {
    WideName name(path);
    return name.Text() && SetCurrentDirectoryW(name.Text()) != FALSE;
}

bool PathExists(const char* path) {
    WideName name(path);
    WIN32_FIND_DATAW found;
    // A path with wildcards counts as existing when any entry matches it.
    HANDLE search = name.Text() ? FindFirstFileW(name.Text(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool AbsolutePath(const char* path, String& absolute) {
    // Wide, as the other file calls: the ANSI one stops at MAX_PATH under Wine.
    WideName name(path, false);
    if (!name.Text()) return false;
    // The sizing call counts the NUL; the second call returns the length without it, so success is
    // a length below units.
    DWORD units = GetFullPathNameW(name.Text(), 0, nullptr, nullptr);
    if (units == 0) return false;
    wchar_t* full = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units));
    if (!full) return false;
    ScopeGuard freeFull([full] { HeapFree(GetProcessHeap(), 0, full); });
    DWORD length = GetFullPathNameW(name.Text(), units, full, nullptr);
    return length != 0 && length < units && NarrowInto(full, static_cast<int>(length), absolute);
}

// A missing path fails here even though its absolute form could be computed.
bool ResolvedPath(const char* path, String& resolved) { return PathExists(path) && AbsolutePath(path, resolved); }

bool FileIdentity(const char* path, unsigned long long& volume, unsigned long long& index) {
    WideName name(path);
    // No access asked: a file another process holds open is still told apart.
    HANDLE file = name.Text() ? CreateFileW(name.Text(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                              : INVALID_HANDLE_VALUE;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too, so folders get an identity as well
    // as files.
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    if (!known) return false;
    volume = info.dwVolumeSerialNumber;
    // The volume serial and the 64-bit index together name one file, so two paths reaching the
    // same file give equal pairs.
    index = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

// Each component the VM byte form cannot hold is swapped for its short name; the other components
// and the separators, slash or backslash, are kept as given. Example: "C:\a\b" gives "C:", "a" and
// "b" with end 2, 4 and 6; a trailing separator leaves an empty last component that adds nothing,
// and an empty path gives an empty result and true.
bool ShortPathWhereNeeded(const char* path, String& shortPath) {
    shortPath.Empty();
    String bytes;
    int length = lstrlenA(path);
    for (int start = 0; start <= length;) {
        int end = start;
        while (end < length && path[end] != '\\' && path[end] != '/') ++end;
        String component(path + start, end - start);
        if (!component.IsEmpty() && !ToVmBytes(component.c_str(), bytes)) {
            // The short form of the path up to here ends with this component's short name.
            String upTo(path, end), shortForm;
            // Made in the long form when needed, as ShortForm expects its path.
            WideName wide(upTo.c_str());
            if (!wide.Text() || !ShortForm(wide.Text(), shortForm)) return false;
            // Only the last component of the short form is taken; the part already in shortPath
            // keeps its own form.
            component = shortForm.Mid(shortForm.ReverseFind('\\') + 1);
            // A volume without short names gives the long name back.
            if (!ToVmBytes(component.c_str(), bytes)) return false;
        }
        // Any failed append ends the whole call with false, leaving shortPath partly built.
        if (!shortPath.Append(component) || (end < length && !shortPath.Append(path[end]))) return false;
        start = end + 1;
    }
    return true;
}

bool ReadFileStart(const char* path, unsigned long size, String& content) {
    HANDLE file = OpenToRead(path);
    return file != INVALID_HANDLE_VALUE && ReadOpenFile(file, size, content);
}

void AppendToFile(const char* path, const char* text, int length) {
    WideName name(path);
    if (!name.Text()) return;
    // FILE_APPEND_DATA alone puts each write at the end of the file, and OPEN_ALWAYS makes the
    // file when it is missing.
    HANDLE file = CreateFileW(name.Text(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

bool MakeFolder(const char* path) {
    WideName name(path);
    if (!name.Text()) return false;
    if (CreateDirectoryW(name.Text(), nullptr)) return true;
    DWORD attributes = GetFileAttributesW(name.Text());
    // An existing folder of that name counts as made; a file of that name, or a missing parent,
    // gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileStamp(const char* path, unsigned long long& size, unsigned long long& time) {
    WideName name(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!name.Text() || !GetFileAttributesExW(name.Text(), GetFileExInfoStandard, &data)) return false;
    size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The time is the last write in FILETIME units, 100 ns each since 1601.
    time = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
    return true;
}

bool TakeFileLock(const char* path) {
    // Shared with no one and never closed: the system closes it, and so
    // deletes the file, when the process ends (and a StartBackground child).
    WideName name(path);
    HANDLE lock = name.Text() ? CreateFileW(name.Text(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                              : INVALID_HANDLE_VALUE;
    if (lock == INVALID_HANDLE_VALUE) return false;
    // Kept in win32::heldLock so the handle stays open; a second taker of the same path meets
    // share mode 0 and gets false.
    win32::heldLock = lock;
    return true;
}

bool RenameFile(const char* from, const char* to) {
    WideName source(from), target(to);
    // An existing target is replaced; without MOVEFILE_COPY_ALLOWED a move to another volume
    // fails.
    return source.Text() && target.Text() && MoveFileExW(source.Text(), target.Text(), MOVEFILE_REPLACE_EXISTING);
}

bool RemoveFile(const char* path) {
    WideName name(path);
    return name.Text() && DeleteFileW(name.Text());
}

void ListFiles(const char* pattern, StringList& names) {
    ForEachEntry(pattern, [&](const WIN32_FIND_DATAW& entry) {
        String found;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            NarrowInto(entry.cFileName, lstrlenW(entry.cFileName), found)) {
            names.Append(found);
        }
    });
}

void ListFolders(const char* folder, StringList& names) {
    String pattern = folder;
    pattern += "\\*";
    ForEachEntry(pattern.c_str(), [&](const WIN32_FIND_DATAW& entry) {
        const wchar_t* found = entry.cFileName;
        // Only "." and ".." are skipped: ".git" or "..x" are listed.
        bool dots = found[0] == L'.' && (!found[1] || (found[1] == L'.' && !found[2]));
        String narrow;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dots &&
            NarrowInto(found, lstrlenW(found), narrow)) {
            names.Append(narrow);
        }
    });
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    // The file is loaded through ReadWholeFile, so a missing or unreadable file reaches the INI
    // reader as a failed load.
    return LoadedIniText(file, ReadWholeFile).Read(section, key, buffer, size);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    String written;
    // Edited gives the whole new file text in written; false leaves the file untouched.
    if (!LoadedIniText(file, ReadWholeFile).Edited(section, key, value, written)) return false;
    WideName name(file);
    // Opened, not created anew: CREATE_ALWAYS refuses a hidden file.
    HANDLE handle = name.Text() ? CreateFileW(name.Text(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD count = 0;
    // A short write counts as failure, and SetEndOfFile cuts off old bytes past the new text,
    // which OPEN_ALWAYS keeps.
    bool ok = WriteFile(handle, written.c_str(), static_cast<DWORD>(written.Length()), &count, nullptr) &&
              count == static_cast<DWORD>(written.Length()) && SetEndOfFile(handle);
    // CloseHandle runs first, so the handle is closed even when the write failed.
    ok = CloseHandle(handle) && ok;
    // Only text that reached the file is handed to RememberIniText.
    if (ok) RememberIniText(file, written);
    return ok;
}

// Windows' names and separators; the data lies beside Linux's for the tests.
const PlatformRules& Rules() { return kWin32Rules; }

}  // namespace os
