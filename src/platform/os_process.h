// The process: its command line and executable, its environment, the
// libraries it loads, its resources and boxes, and the machine's memory.
#pragma once

#include "platform/os_types.h"

class String;
class StringList;

namespace os {

// The process's whole command line as the system keeps it.
const char* CommandLine();
// The program's arguments when the platform hands them over already split;
// false when the launcher splits CommandLine() by its own rules.
bool CommandArguments(StringList& arguments);

// Full path of the running executable, whatever its length; false with the
// system error code.
bool ModuleFileName(String& path, unsigned long& error);

// An environment variable's value, whatever its length; false when it is not
// set (names ignore case on Windows, not on Linux). An empty value is set.
bool ReadEnvironment(const char* name, String& value);
void SetEnvironment(const char* name, const char* value);

// Dynamic libraries; null with the failed call on failure. The library's own
// dependencies are also looked for in dependencyFolder.
Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, SystemError& error);
void* FindExport(Handle library, const char* name, SystemError& error);

// Text of a string-table entry of the executable; returns the count copied.
int LoadResourceText(unsigned id, char* buffer, int size);

// A modal message box; its result is of no interest to the launcher.
void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style);
// The active window of the calling thread, or null.
Handle ActiveWindow();
// Writes the bytes to the process's standard error, when it has one.
void AppendToStandardError(const char* text, int length);

// Writes text the VM formatted for a stream of its own, a log file, to that
// stream, through the C library the VM library uses; false for its standard
// output and error, which the launcher handles itself, or when that C
// library is not known.
bool WriteToVmFile(Handle vmLibrary, void* file, const char* text, int length);
// Starts the program in the background, with the variable set for it alone:
// not waited for, its standard output and error on the null device, its
// standard input open until this process ends (WaitForInputEnd), and holding
// the lock TakeFileLock took, which goes when both have ended.
bool StartBackground(const char* program, const char* variable, const char* value);
// Runs the program with the arguments, none of which holds a quote or ends
// in a backslash, its standard streams on the null device, and waits for
// it; false when it could not be started.
bool RunProgram(const char* program, const StringList& arguments, unsigned long& exitCode);
// Returns when the standard input ends: the process that started this one
// with StartBackground has ended.
void WaitForInputEnd();

// Total physical memory in bytes as GlobalMemoryStatus reports it (dwTotalPhys).
unsigned long long TotalPhysicalMemory();

// Framework start-up: the UI state of the primary thread, and the module object.
void PrepareUserInterface();
int InitializeModule(Handle module);  // an HRESULT
void TerminateModule();

}  // namespace os
