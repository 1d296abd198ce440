// The console executable: no window ever, every text on the standard error
// with the GUI's numbers and words, the application's streams on the
// console's (a pipe or a file here), and java's exit codes.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_support.h"

namespace {

// The -1 a failed launch exits with, as the unsigned 32-bit value Windows reports for it, so it
// compares directly with the result's exitCode.
constexpr unsigned long kExitMinusOne = 0xFFFFFFFFUL;

// tool.exe, the console executable renamed after its application, and a
// runtime whose jvm.dll is the double.
class ConsoleTool : public ::testing::Test {
protected:
    // Runs before each test. The runtime goes under java\jre, which leaves the java folder free
    // for the double's script and the record it writes. The console executable is copied in as
    // tool.exe, so the INI it looks for is tool.ini beside it.
    void SetUp() override {
        runtime = java.Path() + "\\jre";
        ASSERT_TRUE(InstallFakeJvm(runtime)) << FakeJvm();
        ASSERT_TRUE(CopyProgram(KindlingConsoleExe(), app / "tool.exe")) << KindlingConsoleExe();
    }
    // The trailing newline ends the last script line, so callers pass the script without one.
    void World(const std::string& script) { WriteFileBytes(java / "world.txt", script + "\n"); }
    // Written exactly as given, so a test can compare the file byte for byte afterwards to show
    // the tool wrote nothing back.
    void Ini(const std::string& text) { WriteFileBytes(app / "tool.ini", text); }
    // A complete INI with CRLF line ends. Text in more lands after Main Class, still inside the
    // runtime section unless it opens a section of its own. For example, Runtime("Virtual Machine
    // Parameters=-Xbogus\r\n") gives [Java Runtime Environment], JRE Path, Main Class, that key,
    // then [Class Path].
    std::string Runtime(const std::string& more = "") {
        return "[Java Runtime Environment]\r\nJRE Path=" + runtime + "\r\nMain Class=com.example.App\r\n" + more +
               "[Class Path]\r\nClass Path=lib\\app.jar\r\n";
    }
    // The arguments are appended straight after "tool.exe", so callers include the leading space,
    // as in " a". The working directory is java rather than app, so the tool's own folder differs
    // from the one it starts in. The script path reaches the double through the child's
    // environment, and output is captured as text.
    uidriver::RunOptions Options(const std::string& arguments = "") {
        uidriver::RunOptions options;
        options.program = app / "tool.exe";
        options.commandLine = "tool.exe" + arguments;
        options.workingDir = java.Path();
        options.environment = {"KINDLING_FAKEJVM_SCRIPT=" + (java / "world.txt")};
        options.captureOutput = true;
        return options;
    }

    TempFolder app, java;
    std::string runtime;
};

// The cases use runtime, which SetUp fills before the test body runs; each case lists the exact
// standard error text and exit code expected.
TEST_F(ConsoleTool, EveryFailureIsSaidOnTheStandardErrorWithItsExitCode) {
    struct Case {
        const char* name;
        std::string ini;
        std::string err;
        unsigned long exitCode;
    };
    // The "no runtime" case leaves out JRE Path and asks for version 99, so no runtime is taken;
    // the "VM refuses" case gets as far as creating the VM, which rejects the option.
    const Case cases[] = {
        {"no main class", "[Java Runtime Environment]\r\nJRE Path=" + runtime + "\r\n",
         "Main class was not specified in INI file.\n", kExitMinusOne},
        {"no class path", "[Java Runtime Environment]\r\nJRE Path=" + runtime + "\r\nMain Class=com.example.App\r\n",
         "Java Class Path was not specified in INI file.\n", kExitMinusOne},
        {"no runtime", "[Java Runtime Environment]\r\nMinimum Version=99\r\nMain Class=com.example.App\r\n",
         "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE (minimum version 99) "
         "from: https://adoptium.net/\n",
         kExitMinusOne},
        {"the VM refuses", Runtime("Virtual Machine Parameters=-Xbogus\r\n"),
         "JNI exception: failed to create the Java VM\nReason: unknown.\nUnrecognized option: -Xbogus\n",
         kExitMinusOne},
    };
    // A single script serves every case; only tool.ini changes between them.
    World("class com/example/App\nmain=return");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.ini);
        auto result = uidriver::Run(Options());
        ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << uidriver::Describe(result);
        // Even on failure the console tool opens no window.
        EXPECT_TRUE(result.windows.empty()) << uidriver::Describe(result);
        EXPECT_EQ(result.stderrText, c.err);
        // Nothing picked, nothing written back.
        EXPECT_EQ(ReadFileBytes(app / "tool.ini"), c.ini);
    }
}

// The runtimes found and passed over follow the missing-runtime text.
TEST_F(ConsoleTool, NoRuntimeNamesTheRuntimesFoundAndWhyNotTaken) {
    WriteFileBytes(java / "release", "JAVA_VERSION=\"17.0.2\"\r\n");
    Ini("[Java Runtime Environment]\r\nMinimum Version=17\r\nMain Class=com.example.App\r\n");
    uidriver::RunOptions options = Options();
    options.environment.push_back("JAVA_HOME=" + java.Path());
    auto result = uidriver::Run(options);
    EXPECT_EQ(result.exitCode, kExitMinusOne) << uidriver::Describe(result);
    EXPECT_EQ(result.stderrText,
              "The Java Runtime Environment (JRE) was not found. Please  download and install a JRE (minimum version 17) "
              "from: https://adoptium.net/\nJava runtimes found but not taken:\n- 17.0.2 in " + java.Path() +
                  "\\: Maximum Version is not set: write Maximum Version=any to accept newer runtimes\n");
}

// Ctrl+C is the VM's to handle: its console handler runs the application's
// shutdown hooks and ends the process with 130, as java ends; nothing of
// the launcher stands in its way.
TEST_F(ConsoleTool, CtrlCRunsTheShutdownHooksAndEndsAsJavaDoes) {
    // The event name carries this test process's id, so concurrent test runs do not share it. It
    // is manual-reset and starts unsignalled; the script's signal step sets it once main is
    // running, so Ctrl+C is sent only after the application has started.
    std::string started = "kindling_ctrlc_" + std::to_string(GetCurrentProcessId());
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, started.c_str());
    ASSERT_NE(event, nullptr);
    // Hook is registered as a shutdown hook. Main prints, signals, then sleeps 60 s, so it is
    // still running when Ctrl+C arrives.
    World("shutdownhook=com/example/Hook\nclass com/example/Hook\nrun ()V=out hook ran\n"
          "class com/example/App\nmain=out started|signal " + started + "|sleep 60000|return");
    // Output is not captured on a console of its own, so the application's output goes to out.txt,
    // where its order can be checked.
    Ini(Runtime("[Application]\r\nOutput File=" + app / "out.txt" + "\r\n"));
    // A console of its own, as a user's: the event goes to every process on it.
    uidriver::RunOptions options = Options();
    options.captureOutput = false;
    options.newConsole = true;
    // The tool runs in the background; its result is read only after the Ctrl+C has been sent.
    uidriver::Background tool(options);
    ASSERT_EQ(WaitForSingleObject(event, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << "main never ran";
    CloseHandle(event);
    // The record's create.pid is the id of the process that created the VM, which is the one the
    // sender targets.
    std::string pid = RecordValue(ReadFileBytes(java / "world.txt.record"), "create.pid");
    ASSERT_FALSE(pid.empty());
    // The sender is this same test executable, started again as a separate process in the ctrl-c
    // probe mode and given the tool's pid.
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    uidriver::RunOptions sender;
    sender.program = self;
    sender.commandLine = "kindling_wine_tests.exe";
    sender.environment = {"KINDLING_PROBE=ctrl-c", "KINDLING_PROBE_PID=" + pid};
    auto sent = uidriver::Run(sender);
    EXPECT_EQ(sent.exitCode, 0u) << "could not send Ctrl+C: " << uidriver::Describe(sent);
    const uidriver::RunResult& result = tool.Result();
    EXPECT_EQ(result.exitCode, 130u) << uidriver::Describe(result);
    // "started" before "hook ran" shows that main began and that the shutdown hook ran after the
    // interrupt.
    EXPECT_EQ(ReadFileBytes(app / "out.txt"), "started\r\nhook ran\r\n");
    std::string record = ReadFileBytes(java / "world.txt.record");
    EXPECT_EQ(RecordValue(record, "console"), "ctrl-c") << record;
}

TEST_F(ConsoleTool, TheApplicationsStreamsReachTheConsolesWhole) {
    World("class com/example/App\nmain=out to out|err to err|return");
    // The splash bitmap does not exist, and the console tool still opens no window.
    Ini(Runtime("[Display]\r\nSplash Screen=missing.bmp\r\n"));
    // The first run captures the streams through pipes.
    auto piped = uidriver::Run(Options(" a"));
    EXPECT_EQ(piped.exitCode, 0u) << uidriver::Describe(piped);
    EXPECT_TRUE(piped.windows.empty()) << "no splash: " << uidriver::Describe(piped);
    // Each line written by the application arrives ending in CRLF.
    EXPECT_EQ(piped.stdoutText, "to out\r\n");
    EXPECT_EQ(piped.stderrText, "to err\r\n");

    // The second run gives the tool files as its standard handles instead of pipes.
    uidriver::RunOptions toFiles = Options(" a");
    toFiles.captureOutput = false;
    toFiles.stdoutFile = java / "out.txt";
    toFiles.stderrFile = java / "err.txt";
    auto filed = uidriver::Run(toFiles);
    EXPECT_EQ(filed.exitCode, 0u) << uidriver::Describe(filed);
    EXPECT_EQ(ReadFileBytes(java / "out.txt"), "to out\r\n");
    EXPECT_EQ(ReadFileBytes(java / "err.txt"), "to err\r\n");
}

// Started from the user's folder, the tool names its own files from its folder.
TEST_F(ConsoleTool, TheExecutablesFolderNamesTheToolsOwnFiles) {
    World("class com/example/App\nmain=return");
    // %KP_EXE_DIR% expands to app, the executable's folder, not to java, where the tool was
    // started.
    Ini("[Java Runtime Environment]\r\nJRE Path=" + runtime +
        "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=%KP_EXE_DIR%\\lib\\app.jar\r\n");
    // Removing the old record ensures that the values read below come from this run only.
    DeleteFileA((java / "world.txt.record").c_str());
    auto result = uidriver::Run(Options(" input.txt"));
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result) << result.stderrText;
    std::string record = ReadFileBytes(java / "world.txt.record");
    // Exactly two options: the expanded class path, and the main class followed by the argument.
    EXPECT_EQ(RecordValues(record, "option"), (std::vector<std::string>{"-Djava.class.path=" + app / "lib\\app.jar",
                                                                         "-Dsun.java.command=com.example.App input.txt"}));
    EXPECT_EQ(RecordValue(record, "env.KP_EXE_PATH"), app / "tool.exe");
    // The process keeps the folder it was started from as its working directory.
    EXPECT_EQ(RecordValue(record, "create.cwd"), java.Path());
}

// An uncaught exception: the trace on the standard error, the report too
// with Failure Check (its default, Ignore, taken), and 1 as java ends.
TEST_F(ConsoleTool, AnUncaughtExceptionPrintsItsTraceAndEndsWithOne) {
    World("class com/example/App\nmain=throw java/lang/IllegalStateException boom");
    // Run once without Failure Check and once with it.
    for (bool failureCheck : {false, true}) {
        SCOPED_TRACE(failureCheck);
        Ini(Runtime() + (failureCheck ? "[Application]\r\nFailure Check=yes\r\n" : ""));
        auto result = uidriver::Run(Options());
        EXPECT_EQ(result.exitCode, 1u) << uidriver::Describe(result);
        EXPECT_TRUE(result.windows.empty()) << uidriver::Describe(result);
        EXPECT_NE(result.stderrText.find("java.lang.IllegalStateException: boom"), std::string::npos)
            << result.stderrText;
        // The "Java Exception" report appears only when Failure Check is set.
        EXPECT_EQ(result.stderrText.find("Java Exception\n") != std::string::npos, failureCheck) << result.stderrText;
    }
}

}  // namespace
