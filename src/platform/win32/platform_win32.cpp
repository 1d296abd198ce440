// The seam's Win32 implementation.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "framework/win32/app_module.h"
#include "platform/platform.h"
#include "platform/platform_rules.h"
#include "platform/win32/platform_win32.h"

namespace os {
namespace win32 {

WideName::WideName(const char* name, bool extended) {
    // With -1 the count includes the NUL; 0 leaves text_ null, which callers check through Text().
    int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (units <= 0 || !Allocate(units)) return;
    MultiByteToWideChar(CP_ACP, 0, name, -1, text_, units);
    if (extended && units > MAX_PATH) Extend();
}

bool WideName::Allocate(int units) {
    text_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * static_cast<SIZE_T>(units)));
    return text_ != nullptr;
}

void WideName::Free() {
    if (text_) HeapFree(GetProcessHeap(), 0, text_);
    text_ = nullptr;
}

void WideName::Extend() {
    if (text_[0] == L'\\' && text_[1] == L'\\' && (text_[2] == L'?' || text_[2] == L'.')) return;
    DWORD units = GetFullPathNameW(text_, 0, nullptr, nullptr);
    if (units == 0) return;
    bool unc = text_[0] == L'\\' && text_[1] == L'\\';
    const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    int prefixUnits = lstrlenW(prefix);
    wchar_t* longForm = static_cast<wchar_t*>(
        HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * (static_cast<SIZE_T>(units) + prefixUnits)));
    if (!longForm) return;
    lstrcpyW(longForm, prefix);
    DWORD written = GetFullPathNameW(text_, units, longForm + prefixUnits, nullptr);
    // On failure the old text stays, so the name is still usable, only unextended.
    if (written == 0 || written >= units) {
        HeapFree(GetProcessHeap(), 0, longForm);
        return;
    }
    // \\server\share becomes \\?\UNC\server\share: one of its backslashes goes.
    if (unc) memmove(longForm + prefixUnits, longForm + prefixUnits + 1, sizeof(wchar_t) * written);
    // Free releases the old text before text_ takes the new one.
    Free();
    text_ = longForm;
}

}  // namespace win32
}  // namespace os

using os::win32::WideName;

namespace {

// UTF-16 text back in the ANSI code page; false when memory runs out.
bool NarrowInto(const wchar_t* text, int units, String& out) {
    // The sizing call counts bytes for exactly units characters, with no NUL, since units is
    // given.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    char* buffer = out.GetBuffer(bytes > 0 ? bytes : 0);
    if (!buffer) return false;
    // A conversion that yields nothing leaves out empty and still returns true; only a failed
    // buffer gives false.
    int written = bytes > 0 ? WideCharToMultiByte(CP_ACP, 0, text, units, buffer, bytes, nullptr, nullptr) : 0;
    out.ReleaseBuffer(written > 0 ? written : 0);
    return true;
}

// REG_EXPAND_SZ values as the system expands them; registry values are
// short, so its 32 K limit does not matter here.
bool ExpandEnvironmentText(const char* text, String& expanded) {
    DWORD size = ExpandEnvironmentStringsA(text, nullptr, 0);
    if (size == 0) return false;
    // Wine counts the size in UTF-16 units: double-byte text needs up to twice the room.
    DWORD room = size * 2 + 2;
    char* buffer = expanded.GetBuffer(static_cast<int>(room));
    if (!buffer) return false;
    DWORD written = ExpandEnvironmentStringsA(text, buffer, room);
    // written counts the NUL; more than room means the buffer is still short.
    if (written == 0 || written > room) {
        expanded.ReleaseBuffer(0);
        return false;
    }
    expanded.ReleaseBuffer();
    return true;
}

}  // namespace

namespace os {

int CharSize(const char* p) {
    if (!*p) return 0;
    // CharNextA steps over a lead and trail byte of the ANSI code page, so the size is 1 or 2, and
    // 0 at the end of the text.
    return static_cast<int>(CharNextA(p) - p);
}

bool IsSpaceChar(const char* p, int size) {
    WORD types[2] = {0, 0};
    if (size < 1 || size > 2) return false;
    // Classified under the thread locale, which PrepareUserInterface sets to the system default.
    if (!GetStringTypeExA(GetThreadLocale(), CT_CTYPE1, p, size, types)) return false;
    return (types[0] & C1_SPACE) != 0;
}

const char* CommandLine() {
    const char* line = GetCommandLineA();
    // Callers get "" rather than null.
    return line ? line : "";
}

bool ModuleFileName(String& path, unsigned long& error) { return win32::ModulePath(nullptr, path, error); }

namespace win32 {

bool ModulePath(void* module, String& path, unsigned long& error) {
    // A path that fills the buffer may be cut: try again with twice the room.
    for (DWORD size = MAX_PATH;; size *= 2) {
        char* buffer = path.GetBuffer(static_cast<int>(size));
        if (!buffer || size > 0x10000) {
            if (buffer) path.ReleaseBuffer(0);
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        // Cleared first so the error read after the call belongs to it; a path that fills the
        // buffer is caught by length == size too, whatever error the system sets.
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
        error = GetLastError();
        if (length < size && error != ERROR_INSUFFICIENT_BUFFER) {
            path.ReleaseBuffer(static_cast<int>(length));
            // A length of 0 is a failure whose cause is left in error.
            return length != 0;
        }
        path.ReleaseBuffer(0);
    }
}

}  // namespace win32

namespace {

// The short (8.3) form of an existing path given in the \\?\ form, without
// that prefix; false where the volume keeps no short names.
bool ShortForm(const wchar_t* path, String& shortForm) {
    DWORD units = GetShortPathNameW(path, nullptr, 0);
    if (units == 0) return false;
    wchar_t* text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units));
    if (!text) return false;
    DWORD length = GetShortPathNameW(path, text, units);
    bool ok = length > 0 && length < units;
    if (ok) {
        const wchar_t* plain = text;
        if (wcsncmp(plain, L"\\\\?\\UNC\\", 8) == 0) {
            plain += 6;
            text[6] = L'\\';  // \\?\UNC\server becomes \\server
        } else if (wcsncmp(plain, L"\\\\?\\", 4) == 0) {
            plain += 4;
        }
        ok = NarrowInto(plain, static_cast<int>(length - (plain - text)), shortForm);
    }
    // Freed by hand on every path after the allocation, whether the conversion worked or not.
    HeapFree(GetProcessHeap(), 0, text);
    return ok;
}

// The profile functions take no path of MAX_PATH characters or more (an
// executable in a deep folder would not find its INI file): such a file is
// named by its short form, or its folder's for a file not made yet.
const char* ProfileFile(const char* file, String& shortForm) {
    // Names below MAX_PATH need no change.
    if (lstrlenA(file) < MAX_PATH) return file;
    WideName wide(file);
    if (!wide.Text()) return file;
    // A file not yet made has no short form: its folder's short form is used, with the file's name
    // appended.
    if (!ShortForm(wide.Text(), shortForm)) {
        // name points at the last backslash, so Append(name) adds the backslash and the long file
        // name, as in "\file.ini".
        const char* name = strrchr(file, '\\');
        if (!name) return file;
        String folder(file, static_cast<int>(name - file));
        WideName wideFolder(folder.c_str());
        if (!wideFolder.Text() || !ShortForm(wideFolder.Text(), shortForm) || !shortForm.Append(name)) return file;
    }
    // Still too long, the original path is passed as it is.
    return shortForm.Length() < MAX_PATH ? shortForm.c_str() : file;
}

}  // namespace

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    String shortForm;
    // The default "" gives an empty result for a missing key; shortForm lives in this frame, so
    // the pointer ProfileFile returns stays valid through the call.
    return GetPrivateProfileStringA(section, key, "", buffer, size, ProfileFile(file, shortForm));
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    String shortForm;
    return WritePrivateProfileStringA(section, key, value, ProfileFile(file, shortForm)) != FALSE;
}

int LoadResourceText(unsigned id, char* buffer, int size) {
    return LoadStringA(appModule.Instance(), id, buffer, size);
}

void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style) {
    // A stale owner (a splash window already gone) would make the box fail: show it unowned.
    HWND window = static_cast<HWND>(owner);
    if (window && !IsWindow(window)) window = nullptr;
    MessageBoxA(window, text, caption, style);
}

bool SetCurrentDir(const char* path) {
    WideName name(path);
    return name.Text() && SetCurrentDirectoryW(name.Text()) != FALSE;
}

// The active window attached to the calling thread's queue, or null when it has none.
Handle ActiveWindow() { return GetActiveWindow(); }

bool PathExists(const char* path) {
    WideName name(path);
    WIN32_FIND_DATAW found;
    HANDLE search = name.Text() ? FindFirstFileW(name.Text(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool ReadRegistryString(const char* keyPath, const char* valueName, String& value) {
    HKEY key;
    // Only HKEY_LOCAL_MACHINE is read here.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool read = false;
    // size counts the NUL when the stored value has one.
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        char* buffer = value.GetBuffer(static_cast<int>(size));
        if (buffer && RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                          ERROR_SUCCESS) {
            buffer[size] = '\0';  // the data need not end with a NUL of its own
            value.ReleaseBuffer();
            read = true;
        } else if (buffer) {
            // A failed read leaves value empty.
            value.ReleaseBuffer(0);
        }
    }
    RegCloseKey(key);
    return read;
}

void ListRegistrySubkeys(const char* keyPath, StringList& names) {
    // The same root as ReadRegistryString.
    ListRegistrySubkeysIn(RegistryRoot::LocalMachine, keyPath, names);
}

Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, unsigned long& error) {
    // A full path alone does not make the loader search the runtime's bin folder.
    if (dependencyFolder && *dependencyFolder) {
        WideName folder(dependencyFolder);
        // SetDllDirectoryW stays in force for the process after this call, so later loads search
        // the folder too.
        if (folder.Text()) SetDllDirectoryW(folder.Text());
    }
    WideName name(path);
    HMODULE library = name.Text() ? LoadLibraryW(name.Text()) : nullptr;
    // error is 0 on success and the system's code otherwise.
    error = library ? 0 : GetLastError();
    return library;
}

void* FindExport(Handle library, const char* name, unsigned long& error) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    error = entry ? 0 : GetLastError();
    return reinterpret_cast<void*>(entry);
}

// A null value removes the variable.
void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

bool ReadEnvironment(const char* name, String& value) {
    SetLastError(ERROR_SUCCESS);
    // 0 means missing or empty; the last error tells the two apart at the end.
    DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    // The value may change between the calls: ask again with the size it now needs.
    while (size > 0) {
        char* buffer = value.GetBuffer(static_cast<int>(size));
        if (!buffer) return false;
        // The call returns the length without the NUL when the value fits, or the size it needs,
        // NUL included, when the value has grown.
        DWORD length = GetEnvironmentVariableA(name, buffer, size + 1);
        if (length <= size) {
            value.ReleaseBuffer(static_cast<int>(length));
            return true;
        }
        value.ReleaseBuffer(0);
        size = length;
    }
    // An empty value is defined all the same.
    value.Empty();
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

namespace {
struct ThreadStart {
    ThreadRoutine routine;
    void* parameter;
};

DWORD WINAPI RunThreadRoutine(void* start) {
    // The new thread owns the block: it copies and frees it before running the routine.
    ThreadStart copy = *static_cast<ThreadStart*>(start);
    HeapFree(GetProcessHeap(), 0, start);
    return copy.routine(copy.parameter);
}
}  // namespace

Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter) {
    auto* start = static_cast<ThreadStart*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart)));
    if (!start) return nullptr;
    *start = {routine, parameter};
    // Reserved, not committed, as the JDK's launcher does: a large -Xss costs
    // address space only, and only a size that space cannot hold fails here.
    DWORD flags = stackSize ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
    // A stackSize of 0 takes the executable's default.
    HANDLE thread = CreateThread(nullptr, stackSize, RunThreadRoutine, start, flags, nullptr);
    // Only when no thread was made does the block stay the caller's to free.
    if (!thread) HeapFree(GetProcessHeap(), 0, start);
    return thread;
}

Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned long& threadId) {
    auto* start = static_cast<ThreadStart*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart)));
    if (!start) return nullptr;
    *start = {routine, parameter};
    DWORD id = 0;
    // No flags here, so stackSize is the committed size rather than a reservation.
    HANDLE thread = CreateThread(nullptr, stackSize, RunThreadRoutine, start, 0, &id);
    if (!thread) HeapFree(GetProcessHeap(), 0, start);
    // id is 0 when no thread was made.
    threadId = id;
    return thread;
}

void RunMessageLoop() {
    MSG message;
    // GetMessageA gives 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void StopMessageLoopThread(Handle thread, unsigned long threadId) {
    // A quit posted before the thread has its queue is lost, so it is posted
    // again until the thread has ended; waiting on the thread between posts
    // lets it run instead of spinning, and nothing is posted once it has
    // ended, when its identifier may already belong to another thread.
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(thread, 20) != WAIT_TIMEOUT) break;
    }
    // The handle is closed here, so callers must not use it afterwards.
    CloseHandle(thread);
}

// Manual reset, unnamed and not raised: once raised, it stays raised for every waiter.
Handle CreateSignal() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

void RaiseSignal(Handle signal) { SetEvent(signal); }

void WaitForSignalOrThread(Handle signal, Handle thread) {
    HANDLE either[2] = {signal, thread};
    // Returns when the signal is raised or the thread ends, whichever comes first, with no
    // timeout.
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
}

void CloseSignal(Handle signal) { CloseHandle(signal); }

unsigned long JoinThread(Handle thread) {
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    // Read before the handle is closed, since the code is reached through it.
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    if (length <= 0) return 0;
    // No NUL is added, since length is given; the count of units written comes back, or 0 when
    // capacity is short.
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t*>(out), capacity);
}

unsigned long long TotalPhysicalMemory() {
    MEMORYSTATUS status;
    // dwLength must be set before the call.
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

// ---- modern runtimes: both registry roots, small files, folders, the trace ----

namespace {
HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }
}  // namespace

bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value) {
    HKEY parent;
    // Opened relative to the root that RootKey picks.
    if (RegOpenKeyExA(RootKey(root), keyPath, 0, KEY_READ, &parent) != ERROR_SUCCESS) return false;
    HKEY key = parent;
    // Relative to the parent: a long subkey name never meets the full-path limit.
    if (subkey && *subkey && RegOpenKeyExA(parent, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        RegCloseKey(parent);
        return false;
    }
    DWORD size = 0, type = 0;
    bool read = false;
    // Only REG_SZ and REG_EXPAND_SZ are read; other types and empty data give false.
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        String raw;
        char* buffer = raw.GetBuffer(static_cast<int>(size));
        if (buffer && RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                          ERROR_SUCCESS) {
            buffer[size] = '\0';
            raw.ReleaseBuffer();
            // An empty string counts as not read, and value is left as it was.
            read = !raw.IsEmpty();
            if (read && type == REG_EXPAND_SZ) {
                // A failed expansion keeps the raw text.
                if (!ExpandEnvironmentText(raw.c_str(), value)) value = raw;
            } else {
                value = raw;
            }
        } else if (buffer) {
            raw.ReleaseBuffer(0);
        }
    }
    // The subkey handle is only separate when a subkey was opened.
    if (key != parent) RegCloseKey(key);
    RegCloseKey(parent);
    return read;
}

void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names) {
    HKEY key;
    if (RegOpenKeyExA(RootKey(root), keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        // Reset each round, since RegEnumKeyExA writes back the name's length; key names are
        // limited to 255 characters, so MAX_PATH holds them.
        DWORD length = MAX_PATH;
        // ERROR_NO_MORE_ITEMS ends the listing, as any other error does.
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.Append(String(name, static_cast<int>(length)));
    }
    RegCloseKey(key);
}

bool ReadFileStart(const char* path, unsigned long size, String& content) {
    WideName name(path);
    HANDLE file = name.Text() ? CreateFileW(name.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                            FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return false;
    char* buffer = content.GetBuffer(static_cast<int>(size));
    DWORD read = 0;
    bool ok = buffer && ReadFile(file, buffer, size, &read, nullptr);
    // The text keeps only the bytes read; a failed buffer leaves it untouched.
    if (buffer) content.ReleaseBuffer(ok ? static_cast<int>(read) : 0);
    CloseHandle(file);
    return ok;
}

void ListFiles(const char* pattern, StringList& names) {
    WideName name(pattern);
    WIN32_FIND_DATAW entry;
    HANDLE find = name.Text() ? FindFirstFileW(name.Text(), &entry) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        String found;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            NarrowInto(entry.cFileName, lstrlenW(entry.cFileName), found)) {
            names.Append(found);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

bool AbsolutePath(const char* path, String& absolute) {
    // Wide, as the other file calls: the ANSI one stops at MAX_PATH under Wine.
    WideName name(path, false);
    if (!name.Text()) return false;
    DWORD units = GetFullPathNameW(name.Text(), 0, nullptr, nullptr);
    if (units == 0) return false;
    wchar_t* full = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * units));
    if (!full) return false;
    DWORD length = GetFullPathNameW(name.Text(), units, full, nullptr);
    bool made = length != 0 && length < units && NarrowInto(full, static_cast<int>(length), absolute);
    // Freed on every path after the allocation, whether the path was made or not.
    HeapFree(GetProcessHeap(), 0, full);
    return made;
}

void AppendToFile(const char* path, const char* text, int length) {
    WideName name(path);
    if (!name.Text()) return;
    // FILE_APPEND_DATA alone puts each write at the end, even with other writers, and OPEN_ALWAYS
    // makes the file when it is missing.
    HANDLE file = CreateFileW(name.Text(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

int FormatArgumentList(char* buffer, int size, const char* format, va_list args) {
    // Zero room gives -1 and touches nothing.
    if (size <= 0) return -1;
    // The system's msvcrt, not MinGW's own printf and its floating-point baggage.
    int length = _vsnprintf(buffer, static_cast<size_t>(size - 1), format, args);
    // Example: size 8 and a 12-character result give -1, so length becomes 7 and buffer[7] ends
    // the text.
    if (length < 0 || length >= size) length = size - 1;
    buffer[length] = '\0';
    return length;
}

void AppendToStandardError(const char* text, int length) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A process without a standard error handle writes nothing.
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(error, text, static_cast<DWORD>(length), &written, nullptr);
}

void PrepareUserInterface() {
    // The thread locale then follows the system's, which IsSpaceChar reads.
    SetThreadLocale(GetSystemDefaultLCID());
    DefWindowProcA(nullptr, WM_NULL, 0, 0);
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    // Registers the toolbar, status bar and rebar classes before any such window is made.
    InitCommonControlsEx(&controls);
}

int InitializeModule(Handle module) { return appModule.Init(static_cast<HINSTANCE>(module)); }

void TerminateModule() { appModule.Term(); }

// ---- platform rules: names and separators, folders, links ----

const PlatformRules& Rules() { return kWin32Rules; }

// The launcher splits its own command line, with its own rules.
bool CommandArguments(StringList&) { return false; }

void ListFolders(const char* folder, StringList& names) {
    String pattern = folder;
    pattern += "\\*";
    WideName name(pattern.c_str());
    WIN32_FIND_DATAW entry;
    HANDLE find = name.Text() ? FindFirstFileW(name.Text(), &entry) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const wchar_t* found = entry.cFileName;
        bool dots = found[0] == L'.' && (!found[1] || (found[1] == L'.' && !found[2]));
        String narrow;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dots &&
            NarrowInto(found, lstrlenW(found), narrow)) {
            names.Append(narrow);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// A missing path fails here even though its absolute form could be computed.
bool ResolvedPath(const char* path, String& resolved) { return PathExists(path) && AbsolutePath(path, resolved); }

// ---- kernel locks and events ---------------------------------------------

void CloseObject(Handle object) { CloseHandle(object); }

Handle CreateMutexObject(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

LockResult AcquireMutex(Handle mutex, unsigned timeoutMs) {
    switch (WaitForSingleObject(mutex, timeoutMs)) {
        case WAIT_OBJECT_0:
            return LockResult::Acquired;
        // Ownership is taken over from a holder that ended without releasing.
        case WAIT_ABANDONED:
            return LockResult::Abandoned;
        case WAIT_TIMEOUT:
            return LockResult::TimedOut;
        default:
            return LockResult::Failed;
    }
}

void ReleaseMutexObject(Handle mutex) { ReleaseMutex(mutex); }

Handle CreateEventObject(const char* name, bool manualReset) {
    return CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, name);
}

void SignalEvent(Handle event) { SetEvent(event); }

void ClearEvent(Handle event) { ResetEvent(event); }

bool WaitForObject(Handle object, unsigned timeoutMs) {
    // Abandoned, timed-out and failed waits all give false.
    return WaitForSingleObject(object, timeoutMs) == WAIT_OBJECT_0;
}

unsigned long TickCount() { return GetTickCount(); }

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace os
