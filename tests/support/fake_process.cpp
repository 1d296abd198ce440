// The fake's process: command line, module path, environment, libraries,
// the product's string table, and a record of every box.
#include "support/fake_platform.h"

#include <stdio.h>
#include <strings.h>

#include "framework/kstring.h"
#include "framework/string_list.h"

namespace os {

const char* CommandLine() { return Fake().commandLine.c_str(); }

bool ModuleFileName(String& path, unsigned long& error) {
    // A non-zero modulePathError is reported through error, and path is left untouched.
    if (Fake().modulePathError) {
        error = Fake().modulePathError;
        return false;
    }
    path = Fake().modulePath.c_str();
    return true;
}

bool CommandArguments(StringList& arguments) {
    // Only under posixRules are the arguments handed over already split; they are appended to
    // whatever the list already holds. Under Windows rules the function returns false and the list
    // is unchanged.
    if (!Fake().posixRules) return false;
    for (const std::string& argument : Fake().splitArguments) arguments.Append(argument.c_str());
    return true;
}

void SetEnvironment(const char* name, const char* value) { Fake().environment[name] = value; }

bool ReadEnvironment(const char* name, String& value) {
    // The counter is bumped on every call, including lookups that find nothing.
    ++Fake().environmentReads;
    for (const auto& variable : Fake().environment) {
        // The map is ordered by exact case, so when two names differ only in case, the one that
        // sorts first wins.
        if (strcasecmp(variable.first.c_str(), name) == 0) {  // names ignore case
            value = variable.second.c_str();
            return true;
        }
    }
    return false;
}

Handle LoadDynamicLibrary(const char* path, const char* dependencyFolder, SystemError& error) {
    // The dependency folder is recorded before the lookup, so failed loads also show up in
    // dependencyFolders.
    Fake().dependencyFolders.push_back(dependencyFolder);
    auto library = Fake().libraries.find(path);
    if (library == Fake().libraries.end() || library->second.loadError) {
        // An unknown path fails with 126, and a known one fails with its configured loadError.
        error = {"LoadLibraryW", library == Fake().libraries.end() ? 126 : library->second.loadError};
        return nullptr;
    }
    Fake().loadedLibraries.push_back(path);
    // The handle is the Library entry itself, which FindExport casts back.
    return &library->second;
}

void* FindExport(Handle library, const char* name, SystemError& error) {
    auto* fake = static_cast<FakeSystem::Library*>(library);
    if (!fake->exports.count(name)) {
        error = {"GetProcAddress", 127};
        return nullptr;
    }
    error = {"GetProcAddress", 0};
    // The returned address points at the name string stored in the exports set; it is never
    // called, only compared. On success the error code is reset to 0.
    return const_cast<std::string*>(&*fake->exports.find(name));
}

int LoadResourceText(unsigned id, char* buffer, int size) {
    auto text = Fake().texts.find(id);
    // An unknown id or a non-positive size returns 0 and leaves the buffer untouched.
    if (text == Fake().texts.end() || size <= 0) return 0;
    return static_cast<int>(FakeCopyOut(text->second, buffer, static_cast<unsigned long>(size)));
}

void ShowMessageBox(Handle owner, const char* text, const char* caption, unsigned style) {
    // Only whether a caption was given is kept, not its text.
    Fake().boxes.push_back({owner, text, caption != nullptr, style});
    // With echoBoxes set, each box is printed as "box=<text>|" and flushed at once, so the output
    // survives if the process ends abruptly.
    if (Fake().echoBoxes) {
        printf("box=%s|\n", text);
        fflush(stdout);
    }
}

Handle ActiveWindow() { return Fake().activeWindow; }

// Always reports failure.
bool WriteToVmFile(Handle, void*, const char*, int) { return false; }

bool StartBackground(const char* program, const char* variable, const char* value) {
    if (Fake().backgroundFails) return false;
    Fake().backgroundStarts.push_back(std::string(program) + " " + variable + "=" + value);
    return true;
}

bool RunProgram(const char* program, const StringList& arguments, unsigned long& exitCode) {
    std::vector<std::string> all;
    std::string line = program;
    for (int i = 0; i < arguments.Count(); ++i) {
        all.push_back(arguments[i].c_str());
        line += std::string(" ") + arguments[i].c_str();
    }
    // The command line is recorded even when no programRuns is set. In that case the call returns
    // false and exitCode is not written.
    Fake().programsRun.push_back(line);
    if (!Fake().programRuns) return false;
    exitCode = Fake().programRuns(all);
    return true;
}

void WaitForInputEnd() { Fake().waitedForInputEnd = true; }

void AppendToStandardError(const char* text, int length) {
    // Exactly length bytes are appended, embedded NULs included.
    Fake().standardError.append(text, static_cast<size_t>(length));
    if (!Fake().echoBoxes) return;
    fwrite(text, 1, static_cast<size_t>(length), stderr);
    fflush(stderr);
}

unsigned long long TotalPhysicalMemory() { return Fake().totalPhysicalMemory; }

void PrepareUserInterface() { Fake().userInterfacePrepared = true; }

int InitializeModule(Handle) { return Fake().moduleInitResult; }

void TerminateModule() { Fake().moduleTerminated = true; }

}  // namespace os
