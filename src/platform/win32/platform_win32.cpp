// The seam's Win32 implementation.
#include <windows.h>
#include <commctrl.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "framework/win32/app_module.h"
#include "platform/platform.h"

namespace {

// A name in UTF-16 for the wide calls, which take names past MAX_PATH; a long
// full name gets the \\?\ form that lifts the limit on every Windows.
class WideName {
public:
    explicit WideName(const char* name) {
        int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        if (units <= 0 || !Allocate(units)) return;
        MultiByteToWideChar(CP_ACP, 0, name, -1, text_, units);
        if (units > MAX_PATH) Extend();
    }
    ~WideName() { Free(); }
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;
    // Null when the name could not be converted.
    const wchar_t* Text() const { return text_; }

private:
    bool Allocate(int units) {
        text_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * static_cast<SIZE_T>(units)));
        return text_ != nullptr;
    }
    void Free() {
        if (text_) HeapFree(GetProcessHeap(), 0, text_);
        text_ = nullptr;
    }
    void Extend() {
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
        if (written == 0 || written >= units) {
            HeapFree(GetProcessHeap(), 0, longForm);
            return;
        }
        // \\server\share becomes \\?\UNC\server\share: one of its backslashes goes.
        if (unc) memmove(longForm + prefixUnits, longForm + prefixUnits + 1, sizeof(wchar_t) * written);
        Free();
        text_ = longForm;
    }

    wchar_t* text_ = nullptr;
};

}  // namespace

namespace os {

int CharSize(const char* p) {
    if (!*p) return 0;
    return static_cast<int>(CharNextA(p) - p);
}

bool IsSpaceChar(const char* p, int size) {
    WORD types[2] = {0, 0};
    if (size < 1 || size > 2) return false;
    if (!GetStringTypeExA(GetThreadLocale(), CT_CTYPE1, p, size, types)) return false;
    return (types[0] & C1_SPACE) != 0;
}

const char* CommandLine() {
    const char* line = GetCommandLineA();
    return line ? line : "";
}

bool ModuleFileName(String& path, unsigned long& error) {
    // A path that fills the buffer may be cut: try again with twice the room.
    for (DWORD size = MAX_PATH;; size *= 2) {
        char* buffer = path.GetBuffer(static_cast<int>(size));
        if (!buffer || size > 0x10000) {
            if (buffer) path.ReleaseBuffer(0);
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetModuleFileNameA(nullptr, buffer, size);
        error = GetLastError();
        if (length < size && error != ERROR_INSUFFICIENT_BUFFER) {
            path.ReleaseBuffer(static_cast<int>(length));
            return length != 0;
        }
        path.ReleaseBuffer(0);
    }
}

bool FullPath(const char* path, String& full) {
    DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);
    while (size > 0) {
        char* buffer = full.GetBuffer(static_cast<int>(size));
        if (!buffer) return false;
        DWORD length = GetFullPathNameA(path, size + 1, buffer, nullptr);
        if (length <= size) {
            full.ReleaseBuffer(static_cast<int>(length));
            return length != 0;
        }
        full.ReleaseBuffer(0);
        size = length;
    }
    return false;
}

unsigned long ReadProfileValue(const char* section, const char* key, char* buffer, unsigned long size,
                                const char* file) {
    return GetPrivateProfileStringA(section, key, "", buffer, size, file);
}

bool WriteProfileValue(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file) != FALSE;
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
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool read = false;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        char* buffer = value.GetBuffer(static_cast<int>(size));
        if (buffer && RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                          ERROR_SUCCESS) {
            buffer[size] = '\0';  // the data need not end with a NUL of its own
            value.ReleaseBuffer();
            read = true;
        } else if (buffer) {
            value.ReleaseBuffer(0);
        }
    }
    RegCloseKey(key);
    return read;
}

void ListRegistrySubkeys(const char* keyPath, StringList& names) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[MAX_PATH];
    for (DWORD index = 0;; ++index) {
        DWORD length = MAX_PATH;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.Append(String(name, static_cast<int>(length)));
    }
    RegCloseKey(key);
}

Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, unsigned long& error) {
    // A full path alone does not make the loader search the runtime's bin folder.
    if (dependencyFolder && *dependencyFolder) {
        WideName folder(dependencyFolder);
        if (folder.Text()) SetDllDirectoryW(folder.Text());
    }
    WideName name(path);
    HMODULE library = name.Text() ? LoadLibraryW(name.Text()) : nullptr;
    error = library ? 0 : GetLastError();
    return library;
}

void* FindExport(Handle library, const char* name, unsigned long& error) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    error = entry ? 0 : GetLastError();
    return reinterpret_cast<void*>(entry);
}

void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

bool ReadEnvironment(const char* name, String& value) {
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    // The value may change between the calls: ask again with the size it now needs.
    while (size > 0) {
        char* buffer = value.GetBuffer(static_cast<int>(size));
        if (!buffer) return false;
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
    HANDLE thread = CreateThread(nullptr, stackSize, RunThreadRoutine, start, flags, nullptr);
    if (!thread) HeapFree(GetProcessHeap(), 0, start);
    return thread;
}

unsigned long JoinThread(Handle thread) {
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity) {
    if (length <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t*>(out), capacity);
}

unsigned long long TotalPhysicalMemory() {
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

void PrepareUserInterface() {
    SetThreadLocale(GetSystemDefaultLCID());
    DefWindowProcA(nullptr, WM_NULL, 0, 0);
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
}

int InitializeModule(Handle module) { return appModule.Init(static_cast<HINSTANCE>(module)); }

void TerminateModule() { appModule.Term(); }

}  // namespace os
