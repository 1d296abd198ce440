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

// Points the process's standard output and error at the null device, for
// the processes it starts from now on too.
void SilenceStandardStreams();

// Total physical memory in bytes as GlobalMemoryStatus reports it (dwTotalPhys).
unsigned long long TotalPhysicalMemory();

// Framework start-up: the UI state of the primary thread, and the module object.
void PrepareUserInterface();
int InitializeModule(Handle module);  // an HRESULT
void TerminateModule();

}  // namespace os
