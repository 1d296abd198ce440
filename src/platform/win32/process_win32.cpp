// The process on Windows: command line, executable path, environment,
// libraries, the string table and boxes, memory, and the UI's start-up.
#include <windows.h>
#include <commctrl.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "framework/win32/app_module.h"
#include "platform/os_process.h"
#include "platform/win32/platform_win32.h"

using os::win32::WideName;

namespace os {

const char* CommandLine() {
    const char* line = GetCommandLineA();
    return line ? line : "";
}

// The launcher splits its own command line, with its own rules.
bool CommandArguments(StringList&) { return false; }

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
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
        error = GetLastError();
        if (length < size && error != ERROR_INSUFFICIENT_BUFFER) {
            path.ReleaseBuffer(static_cast<int>(length));
            return length != 0;
        }
        path.ReleaseBuffer(0);
    }
}

}  // namespace win32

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

void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, SystemError& error) {
    // A full path alone does not make the loader search the runtime's bin folder.
    if (dependencyFolder && *dependencyFolder) {
        WideName folder(dependencyFolder);
        if (folder.Text()) SetDllDirectoryW(folder.Text());
    }
    WideName name(path);
    HMODULE library = name.Text() ? LoadLibraryW(name.Text()) : nullptr;
    error = {"LoadLibraryW", library ? 0 : GetLastError()};
    return library;
}

void* FindExport(Handle library, const char* name, SystemError& error) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    error = {"GetProcAddress", entry ? 0 : GetLastError()};
    return reinterpret_cast<void*>(entry);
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

Handle ActiveWindow() { return GetActiveWindow(); }

void AppendToStandardError(const char* text, int length) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(error, text, static_cast<DWORD>(length), &written, nullptr);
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
