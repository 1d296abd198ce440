// The Wine suites' entry. Started with KINDLING_PROBE set, the program is a
// probe instead: it runs one piece of the launcher in a process of its own,
// with an exact command line or from a chosen folder, and writes what it saw.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "jvm/arg_files.h"
#include "launcher/command_line.h"
#include "launcher/launcher.h"
#include "wine_support.h"

namespace {

// Each argument followed by a NUL.
std::string ProbeArguments() {
    Launcher launcher;
    ReadCommandLine(launcher);
    std::string report;
    for (int i = 0; i < launcher.arguments.Count(); ++i) {
        report.append(launcher.arguments[i].c_str(), static_cast<size_t>(launcher.arguments[i].Length()));
        report.push_back('\0');
    }
    return report;
}

// The configuration as read, and the current directory after the override.
std::string ProbeConfiguration() {
    Launcher launcher;
    String iniPath;
    GetIniPath(launcher, iniPath);
    bool read = ReadConfiguration(launcher);
    if (read && launcher.app.overrideWorkingDir) ApplyWorkingDirOverride(launcher);
    char directory[MAX_PATH * 2] = {};
    GetCurrentDirectoryA(sizeof directory, directory);
    return std::string("read=") + (read ? "1" : "0") + "\nini=" + iniPath.c_str() + "\nmain=" +
           launcher.vm.mainClass.c_str() + "\ncwd=" + directory + "\n";
}

// Ctrl+C to the console of process `pid`, from outside it as the console
// itself sends it: every process attached there gets the event.
int SendCtrlC(const char* pid) {
    FreeConsole();
    if (!AttachConsole(strtoul(pid, nullptr, 10))) return 4;
    SetConsoleCtrlHandler(nullptr, TRUE);  // not to this process
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 5;
}

// The runtime's java for Fast Start's job: given "@file", it does what
// java -Xshare:dump does with those options, writing the archive they name
// from the class list they name, and reports the options it read.
int FakeJava(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '@') return 4;
    StringList words;
    SplitArgFile(ReadFileBytes(argv[1] + 1).c_str(), words);
    std::string report, classes, archive;
    for (int i = 0; i < words.Count(); ++i) {
        std::string word = words[i].c_str();
        report += word + "\n";
        if (word.rfind("-XX:SharedClassListFile=", 0) == 0) classes = ReadFileBytes(word.substr(word.find('=') + 1));
        if (word.rfind("-XX:SharedArchiveFile=", 0) == 0) archive = word.substr(word.find('=') + 1);
    }
    if (const char* out = getenv("KINDLING_PROBE_OUT")) WriteFileBytes(out, report);
    if (classes.empty() || archive.empty()) return 1;
    WriteFileBytes(archive, "archive of " + classes);
    return 0;
}

int RunProbeMode(const char* mode) {
    if (std::string(mode) == "ctrl-c") return SendCtrlC(getenv("KINDLING_PROBE_PID"));
    std::string report;
    if (std::string(mode) == "arguments") {
        report = ProbeArguments();
    } else if (std::string(mode) == "configuration") {
        report = ProbeConfiguration();
    } else {
        return 2;
    }
    const char* out = getenv("KINDLING_PROBE_OUT");
    FILE* file = out ? fopen(out, "wb") : nullptr;
    if (!file) return 3;
    fwrite(report.data(), 1, report.size(), file);
    fclose(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* mode = getenv("KINDLING_PROBE")) {
        return std::string(mode) == "java" ? FakeJava(argc, argv) : RunProbeMode(mode);
    }
    // The machine's own JAVA_HOME must not take part in the runtime search.
    SetEnvironmentVariableA("JAVA_HOME", nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
