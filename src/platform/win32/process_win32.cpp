// The process on Windows: command line, executable path, environment,
// libraries, the string table and boxes, memory, and the UI's start-up.
#include <windows.h>
#include <commctrl.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "framework/win32/app_module.h"
#include "platform/os_process.h"
#include "platform/win32/platform_win32.h"

using os::win32::NarrowInto;
using os::win32::WideName;

namespace os {

const char* CommandLine() {
    // The wide line: the ANSI one has lost every character outside the code page.
    static String line;
    static bool made = false;
    if (!made) {
        const wchar_t* wide = GetCommandLineW();
        made = wide && win32::NarrowInto(wide, lstrlenW(wide), line);
    }
    return line.c_str();
}

// The launcher splits its own command line, with its own rules.
bool CommandArguments(StringList&) { return false; }

bool ModuleFileName(String& path, unsigned long& error) { return win32::ModulePath(nullptr, path, error); }

namespace win32 {

bool ModulePath(void* module, String& path, unsigned long& error) {
    // A path that fills the buffer may be cut: try again with twice the room.
    for (DWORD size = MAX_PATH;; size *= 2) {
        auto* buffer = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * size));
        if (!buffer || size > 0x10000) {
            if (buffer) HeapFree(GetProcessHeap(), 0, buffer);
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), buffer, size);
        error = GetLastError();
        bool whole = length < size && error != ERROR_INSUFFICIENT_BUFFER;
        bool done = whole && length != 0 && NarrowInto(buffer, static_cast<int>(length), path);
        HeapFree(GetProcessHeap(), 0, buffer);
        if (whole) return done;
    }
}

}  // namespace win32

bool ReadEnvironment(const char* name, String& value) {
    WideName wideName(name, false);
    if (!wideName.Text()) return false;
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wideName.Text(), nullptr, 0);
    // The value may change between the calls: ask again with the size it now needs.
    while (size > 0) {
        auto* buffer = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * (size + 1)));
        if (!buffer) return false;
        DWORD length = GetEnvironmentVariableW(wideName.Text(), buffer, size + 1);
        bool whole = length <= size;
        bool done = whole && NarrowInto(buffer, static_cast<int>(length), value);
        HeapFree(GetProcessHeap(), 0, buffer);
        if (whole) return done;
        size = length;
    }
    // An empty value is defined all the same.
    value.Empty();
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

void SetEnvironment(const char* name, const char* value) {
    WideName wideName(name, false), wideValue(value, false);
    if (wideName.Text()) SetEnvironmentVariableW(wideName.Text(), wideValue.Text());
}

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
    // The text where the resource keeps it, as it is there: UTF-16.
    const wchar_t* text = nullptr;
    int units = LoadStringW(appModule.Instance(), id, reinterpret_cast<wchar_t*>(&text), 0);
    String narrow;
    if (size <= 0 || units <= 0 || !NarrowInto(text, units, narrow)) {
        if (size > 0) buffer[0] = '\0';
        return 0;
    }
    int bytes = narrow.Length() < size ? narrow.Length() : size - 1;
    memcpy(buffer, narrow.c_str(), static_cast<size_t>(bytes));
    buffer[bytes] = '\0';
    return bytes;
}

Handle ActiveWindow() { return GetActiveWindow(); }

void AppendToStandardError(const char* text, int length) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0, mode = 0;
    // A console shows UTF-16 whatever its code page; a file or a pipe gets the UTF-8.
    if (GetConsoleMode(error, &mode)) {
        String whole(text, length);
        WideName wide(whole.c_str(), false);
        if (wide.Text()) WriteConsoleW(error, wide.Text(), static_cast<DWORD>(lstrlenW(wide.Text())), &written, nullptr);
        return;
    }
    WriteFile(error, text, static_cast<DWORD>(length), &written, nullptr);
}

void SilenceStandardStreams() {
    HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_OUTPUT_HANDLE, null);
    SetStdHandle(STD_ERROR_HANDLE, null);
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
