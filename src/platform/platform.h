// The one seam between the launch logic and the operating system.
// Everything above it is portable and unit-tested natively against a fake;
// the product links the Win32 implementation.
#pragma once

#include <stdarg.h>

class String;
class StringList;

namespace os {

// Window, module and thread handles are pointer-sized on every platform.
using Handle = void*;

// Bytes taken by the character that starts at p, in the process's ANSI code
// page: 2 for a lead byte followed by a trail byte, else 1 (0 at the NUL).
int CharSize(const char* p);

// True when the character of `size` bytes at p is white space (C1_SPACE of
// the thread's locale).
bool IsSpaceChar(const char* p, int size);

// The process's whole command line as the system keeps it.
const char* CommandLine();

// Full path of the running executable, whatever its length; false with the
// system error code.
bool ModuleFileName(String& path, unsigned long& error);

// Profile (INI) access with the platform's own parsing rules.
// ReadProfileValue returns the count of characters copied, as the platform does.
unsigned long ReadProfileValue(const char* section, const char* key, char* buffer,
                                unsigned long size, const char* file);
bool WriteProfileValue(const char* section, const char* key, const char* value,
                        const char* file);

// Text of a string-table entry of the executable; returns the count copied.
int LoadResourceText(unsigned id, char* buffer, int size);

// A modal message box; its result is of no interest to the launcher.
void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style);

bool SetCurrentDir(const char* path);

// Whether any file or folder of that name exists.
bool PathExists(const char* path);

// HKEY_LOCAL_MACHINE, read access, the process's default registry view.
// A string value read by size first; false when missing or empty.
bool ReadRegistryString(const char* keyPath, const char* valueName, String& value);
// Subkey names in enumeration order; none when the key cannot be opened.
void ListRegistrySubkeys(const char* keyPath, StringList& names);

// Dynamic libraries; null with the system error code on failure. The
// library's own dependencies are also looked for in dependencyFolder.
Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, unsigned long& error);
void* FindExport(Handle library, const char* name, unsigned long& error);

void SetEnvironment(const char* name, const char* value);

// Threads. The routine's result is the thread's exit code.
using ThreadRoutine = unsigned long (*)(void* parameter);
// A new thread with that stack size (0: the executable's default), or null.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter);
// Waits without limit for the thread, closes its handle, returns its exit code.
unsigned long JoinThread(Handle thread);

// Threads that run a message loop (the splash window's).
// A new thread with its identifier, for posting to its queue; null on failure.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned long& threadId);
// The calling thread's message loop: retrieve, translate, dispatch until WM_QUIT.
void RunMessageLoop();
// Posts WM_QUIT to the thread until it has ended, then closes its handle.
void StopMessageLoopThread(Handle thread, unsigned long threadId);
// One-shot signals from such a thread: null when none can be made.
Handle CreateSignal();
void RaiseSignal(Handle signal);
// Returns once the signal is raised or the thread has ended.
void WaitForSignalOrThread(Handle signal, Handle thread);
void CloseSignal(Handle signal);

// Text of the ANSI code page as UTF-16; returns the units written, at most
// capacity (length units always suffice).
int DecodeAnsi(const char* text, int length, unsigned short* out, int capacity);

// Total physical memory in bytes as GlobalMemoryStatus reports it (dwTotalPhys).
unsigned long long TotalPhysicalMemory();

// The active window of the calling thread, or null.
Handle ActiveWindow();

// Modern runtimes: both registry roots, small files, folders, the trace.
enum class RegistryRoot { LocalMachine, CurrentUser };
// A string value of keyPath\subkey, the subkey opened relative to its parent
// key (an empty subkey: keyPath itself); REG_EXPAND_SZ values come back
// expanded. False when missing or empty.
bool ReadRegistryValue(RegistryRoot root, const char* keyPath, const char* subkey, const char* valueName,
                       String& value);
// Subkey names of keyPath under root, in enumeration order.
void ListRegistrySubkeysIn(RegistryRoot root, const char* keyPath, StringList& names);
// At most `size` bytes from the start of a file; false when it cannot be read.
bool ReadFileStart(const char* path, unsigned long size, String& content);
// Names (without folder) of the files, not folders, that match a pattern like "dir\*".
void ListFiles(const char* pattern, StringList& names);
// An environment variable's value, whatever its length; false when it is not
// set (names ignore case on Windows, not on Linux). An empty value is set.
bool ReadEnvironment(const char* name, String& value);
// The full path of a possibly relative one, against the current directory now.
bool AbsolutePath(const char* path, String& absolute);
// Appends the bytes to a file, creating it when missing; failures are ignored.
void AppendToFile(const char* path, const char* text, int length);
// printf-style text of a va_list into buffer (size bytes, NUL included), by
// the C runtime's rules; the count written or -1.
int FormatArgumentList(char* buffer, int size, const char* format, va_list args);
// Writes the bytes to the process's standard error, when it has one.
void AppendToStandardError(const char* text, int length);

// Framework start-up: the UI state of the primary thread, and the module object.
void PrepareUserInterface();
int InitializeModule(Handle module);  // an HRESULT
void TerminateModule();

// Platform rules: the names and separators the launch logic never spells itself.
struct PlatformRules {
    char pathSeparator;              // between the components of a path
    char listSeparator;              // between the entries of a search list
    const char* searchPathVariable;  // the variable the library loader searches
    const char* homeMarker;          // a file every java home holds, below the home
    const char* runtimeFolder;       // a JDK's runtime of Java 8 and older, below the JDK
    const char* serverVms[3];        // the server VM's library below a home, in the order tried
    const char* otherVms[4];         // the other VMs' libraries, in the order tried
    const char* vmFolderPrefix;      // a VM jvm.cfg names lies at prefix + name + suffix
    const char* vmFolderSuffix;
    const char* architectureFolder;  // between lib and the VM folders of Java 8, or null
    const char* jvmConfigFile;
    const char* installedRuntimes;   // the folder of one home per runtime; null: the registry
    const char* compilerMarker;      // a file only a JDK holds, below the home
    bool javaHomeFirst;              // JAVA_HOME before the installed runtimes
    bool pathsIgnoreCase;            // "A.txt" and "a.txt" name one file
    const char* lineEnd;             // of the lines the launcher writes
};
const PlatformRules& Rules();
// The program's arguments when the platform hands them over already split;
// false when the launcher splits CommandLine() by its own rules.
bool CommandArguments(StringList& arguments);
// Names of the folders (symbolic links to folders too) in a folder.
void ListFolders(const char* folder, StringList& names);
// The path with every symbolic link resolved; false when it does not exist.
bool ResolvedPath(const char* path, String& resolved);

// Kernel locks and events, and waits on them (single instance's workers and
// the Windows hand-over). Names are for objects shared between processes,
// which only Windows makes; elsewhere a named one cannot be made.
constexpr unsigned kWaitForever = 0xFFFFFFFFu;
void CloseObject(Handle object);
// A mutex (unnamed when name is null) that a process dying with it does not keep for ever.
Handle CreateMutexObject(const char* name);
enum class LockResult { Acquired, Abandoned, TimedOut, Failed };
LockResult AcquireMutex(Handle mutex, unsigned timeoutMs);
void ReleaseMutexObject(Handle mutex);
// An event (unnamed when name is null); auto-reset unless manualReset.
Handle CreateEventObject(const char* name, bool manualReset);
void SignalEvent(Handle event);
void ClearEvent(Handle event);
// True when the object is signalled within the time.
bool WaitForObject(Handle object, unsigned timeoutMs);
unsigned long TickCount();
void Pause(unsigned milliseconds);

}  // namespace os
