// Names and arguments outside the ANSI code page: the executable in a folder
// of Cyrillic and an emoji, started through the wide call as Explorer does.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_support.h"

namespace {

bool WriteUtf16File(const std::string& path, const std::string& utf8) {
    std::wstring text = L"\xFEFF" + Utf8ToWide(utf8);
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size() * 2), &written, nullptr);
    CloseHandle(file);
    return ok;
}

const char* const kFolderName = u8"\u0422\u0435\u0441\u0442 \U0001F310";  // "Тест 🌐"
const std::vector<std::string> kArguments = {u8"\u0414\u043C\u0438\u0442\u0440\u0438\u0439", u8"\U0001F600",
                                             u8"J\u00F6rg"};
const char* const kCommandLineArguments = u8" \u0414\u043C\u0438\u0442\u0440\u0438\u0439 \U0001F600 J\u00F6rg";

// run.exe in a folder whose name no ANSI code page holds, its runtime the double.
class OutsideTheCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = java.Path() + "\\jre";
        ASSERT_TRUE(InstallFakeJvm(runtime)) << FakeJvm();
        app = base.Path() + "\\" + kFolderName;
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(app).c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(Utf8ToWide(KindlingExe()).c_str(), Utf8ToWide(app + "\\run.exe").c_str(), FALSE));
        SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", (java / "world.txt").c_str());
    }
    void TearDown() override { SetEnvironmentVariableA("KINDLING_FAKEJVM_SCRIPT", nullptr); }

    // The INI in UTF-16, which the profile functions read whatever it holds.
    void Ini(const std::string& classPath, const std::string& more = "") {
        ASSERT_TRUE(WriteUtf16File(app + "\\run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                                         "\r\nMain Class=com.example.App\r\n[Class Path]\r\n"
                                                         "Class Path=" + classPath + "\r\n" + more));
    }
    void World(const std::string& script) { WriteFileBytes(java / "world.txt", script + "\n"); }
    std::string Record() { return ReadFileBytes(java / "world.txt.record"); }

    uidriver::RunOptions Options(const std::string& arguments) {
        uidriver::RunOptions options;
        options.utf8 = true;
        options.program = app + "\\run.exe";
        options.commandLine = "run.exe" + arguments;
        options.workingDir = app;
        return options;
    }
    uidriver::RunResult Launch(const std::string& arguments) {
        DeleteFileA((java / "world.txt.record").c_str());
        return uidriver::Run(Options(arguments));
    }

    TempFolder base, java;
    std::string app, runtime;
};

// The ANSI path came back with "?" in it: the INI was never found, and the
// box blamed the main class.
TEST_F(OutsideTheCodePage, TheIniIsFoundAndMainGetsEveryArgumentWhole) {
    World("class com/example/App\nmain=return");
    Ini("app.jar");
    auto result = Launch(kCommandLineArguments);
    ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_TRUE(result.windows.empty()) << uidriver::Describe(result);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string record = Record();
    EXPECT_EQ(RecordValues(record, "arg"), kArguments) << record;
    EXPECT_EQ(RecordValue(record, "env.KP_JVM_HOME"), runtime) << record;
    // The tools' command line is text in the code page, as java's own
    // ANSI command line gives it: what the page cannot hold is '?'.
    EXPECT_EQ(RecordValues(record, "option").back(), "-Dsun.java.command=com.example.App ??????? ?? J\xF6rg") << record;
}

// The main class reaches FindClass in the VM's modified UTF-8, and the trace
// names the INI in UTF-8.
TEST_F(OutsideTheCodePage, AMainClassOutsideTheCodePageIsFoundAndTheTraceIsUtf8) {
    const std::string mainClass = u8"com.example.\u041F\u0440\u0438\u043B\u043E\u0436\u0435\u043D\u0438\u0435";
    World("class com/example/" + std::string(u8"\u041F\u0440\u0438\u043B\u043E\u0436\u0435\u043D\u0438\u0435") +
          "\nmain=return");
    ASSERT_TRUE(WriteUtf16File(app + "\\run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                                     "\r\nMain Class=" + mainClass +
                                                     "\r\n[Class Path]\r\nClass Path=app.jar\r\n"));
    uidriver::RunOptions options = Options("");
    options.environment = {"KINDLING_TRACE=" + (java / "trace.txt")};
    DeleteFileA((java / "world.txt.record").c_str());
    auto result = uidriver::Run(options);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::vector<std::string> classes = RecordValues(Record(), "findclass");
    std::string slashed = mainClass;
    for (char& c : slashed) c = c == '.' ? '/' : c;
    EXPECT_NE(std::find(classes.begin(), classes.end(), slashed), classes.end()) << Record();
    std::string trace = ReadFileBytes(java / "trace.txt");
    EXPECT_NE(trace.find("configuration: " + app + "\\run.ini"), std::string::npos) << trace;
}

// The VM reads its options in the code page: a jar whose folder it cannot
// name goes by a short path, which must name that very jar.
TEST_F(OutsideTheCodePage, AJarTheVmCannotNameReachesItByAShortPathThatExists) {
    World("class com/example/App\nmain=return");
    std::string jar = app + u8"\\\u0431\u0438\u0431\u043B\u0438\u043E\u0442\u0435\u043A\u0430.jar";
    WriteUtf16File(jar, "not really a jar");
    Ini(jar + ";plain.jar");
    auto result = Launch("");
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::vector<std::string> options = RecordValues(Record(), "option");
    ASSERT_EQ(options.size(), 2u) << Record();
    const std::string prefix = "-Djava.class.path=";
    ASSERT_EQ(options[0].compare(0, prefix.size(), prefix), 0) << options[0];
    std::string given = options[0].substr(prefix.size());
    ASSERT_EQ(given.substr(given.size() - 10), ";plain.jar") << given;
    std::string shortPath = given.substr(0, given.size() - 10);
    for (char c : shortPath) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << shortPath;
    // The same file: its long name is the jar's.
    wchar_t longName[1024];
    ASSERT_NE(GetLongPathNameA(shortPath.c_str(), nullptr, 0), 0u) << shortPath << " does not exist";
    GetLongPathNameW(Utf8ToWide(shortPath).c_str(), longName, 1024);
    EXPECT_EQ(std::wstring(longName), Utf8ToWide(jar)) << shortPath;
}

// A later start's arguments travel as UTF-8 and reach secondaryMain whole.
TEST_F(OutsideTheCodePage, ALaterStartHandsOverEveryArgumentWhole) {
    std::string started = "kt-unicode-started-" + std::to_string(GetCurrentProcessId());
    std::string release = "kt-unicode-release-" + std::to_string(GetCurrentProcessId());
    HANDLE startedEvent = CreateEventA(nullptr, TRUE, FALSE, started.c_str());
    HANDLE releaseEvent = CreateEventA(nullptr, TRUE, FALSE, release.c_str());
    World("class com/example/App\nmain=signal " + started + "|await " + release + "\nsecondaryMain=returnint 5");
    Ini("app.jar", "[Application]\r\nSingle Instance=yes\r\n");
    DeleteFileA((java / "world.txt.record").c_str());
    auto first = std::make_unique<uidriver::Background>(Options(""));
    ASSERT_EQ(WaitForSingleObject(startedEvent, 30000), WAIT_OBJECT_0) << uidriver::Describe(first->Result());
    uidriver::RunOptions later = Options(kCommandLineArguments);
    later.environment = {"KINDLING_FAKEJVM_SCRIPT=" + (java / "later.txt")};
    auto result = uidriver::Run(later);
    EXPECT_EQ(result.exitCode, 5u) << uidriver::Describe(result);
    SetEvent(releaseEvent);
    EXPECT_EQ(first->Result().exitCode, 0u) << uidriver::Describe(first->Result());
    std::string record = Record();
    std::vector<std::string> args = RecordValues(record, "arg");
    EXPECT_EQ(args, kArguments) << record;
    CloseHandle(startedEvent);
    CloseHandle(releaseEvent);
}

}  // namespace
