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

namespace {

// A child process with its standard output and error on the null device.
struct StartedProcess {
    StartedProcess(SECURITY_ATTRIBUTES& inherited, HANDLE input) {
        null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input ? input : null;
        startup.hStdOutput = null;
        startup.hStdError = null;
    }
    ~StartedProcess() {
        if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
        if (process) CloseHandle(process);
    }
    // The command line quotes each part: paths hold no quote and end in no
    // backslash. A null environment is this process's.
    bool Start(const char* program, const StringList* arguments, DWORD creation, wchar_t* environment = nullptr) {
        if (null == INVALID_HANDLE_VALUE) return false;
        String line = String("\"") + program + "\"";
        for (int i = 0; arguments && i < arguments->Count(); ++i) line += String(" \"") + (*arguments)[i] + "\"";
        WideName wideProgram(program, false), wideLine(line.c_str(), false);
        PROCESS_INFORMATION started;
        if (!wideProgram.Text() || !wideLine.Text() ||
            !CreateProcessW(wideProgram.Text(), const_cast<wchar_t*>(wideLine.Text()), nullptr, nullptr, TRUE,
                            creation | CREATE_UNICODE_ENVIRONMENT, environment, nullptr, &startup, &started)) {
            return false;
        }
        CloseHandle(started.hThread);
        process = started.hProcess;
        return true;
    }

    HANDLE null = INVALID_HANDLE_VALUE;
    HANDLE process = nullptr;
    STARTUPINFOW startup = {};
};

// This process's environment without `name` and with name=value at its end,
// as CreateProcessW takes it; null when memory runs out. Made for the child
// alone: a process the VM starts meanwhile must not inherit the variable.
wchar_t* EnvironmentWith(const char* name, const char* value) {
    String setting = String(name) + "=" + value;
    WideName wideSetting(setting.c_str(), false);
    wchar_t* current = GetEnvironmentStringsW();
    if (!wideSetting.Text() || !current) return nullptr;
    int units = 0, settingUnits = lstrlenW(wideSetting.Text()) + 1;
    while (current[units]) units += lstrlenW(current + units) + 1;
    wchar_t* block = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (units + settingUnits + 1) * sizeof(wchar_t)));
    int length = 0;
    for (int at = 0; block && at < units; at += lstrlenW(current + at) + 1) {
        int entry = lstrlenW(current + at) + 1;
        // The same name in any case: the name is ASCII.
        int i = 0;
        while (name[i] && (current[at + i] | 0x20) == (name[i] | 0x20)) ++i;
        if (name[i] || current[at + i] != L'=') {
            CopyMemory(block + length, current + at, entry * sizeof(wchar_t));
            length += entry;
        }
    }
    FreeEnvironmentStringsW(current);
    if (!block) return nullptr;
    CopyMemory(block + length, wideSetting.Text(), settingUnits * sizeof(wchar_t));
    block[length + settingUnits] = L'\0';
    return block;
}

// The C library a module takes its stdio from: its fwrite and its standard
// output and error.
struct CLibrary {
    typedef size_t(__cdecl* Write)(const void*, size_t, size_t, void*);
    Write write = nullptr;
    void* out = nullptr;
    void* err = nullptr;
};

void* Export(HMODULE library, const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); }

bool FindCLibrary(HMODULE module, CLibrary& c) {
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    if (!imports) return false;
    typedef void*(__cdecl * StreamAt)(unsigned);
    typedef BYTE*(__cdecl * StreamTable)();
    for (const IMAGE_IMPORT_DESCRIPTOR* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports);
         entry->Name; ++entry) {
        // Loaded already, with the module; an API set name resolves to its host.
        HMODULE library = LoadLibraryA(reinterpret_cast<const char*>(base + entry->Name));
        if (!library) continue;
        StreamAt streamAt = reinterpret_cast<StreamAt>(Export(library, "__acrt_iob_func"));
        StreamTable table = reinterpret_cast<StreamTable>(Export(library, "__iob_func"));
        c.write = reinterpret_cast<CLibrary::Write>(Export(library, "fwrite"));
        if (streamAt && c.write) {
            // The universal C runtime (Java 9 and later).
            c.out = streamAt(1);
            c.err = streamAt(2);
            return true;
        }
        if (table && c.write) {
            // msvcr100 and its kin (Java 8): an array of FILE.
            const size_t size = sizeof(void*) == 8 ? 48 : 32;
            c.out = table() + size;
            c.err = table() + 2 * size;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace os {

bool WriteToVmFile(Handle vmLibrary, void* file, const char* text, int length) {
    // Found once, for the one VM library of the process; the VM's threads
    // may print at once, so the first finds it and the others wait for it.
    static volatile LONG state = 0;  // 0: not looked for, 1: looking, 2: found or not
    static CLibrary c;
    if (!vmLibrary) return false;
    if (InterlockedCompareExchange(&state, 1, 0) == 0) {
        if (!FindCLibrary(static_cast<HMODULE>(vmLibrary), c)) c = CLibrary();
        InterlockedExchange(&state, 2);
    }
    while (state != 2) Sleep(0);
    if (!c.write || !file || file == c.out || file == c.err) return false;
    c.write(text, 1, static_cast<size_t>(length), file);
    return true;
}

namespace win32 {
void* heldLock = nullptr;
}  // namespace win32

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

bool StartBackground(const char* program, const char* variable, const char* value) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE input = nullptr, keep = nullptr;
    if (!CreatePipe(&input, &keep, &inherited, 0)) return false;
    // The write end is never closed: the child's input ends with this process.
    SetHandleInformation(keep, HANDLE_FLAG_INHERIT, 0);
    if (win32::heldLock) SetHandleInformation(win32::heldLock, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    StartedProcess child(inherited, input);
    // The standard handles this process was given stay with it: a parent
    // waiting for their end does not wait for the child.
    const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    DWORD flags[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        HANDLE standard = GetStdHandle(kStandard[i]);
        if (standard && GetHandleInformation(standard, &flags[i])) SetHandleInformation(standard, HANDLE_FLAG_INHERIT, 0);
    }
    wchar_t* environment = EnvironmentWith(variable, value);
    const DWORD creation = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    // Out of a job object that would end it with this process, where the job allows.
    bool started = environment && (child.Start(program, nullptr, creation | CREATE_BREAKAWAY_FROM_JOB, environment) ||
                                   child.Start(program, nullptr, creation, environment));
    if (environment) HeapFree(GetProcessHeap(), 0, environment);
    for (int i = 0; i < 3; ++i) {
        if (flags[i] & HANDLE_FLAG_INHERIT) SetHandleInformation(GetStdHandle(kStandard[i]), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    if (win32::heldLock) SetHandleInformation(win32::heldLock, HANDLE_FLAG_INHERIT, 0);
    CloseHandle(input);
    if (!started) CloseHandle(keep);
    return started;
}

bool RunProgram(const char* program, const StringList& arguments, unsigned long& exitCode) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    StartedProcess child(inherited, nullptr);
    if (!child.Start(program, &arguments, CREATE_NO_WINDOW)) return false;
    WaitForSingleObject(child.process, INFINITE);
    DWORD code = 0;
    bool known = GetExitCodeProcess(child.process, &code);
    exitCode = code;
    return known;
}

void WaitForInputEnd() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    while (input && input != INVALID_HANDLE_VALUE && ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got) {
    }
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
