// Shared pieces of the suites that run under Wine: where the product is,
// scratch folders, and runs of a program through the UI driver.
#pragma once

#include <string>
#include <vector>

#include "uidriver.h"

constexpr unsigned long kExitMinusOne = 0xFFFFFFFFUL;

// Windows path of the kindling.exe under test (from KINDLING_DIST).
std::string KindlingExe();
// The console executable beside it.
std::string KindlingConsoleExe();
// Windows path of this test program, which doubles as a probe (wine_main.cpp).
std::string ThisExe();

// A fresh folder under the temporary folder, removed with its content.
class TempFolder {
public:
    explicit TempFolder(const std::string& nameSuffix = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

void WriteFileBytes(const std::string& path, const std::string& content);
std::string ReadFileBytes(const std::string& path);
// Text of the ANSI code page as the launcher keeps it: UTF-8.
std::string AnsiToUtf8(const std::string& ansi);
// UTF-8 as the wide calls take it.
std::wstring Utf8ToWide(const std::string& utf8);
bool CopyProgram(const std::string& from, const std::string& to);

uidriver::RunResult RunProgram(const std::string& exe, const std::string& commandLine,
                               const std::string& workingDir = "",
                               std::vector<uidriver::Action> replies = {});

// The probe: this program started in one of its probe modes, its report read back.
std::string RunProbe(const std::string& exe, const std::string& mode, const std::string& commandLine,
                     const std::string& workingDir, uidriver::RunResult* result = nullptr);

// Windows path of the JVM double, fakejvm\jvm.dll beside this program.
std::string FakeJvm();

// Folders nested past MAX_PATH (260 characters), made with the wide calls.
std::string MakeLongFolder(const std::string& base, size_t atLeast);
// Copies to a path of any length.
bool CopyLong(const std::string& from, const std::string& to);
// A runtime home whose bin\client\jvm.dll is the double.
bool InstallFakeJvm(const std::string& home);
// Removes a registry key with everything below it.
void DeleteKeyTree(HKEY root, const std::string& path);
// The values of key in a JVM double's record, in order.
std::vector<std::string> RecordValues(const std::string& record, const std::string& key);
// The last value of key in the record, or "(none)".
std::string RecordValue(const std::string& record, const std::string& key);
