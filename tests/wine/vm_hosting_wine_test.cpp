// The real executable hosting the JVM double (tests/wine/fakejvm): options,
// arguments, streams, exit paths and the exception report, as a user meets them.
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_with_double.h"
#include "wine_support.h"

namespace {

// Returns the first window of the run that is a dialog and, when a caption is given, has exactly
// that caption; an empty caption accepts any dialog. The pointer points into result.windows, so it
// is valid only while that result lives, and nullptr means no such dialog was seen.
const uidriver::SeenWindow* FindDialog(const uidriver::RunResult& result, const std::string& caption = "") {
    for (const auto& window : result.windows) {
        if (window.IsDialog() && (caption.empty() || window.caption == caption)) return &window;
    }
    return nullptr;
}

// The launch as a user meets it, with the script and the INI written per test.
class VmHosting : public AppWithDouble {
protected:
    // Each test writes its own script into world.txt in the java folder before launching; the
    // trailing newline ends the last step line.
    void World(const std::string& script) { WriteFileBytes(java / "world.txt", script + "\n"); }
    // Reads the record written beside the script; Launch deletes it first, so what this returns
    // belongs to the latest start only, or is empty if that start never reached the VM.
    std::string Record() { return ReadFileBytes(java / "world.txt.record"); }

    // Builds run.ini from the fixture's runtime folder and always names com.example.App as the
    // main class; runtimeKeys land in the same section, and more is appended after everything
    // else, so extra sections such as [Application] go there.
    void Ini(const std::string& runtimeKeys, const std::string& more = "",
             const std::string& classPath = "lib\\app.jar") {
        // runtimeKeys is always followed by CR LF, so an empty value leaves a blank line, which
        // the launch must tolerate.
        std::string ini = "[Java Runtime Environment]\r\nJRE Path=" + runtime + "\r\nMain Class=com.example.App\r\n" +
                          runtimeKeys + "\r\n";
        // An empty classPath leaves out the whole [Class Path] section, which is how the
        // no-class-path case is built.
        if (!classPath.empty()) ini += "[Class Path]\r\nClass Path=" + classPath + "\r\n";
        WriteFileBytes(app / "run.ini", ini + more);
    }

    // The command line is "run.exe" plus arguments verbatim, so arguments must start with a space;
    // the working directory is the app folder and replies answer the dialogs in order.
    uidriver::RunResult Launch(const std::string& arguments = "", std::vector<uidriver::Action> replies = {}) {
        DeleteFileA((java / "world.txt.record").c_str());
        return RunProgram(app / "run.exe", "run.exe" + arguments, app.Path(), std::move(replies));
    }

};

TEST_F(VmHosting, TypicalLaunchRunsMainWithTheArgumentsOnItsOwnThread) {
    World("class com/example/App\nmain=out started|return");
    Ini("");
    auto result = Launch(" doc.txt");
    ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(FindDialog(result), nullptr) << uidriver::Describe(result);
    std::string record = Record();
    // The class path comes first, and sun.java.command, always last, joins the main class and the
    // arguments with spaces.
    EXPECT_EQ(RecordValues(record, "option"),
              (std::vector<std::string>{"-Djava.class.path=lib\\app.jar", "-Dsun.java.command=com.example.App doc.txt"}));
    EXPECT_EQ(RecordValues(record, "arg"), std::vector<std::string>{"doc.txt"});
    // The VM is asked for JNI version 1.2, whose constant has this value.
    EXPECT_EQ(RecordValue(record, "create.version"), "0x00010002") << record;
    // "0" shows that the VM was not created on the process's primary thread, which the test name
    // requires.
    EXPECT_EQ(RecordValue(record, "create.primaryThread"), "0");
    EXPECT_EQ(RecordValue(record, "env.KP_JVM_PATH"), runtime + "\\bin\\client\\jvm.dll");
    EXPECT_EQ(RecordValue(record, "env.KP_JVM_HOME"), runtime);
    auto classes = RecordValues(record, "findclass");
    EXPECT_NE(std::find(classes.begin(), classes.end(), "com/example/App"), classes.end()) << record;
    // Comparing with "(none)" treats that value as a missing key: both the detach and the destroy
    // step must have been recorded.
    EXPECT_NE(RecordValue(record, "detach"), "(none)") << record;
    EXPECT_NE(RecordValue(record, "destroy"), "(none)") << record;
}

TEST_F(VmHosting, EveryExitPathWithItsBoxAndCode) {
    // One row per way the launch can end: the script, extra runtime keys, the class path, the
    // exact box text (nullptr for no box) and the exit code.
    struct Case { const char* name; std::string world; std::string keys; std::string classPath; const char* box;
                  unsigned long exitCode; };
    // This local shadows the fixture's app folder inside this test; Ini and Launch still use the
    // member folder.
    const std::string app = "class com/example/App\nmain=return";
    const Case cases[] = {
        {"main returns", app, "", "lib\\app.jar", nullptr, 0},
        {"System.exit(7)", "class com/example/App\nmain=exit 7", "", "lib\\app.jar", nullptr, 7},
        // A failed run, as java reports it.
        {"main throws, Failure Check off", "class com/example/App\nmain=throw java/lang/IllegalStateException boom",
         "", "lib\\app.jar", nullptr, 1},
        {"class missing", "", "", "lib\\app.jar", "Could not find the main class com/example/App.\n", kExitMinusOne},
        {"no main method", "class com/example/App", "", "lib\\app.jar", nullptr, kExitMinusOne},
        {"no class path", app, "", "", "Java Class Path was not specified in INI file.", kExitMinusOne},
        {"unknown VM option", app, "Virtual Machine Parameters=-Xbogus", "lib\\app.jar",
         "JNI exception: failed to create the Java VM\nReason: unknown.\nUnrecognized option: -Xbogus\n", kExitMinusOne},
    };
    // Every case rewrites both the script and the INI and deletes the old record, so no case sees
    // what the previous one left; SCOPED_TRACE tags failures with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World(c.world);
        Ini(c.keys, "", c.classPath);
        auto result = Launch();
        ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << uidriver::Describe(result);
        const auto* box = FindDialog(result);
        // The box text must match exactly, trailing newline included; cases without text require
        // that no dialog appeared at all.
        if (c.box) {
            ASSERT_NE(box, nullptr) << uidriver::Describe(result);
            EXPECT_EQ(box->MessageText(), c.box);
        } else {
            EXPECT_EQ(box, nullptr) << uidriver::Describe(result);
        }
    }
}

// Each creation result is turned into its reason text; the unknown code -7 gets an empty reason,
// so its box reads "Reason: ." followed by a newline.
TEST_F(VmHosting, CreationFailuresShowTheirReason) {
    struct Case { int result; const char* reason; };
    const Case cases[] = {{-1, "unknown"}, {-2, "thread detached from VM"}, {-3, "JNI version error"},
                          {-4, "not enought memory"}, {-5, "VM already created"}, {-6, "invalid arguments"}, {-7, ""}};
    // Written once, since only the script changes from case to case.
    Ini("");
    for (const Case& c : cases) {
        // The create= line sets the result that VM creation returns; the rest of the script would
        // run main if creation succeeded.
        World("create=" + std::to_string(c.result) + "\nclass com/example/App\nmain=return");
        auto result = Launch();
        const auto* box = FindDialog(result);
        ASSERT_NE(box, nullptr) << c.result << uidriver::Describe(result);
        EXPECT_EQ(box->MessageText(),
                  std::string("JNI exception: failed to create the Java VM\nReason: ") + c.reason + ".\n");
        EXPECT_EQ(result.exitCode, kExitMinusOne);
    }
}

// A real jvm.dll needs DLLs of its runtime's bin folder, which loading it by
// its full path alone would not find.
TEST_F(VmHosting, LibraryFindsItsDependenciesInTheRuntimesBinFolder) {
    // The dependency build is looked up in a fakejvm-dep folder beside this test executable.
    std::string exe = ThisExe();
    std::string built = exe.substr(0, exe.rfind('\\')) + "\\fakejvm-dep\\";
    // jvm.dll goes into bin\client but the DLL it needs goes into bin, so the start succeeds only
    // if that bin folder is searched when the library is loaded.
    ASSERT_TRUE(CopyProgram(built + "jvm.dll", runtime + "\\bin\\client\\jvm.dll"));
    ASSERT_TRUE(CopyProgram(built + "rtdep.dll", runtime + "\\bin\\rtdep.dll"));
    World("class com/example/App\nmain=return");
    Ini("");
    auto result = Launch();
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(FindDialog(result), nullptr) << uidriver::Describe(result);
}

// A system DLL copied in as jvm.dll loads fine but lacks the VM entry points.
TEST_F(VmHosting, LibraryWithoutTheEntryPointsShowsBox202With212) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_TRUE(CopyProgram(std::string(system) + "\\version.dll", runtime + "\\bin\\client\\jvm.dll"));
    World("");
    Ini("");
    auto result = Launch();
    const auto* box = FindDialog(result);
    ASSERT_NE(box, nullptr) << uidriver::Describe(result);
    // rfind at position 0 is a starts-with test; the errno value after the prefix is not checked.
    EXPECT_EQ(box->MessageText().rfind("Windows exception: cannot find CreateJavaVM JNI (errno = ", 0), 0u)
        << box->MessageText();
    EXPECT_EQ(result.exitCode, kExitMinusOne);
}

// The expected -Xmx value is derived the way 25p is read: a quarter of physical memory in KiB, for
// example 8 GiB = 8,388,608 KiB, giving -Xmx2097152K.
TEST_F(VmHosting, FullConfigurationGivesTheOptionsInOrder) {
    MEMORYSTATUS memory = {};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    unsigned totalKb = static_cast<unsigned>(memory.dwTotalPhys >> 10);
    unsigned heapKb = static_cast<unsigned>(0.25 * totalKb);
    // The value contains a space, and -Ddir=%KINDLING_TEST_DIR% is written unquoted, yet the
    // expected list has it as one option, so parameters are split before variables are expanded.
    SetEnvironmentVariableA("KINDLING_TEST_DIR", "C:\\from env");
    World("class com/example/App\nmain=return");
    Ini("Library Path=native\r\nSystem Path=C:\\tools\r\n"
        "Virtual Machine Parameters=-Xmx25p -Xss4m \"-Dtitle=My App\" -Ddir=%KINDLING_TEST_DIR% -p mods "
        "--add-modules java.sql",
        "", "%KINDLING_TEST_DIR%\\app.jar");
    // The Path read here is what the launched process inherits, so both the expected library path
    // and env.Path are built from it.
    char path[32768];
    GetEnvironmentVariableA("Path", path, sizeof path);
    auto result = Launch();
    // Cleared at once so that later tests in this process do not inherit it.
    SetEnvironmentVariableA("KINDLING_TEST_DIR", nullptr);
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string record = Record();
    // The order under test: library path (its own entry, the executable's folder with a trailing
    // backslash, ".", Path, the runtime's lib), class path, the parameters in the order written,
    // with -p and --add-modules rewritten into the "=" form and the quotes removed, then
    // sun.java.command.
    std::vector<std::string> expected = {
        "-Djava.library.path=native;" + app.Path() + "\\;.;" + path + ";" + runtime + "\\lib",
        "-Djava.class.path=C:\\from env\\app.jar",
        "-Xmx" + std::to_string(heapKb) + "K",
        "-Xss4m",
        "-Dtitle=My App",
        "-Ddir=C:\\from env",
        "--module-path=mods",
        "--add-modules=java.sql",
        "-Dsun.java.command=com.example.App",
    };
    EXPECT_EQ(RecordValues(record, "option"), expected);
    // System Path is appended to the inherited Path with a semicolon.
    EXPECT_EQ(RecordValue(record, "env.Path"), std::string(path) + ";C:\\tools");
    // The main thread's stack holds what -Xss asks for (the executable's default is 2 MiB).
    EXPECT_GE(std::stoul(RecordValue(record, "create.stack")), 4194304ul) << record;
}

// The INIs of a modular application reach the VM with java's options for
// the same start; its main class is the one named, or its descriptor's.
TEST_F(VmHosting, AModularApplicationGetsTheOptionsJavaGives) {
    // Each case gives the runtime keys, the body of [Class Path] and the exact option list
    // expected.
    struct Case {
        const char* name;
        std::string runtimeKeys;
        std::string classPathSection;
        std::vector<std::string> options;
    };
    const std::string mainModule = "-Djdk.module.main=com.acme.app";
    const std::string named = "-Dsun.java.command=com.acme.app/com.acme.Main x";
    const std::string alone = "-Dsun.java.command=com.acme.app x";
    // KP_EXE_DIR expands to the app folder, so the second case expects an absolute module path.
    const Case cases[] = {
        {"Main Class=module/class", "Main Class=com.acme.app/com.acme.Main\r\n", "Module Path=mods\r\n",
         {"--module-path=mods", mainModule, named}},
        {"Main Module alone", "Main Module=com.acme.app\r\n", "Module Path=%KP_EXE_DIR%\\mods\r\n",
         {"--module-path=" + app / "mods", mainModule, alone}},
        {"java's spaced forms", "Main Module=com.acme.app\r\nVirtual Machine Parameters=-p mods --add-modules java.sql\r\n",
         "", {"--module-path=mods", "--add-modules=java.sql", mainModule, alone}},
        {"a class path too", "Main Class=com.acme.app/com.acme.Main\r\n", "Class Path=lib\\app.jar\r\nModule Path=mods\r\n",
         {"-Djava.class.path=lib\\app.jar", "--module-path=mods", mainModule, named}},
    };
    // The script declares module com.acme.app with com.acme.Main as its main class, which is what
    // a lone Main Module resolves to.
    World("module=com.acme.app com.acme.Main\nclass com/acme/Main\nmain=out started|return");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike Ini, this writes no Main Class line of its own; only the case's keys decide the
        // main class or module.
        WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime + "\r\n" + c.runtimeKeys +
                                            "[Class Path]\r\n" + c.classPathSection);
        auto result = Launch(" x");
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        EXPECT_EQ(FindDialog(result), nullptr) << uidriver::Describe(result);
        std::string record = Record();
        EXPECT_EQ(RecordValues(record, "option"), c.options) << record;
        // In every case the main class reaches the VM as a system property set after creation, not
        // as an option.
        EXPECT_EQ(RecordValues(record, "setproperty"), std::vector<std::string>{"jdk.module.main.class=com.acme.Main"});
        EXPECT_EQ(RecordValues(record, "arg"), std::vector<std::string>{"x"});
    }
}

// The module line here names no main class, so a lone Main Module has nothing to run.
TEST_F(VmHosting, AMainModuleThatNamesNoMainClassIsReportedInWords) {
    World("module=com.acme.app\nclass com/acme/Main\nmain=return");
    WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                        "\r\nMain Module=com.acme.app\r\n[Class Path]\r\nModule Path=mods\r\n");
    auto result = Launch();
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFu) << uidriver::Describe(result);
    // Exactly one window: the explanation box, with no second report after it.
    ASSERT_EQ(result.windows.size(), 1u) << uidriver::Describe(result);
    EXPECT_EQ(result.windows[0].MessageText(),
              "Module com.acme.app does not name its main class (it has no ModuleMainClass attribute): write Main "
              "Class=com.acme.app/<main class> in the INI file.\n");
    // No arguments recorded, so main was never called.
    EXPECT_TRUE(RecordValues(Record(), "arg").empty());
}

TEST_F(VmHosting, ProcessLivesOnUntilTheApplicationsThreadsHaveEnded) {
    // The script starts a thread with 1500 before returning from main; the elapsed check below
    // expects the whole launch to take at least that many milliseconds.
    World("class com/example/App\nmain=thread 1500|return");
    Ini("");
    DWORD start = GetTickCount();
    auto result = Launch();
    // Unsigned subtraction keeps the elapsed time right even if the tick count wraps during the
    // run.
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_GE(elapsed, 1500u);
    std::string record = Record();
    // The order in the record proves that the thread ended before the VM was destroyed.
    size_t threadEnd = record.find("worldthread.end=");
    size_t destroyed = record.find("destroy=0");
    ASSERT_NE(threadEnd, std::string::npos) << record;
    ASSERT_NE(destroyed, std::string::npos) << record;
    EXPECT_LT(threadEnd, destroyed) << record;
}

TEST_F(VmHosting, AVmLogFileGetsTheVmsLines) {
    World("class com/example/App\nmain=return");
    // Opened in text mode by the VM, as HotSpot opens its logs: lines end in CR LF.
    Ini("Virtual Machine Parameters=-Xlog:gc:file=\"" + app / "gc.log" + "\"");
    auto result = Launch();
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(ReadFileBytes(app / "gc.log"), "[0.001s][info][gc] Using the double\r\n");
}

TEST_F(VmHosting, StreamsGoToTheirFilesEmptiedAtEachStart) {
    World("class com/example/App\nmain=out to out|err to err|return");
    // err.txt is filled beforehand so that the check below shows the file is truncated at start,
    // not appended to.
    WriteFileBytes(app / "err.txt", "left from the last start\r\n");
    // Output File is relative and Error File absolute; both are resolved with Override
    // WorkingDir=Yes.
    Ini("", "[Application]\r\nOutput File=logs\\out.txt\r\nError File=" + app / "err.txt" +
                "\r\nOverride WorkingDir=Yes\r\n");
    CreateDirectoryA((app / "logs").c_str(), nullptr);
    // The process starts in the java folder, yet logs\out.txt must appear under the app folder.
    auto result = RunProgram(app / "run.exe", "run.exe", java.Path());  // relative to the executable's folder
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(ReadFileBytes(app / "logs\\out.txt"), "to out\r\n");
    EXPECT_EQ(ReadFileBytes(app / "err.txt"), "to err\r\n");
}

// A command-line tool is started from the user's folder: every path of its
// INI hangs off the executable's folder, none off the working directory.
TEST_F(VmHosting, TheExecutablesFolderAsAVariableMakesTheIniWorkFromAnyFolder) {
    // A runtime inside the app folder, reached through %KP_EXE_DIR% like every other path in this
    // INI.
    std::string local = app / "runtime";
    ASSERT_TRUE(InstallFakeJvm(local));
    World("class com/example/App\nmain=out to out|return");
    WriteFileBytes(app / "run.ini",
                   "[Java Runtime Environment]\r\nJRE Path=%KP_EXE_DIR%\\runtime\r\nMain Class=com.example.App\r\n"
                   "Library Path=%KP_EXE_DIR%\\native\r\nVirtual Machine Parameters=-Dapp.home=%KP_EXE_DIR%\r\n"
                   "[Class Path]\r\nClass Path=%KP_EXE_DIR%\\lib\\app.jar\r\n"
                   "[Application]\r\nOutput File=%KP_EXE_DIR%\\out.txt\r\n");
    DeleteFileA((java / "world.txt.record").c_str());
    // Started from the java folder with a relative argument, as a command-line tool would be.
    auto result = RunProgram(app / "run.exe", "run.exe input.txt", java.Path());
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string record = Record();
    std::vector<std::string> options = RecordValues(record, "option");
    // Four options: library path, class path, app.home, sun.java.command.
    ASSERT_EQ(options.size(), 4u) << record;
    // A prefix test, since the library path goes on with the folders the launch appends.
    EXPECT_EQ(options[0].rfind("-Djava.library.path=" + app / "native;", 0), 0u) << options[0];
    EXPECT_EQ(options[1], "-Djava.class.path=" + app / "lib\\app.jar");
    EXPECT_EQ(options[2], "-Dapp.home=" + app.Path());
    // The argument as given: relative to the user's folder, not expanded.
    EXPECT_EQ(options[3], "-Dsun.java.command=com.example.App input.txt");
    EXPECT_EQ(RecordValue(record, "env.KP_JVM_HOME"), local);
    EXPECT_EQ(RecordValue(record, "env.KP_EXE_DIR"), app.Path());
    EXPECT_EQ(RecordValue(record, "env.KP_EXE_PATH"), app / "run.exe");
    EXPECT_EQ(ReadFileBytes(app / "out.txt"), "to out\r\n");
    // The working directory stays the user's: the argument names a file there.
    EXPECT_EQ(RecordValue(record, "create.cwd"), java.Path()) << record;
}

TEST_F(VmHosting, AMissingFolderLeavesThatStreamAndStillRedirectsTheOther) {
    World("class com/example/App\nmain=out to out|err to err|return");
    // Output File sits in a folder that does not exist; Error File is valid.
    Ini("", "[Application]\r\nOutput File=" + app / "missing\\out.txt" + "\r\nError File=" + app / "err.txt" + "\r\n");
    auto result = Launch();
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string errors = ReadFileBytes(app / "err.txt");
    EXPECT_NE(errors.find("to err"), std::string::npos) << errors;
    // The missing folder is not created and no output file appears.
    EXPECT_EQ(GetFileAttributesA((app / "missing\\out.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // A describe entry is recorded for this run, so the failed redirection is still reported.
    EXPECT_NE(RecordValue(Record(), "describe"), "(none)");
}

TEST_F(VmHosting, UncaughtExceptionReportEndsAsTheUserChooses) {
    // Each case answers the exception dialog one way; only IDOK (Ignore) gives exit code 1, and
    // Stop, Escape and closing the box end with kExitMinusOne.
    struct Case { const char* name; uidriver::Action reply; unsigned long exitCode; };
    uidriver::Action ignore{uidriver::Reply::PressButton, IDOK};
    uidriver::Action stop{uidriver::Reply::PressButton, IDCANCEL};
    uidriver::Action escape{uidriver::Reply::Escape, 0};
    uidriver::Action close{uidriver::Reply::CloseBox, 0};
    const Case cases[] = {{"Ignore", ignore, 1}, {"Stop", stop, kExitMinusOne}, {"Escape", escape, kExitMinusOne},
                          {"close box", close, kExitMinusOne}};
    World("class com/example/App\nmain=throw java/lang/IllegalStateException boom \xc3\xa9\xe4\xb8\xad");
    // Failure Check=yes is what shows this dialog; with it off, the same throw exits with 1 and
    // shows no box.
    Ini("", "[Application]\r\nFailure Check=yes\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Launch("", {c.reply});
        ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << uidriver::Describe(result);
        const auto* dialog = FindDialog(result, "Java Exception");
        ASSERT_NE(dialog, nullptr) << uidriver::Describe(result);
        // Control 208 holds the stack trace; 209, 210 and 212 are the group box, the caption line
        // and the warning, as the resize test measures them.
        const auto* trace = dialog->FindControl(208);
        ASSERT_NE(trace, nullptr);
        // The characters themselves, not their modified UTF-8 bytes.
        EXPECT_EQ(trace->textUtf8.rfind("java.lang.IllegalStateException: boom \xc3\xa9\xe4\xb8\xad", 0), 0u)
            << trace->textUtf8;
        // The trace control must not have ES_AUTOHSCROLL.
        EXPECT_FALSE(trace->style & ES_AUTOHSCROLL);
        EXPECT_EQ(dialog->ButtonTexts(), (std::vector<std::string>{"Ignore", "Stop"}));
        EXPECT_EQ(dialog->FindControl(210)->text, "The java process has thrown the following uncaught exception:");
    }
}

TEST_F(VmHosting, ExceptionDialogKeepsItsLayoutWhenResizedAndNeverShrinks) {
    World("class com/example/App\nmain=throw java/lang/IllegalStateException boom");
    Ini("", "[Application]\r\nFailure Check=Yes\r\n");
    // Screen rectangles of the dialog and four of its controls, taken at the opening size, after
    // growing and after shrinking.
    struct Seen { RECT dialog, group, trace, ignore, warning; };
    Seen before{}, grown{}, shrunk{};
    auto measure = [](HWND dialog, Seen& seen) {
        GetWindowRect(dialog, &seen.dialog);
        GetWindowRect(GetDlgItem(dialog, 209), &seen.group);
        GetWindowRect(GetDlgItem(dialog, 208), &seen.trace);
        GetWindowRect(GetDlgItem(dialog, IDOK), &seen.ignore);
        GetWindowRect(GetDlgItem(dialog, 212), &seen.warning);
    };
    uidriver::RunOptions options;
    options.program = app / "run.exe";
    options.commandLine = "run.exe";
    options.workingDir = app.Path();
    // Called for each window the run shows; any window other than the exception dialog is simply
    // answered with IDOK.
    options.onWindow = [&](HWND window, const uidriver::SeenWindow& seen, size_t) {
        uidriver::Action ignore{uidriver::Reply::PressButton, IDOK};
        if (seen.caption != "Java Exception") return ignore;
        measure(window, before);
        // Outer size from GetWindowRect, so the changes below are made to the whole window frame.
        int width = before.dialog.right - before.dialog.left, height = before.dialog.bottom - before.dialog.top;
        // SetWindowPos on another process's window waits until its thread has
        // handled the change; the WM_NULL round trip then finds the layout done.
        DWORD_PTR ignored;
        SetWindowPos(window, nullptr, 0, 0, width + 100, height + 60, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        measure(window, grown);
        // Asks for a size below the opening size, which the dialog must refuse.
        SetWindowPos(window, nullptr, 0, 0, width - 80, height - 50, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        measure(window, shrunk);
        // Pressing Ignore ends the run with exit code 1, which the assertion below checks.
        return ignore;
    };
    DeleteFileA((java / "world.txt.record").c_str());
    auto result = uidriver::Run(options);
    ASSERT_EQ(result.exitCode, 1u) << uidriver::Describe(result);
    // A zero-width rectangle here means the callback never saw the "Java Exception" dialog.
    ASSERT_GT(before.dialog.right, before.dialog.left) << "the dialog was never measured";
    auto width = [](const RECT& r) { return r.right - r.left; };
    auto height = [](const RECT& r) { return r.bottom - r.top; };
    // The group box and the trace take the whole growth: 100 wider and 60 taller, the amounts
    // added above.
    EXPECT_EQ(width(grown.group) - width(before.group), 100);
    EXPECT_EQ(height(grown.group) - height(before.group), 60);
    EXPECT_EQ(width(grown.trace) - width(before.trace), 100);
    EXPECT_EQ(height(grown.trace) - height(before.trace), 60);
    // Buttons keep their distance to the bottom-right corner, the warning to the bottom.
    EXPECT_EQ(grown.ignore.right - grown.dialog.right, before.ignore.right - before.dialog.right);
    EXPECT_EQ(grown.ignore.bottom - grown.dialog.bottom, before.ignore.bottom - before.dialog.bottom);
    EXPECT_EQ(grown.warning.bottom - grown.dialog.bottom, before.warning.bottom - before.dialog.bottom);
    // The buttons move with the corner but keep their height.
    EXPECT_EQ(height(grown.ignore), height(before.ignore));
    // Never smaller than it opened.
    EXPECT_EQ(width(shrunk.dialog), width(before.dialog));
    EXPECT_EQ(height(shrunk.dialog), height(before.dialog));
}

TEST_F(VmHosting, NonAsciiArgumentArrivesAsItsCharacters) {
    // The argument byte below is only meaningful in code page 1252, so other code pages skip the
    // test.
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, has " << GetACP();
    World("class com/example/App\nmain=return");
    Ini("");
    auto result = Launch(" caf\xe9");
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    // The single code-page byte arrives in the record as its two-byte UTF-8 form.
    EXPECT_EQ(RecordValues(Record(), "arg"), std::vector<std::string>{"caf\xc3\xa9"});
}

// Inputs of real configurations that the system's own expansion cut (at
// 32 K characters) or crashed on.
TEST_F(VmHosting, LongClassPathAndOptionsReachTheVmWhole) {
    // An environment value holds at most 32,767 characters; used twice it makes more.
    std::string jars;
    // Adds jar names until the text reaches 30,000 characters, which stays under the 32,767 a
    // variable can hold.
    for (int i = 0; jars.size() < 30000; ++i) jars += "lib\\module-" + std::to_string(i) + ".jar;";
    ASSERT_TRUE(SetEnvironmentVariableA("KINDLING_JARS", jars.c_str()));
    // 12,000 characters plus two copies of the variable, each at least 30,000, plus ";x.jar"
    // expand to more than 72,000 characters.
    std::string classPath = std::string(12000, 'c') + ";%KINDLING_JARS%%KINDLING_JARS%;x.jar";  // 72 KiB expanded
    // "-Dsixtyfive=" is 12 characters, so the whole option is exactly 65,535 characters long.
    std::string option65535 = "-Dsixtyfive=" + std::string(65535 - 12, 'v');
    std::string option100000 = "-Dlong=%KINDLING_JARS%" + std::string(60000, 'w');
    std::string parameters = option65535 + " " + option100000;
    // 5,000 short options, so there are 5,004 in all: class path, the two long options, these,
    // then sun.java.command.
    for (int i = 0; i < 5000; ++i) parameters += " -Dp" + std::to_string(i) + "=" + std::to_string(i);
    World("class com/example/App\nmain=return");
    Ini("Virtual Machine Parameters=" + parameters, "", classPath);
    auto result = Launch();
    // Cleared straight after the launch so no later test sees the variable.
    SetEnvironmentVariableA("KINDLING_JARS", nullptr);
    ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    auto options = RecordValues(Record(), "option");
    ASSERT_EQ(options.size(), 5004u);
    // Compared as truth values: a failure must not print 100 KiB of text.
    EXPECT_TRUE(options[0] == "-Djava.class.path=" + std::string(12000, 'c') + ";" + jars + jars + ";x.jar")
        << options[0].size();
    EXPECT_TRUE(options[1] == option65535) << options[1].size();
    EXPECT_TRUE(options[2] == "-Dlong=" + jars + std::string(60000, 'w')) << options[2].size();
    // Index 5002 is the last short option: [3] holds -Dp0, so -Dp4999 lands at 3 + 4999.
    EXPECT_EQ(options[5002], "-Dp4999=4999");
}

// An option that expands past what one string can hold (2 GiB, less on
// i686) is refused as the VM refuses what it has no memory for: never cut,
// never a crash, and the VM is not created with the rest.
TEST_F(VmHosting, OptionTooLargeToExpandIsRefusedWithABox) {
    // 67,200 references to 32,000 characters give 2,150,400,000, more than 2,147,483,647, the
    // largest int.
    ASSERT_TRUE(SetEnvironmentVariableA("KBB", std::string(32000, 'b').c_str()));
    // An odd length: Wine's profile reader takes an even-period text for UTF-16.
    std::string huge = "-Dhuge=";
    // Each "%KBB%" adds 5 characters, so the option text is 7 + 336,000 = 336,007 characters long,
    // an odd length.
    for (int i = 0; i < 67200; ++i) huge += "%KBB%";  // 2,150,400,000 characters expanded
    World("class com/example/App\nmain=return");
    Ini("Virtual Machine Parameters=-Dsmall=1 " + huge);
    auto result = Launch();
    SetEnvironmentVariableA("KBB", nullptr);
    ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
    const auto* box = FindDialog(result);
    ASSERT_NE(box, nullptr) << uidriver::Describe(result);
    EXPECT_EQ(box->MessageText(), "JNI exception: failed to create the Java VM\nReason: not enought memory.\n");
    EXPECT_EQ(result.exitCode, kExitMinusOne);
    // No option was recorded at all: the small option before the huge one does not reach the VM
    // either.
    EXPECT_TRUE(RecordValues(Record(), "option").empty()) << Record().substr(0, 2000);
}

// The Java main thread's stack is reserved, not committed: a large -Xss
// keeps the VM on its own thread wherever the address space can hold it.
TEST_F(VmHosting, LargeStackSizesAreReservedOnTheJavaThread) {
    // On a 32-bit build the limit is 2,147,418,112 bytes; the listed sizes are all above it,
    // -Xss2147418113 by a single byte.
    if (sizeof(void*) == 4) {
        // Reserved, 512 MiB fit beside the process; committed they did not.
        World("class com/example/App\nmain=return");
        Ini("Virtual Machine Parameters=-Xss512m");
        auto fits = Launch();
        ASSERT_EQ(fits.exitCode, 0u) << uidriver::Describe(fits);
        EXPECT_EQ(RecordValue(Record(), "create.primaryThread"), "0");
        // No 32-bit address space holds these. 4g and up ended with 0 while
        // nothing ran, and 4294901760 hung in the system's thread creation.
        for (const char* option : {"-Xss3g", "-Xss2147418113", "-Xss4294901760", "-Xss4g", "-Xss99999999999G"}) {
            SCOPED_TRACE(option);
            World("class com/example/App\nmain=return");
            Ini(std::string("Virtual Machine Parameters=") + option);
            auto result = Launch();
            ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
            const auto* box = FindDialog(result);
            ASSERT_NE(box, nullptr) << uidriver::Describe(result);
            EXPECT_EQ(box->MessageText(), std::string("The Java main thread's stack (") + option +
                                              ") is larger than a 32-bit process can reserve: at most "
                                              "2147418112 bytes.\n");
            EXPECT_EQ(result.exitCode, kExitMinusOne);
            EXPECT_EQ(Record().find("create.stack"), std::string::npos) << Record();
        }
        // The 64-bit cases below do not run in a 32-bit build.
        return;
    }
    struct Case { const char* option; unsigned long long atLeast; };
    const Case cases[] = {
        {"-Xss3g", 3ull << 30},
        // Saturated, never wrapped to 0 (which meant the VM's default of 1 MiB).
        {"-Xss4g", 0xFFFF0000ull},
        {"-Xss99999999999G", 0xFFFF0000ull},
    };
    for (const Case& c : cases) {
        World("class com/example/App\nmain=return");
        Ini(std::string("Virtual Machine Parameters=") + c.option);
        auto result = Launch();
        ASSERT_EQ(result.exitCode, 0u) << c.option << uidriver::Describe(result);
        std::string record = Record();
        EXPECT_EQ(RecordValue(record, "create.primaryThread"), "0") << c.option;
        // The stack is at least what was asked for; 3g means 3 << 30 = 3,221,225,472 bytes.
        EXPECT_GE(std::stoull(RecordValue(record, "create.stack")), c.atLeast) << c.option << record;
    }
}

TEST_F(VmHosting, StreamFilesNamedTwiceShareOneStreamAndTheLaunchersOwnAreRefused) {
    World("class com/example/App\nmain=out to-out|err to-err|return");
    // The two names differ only in case, so they name the same file and both streams must go to
    // it, output first.
    Ini("", "[Application]\r\nOutput File=" + app / "both.txt" + "\r\nError File=" + app / "BOTH.TXT" + "\r\n");
    auto result = Launch();
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(ReadFileBytes(app / "both.txt"), "to-out\r\nto-err\r\n");

    // Naming run.ini as Output File must be refused, so the INI is not truncated.
    const std::string keys = "[Application]\r\nOutput File=" + app / "RUN.INI" + "\r\nError File=" + app / "err.txt";
    Ini("", keys + "\r\n");
    std::string configuration = ReadFileBytes(app / "run.ini");
    result = Launch();
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    EXPECT_EQ(ReadFileBytes(app / "run.ini"), configuration);
    std::string record = Record();
    // The refusal is reported through describe while the run still exits 0.
    EXPECT_NE(record.find("describe=java.io.IOException: Output File names the launcher's own file and is not used: "),
              std::string::npos) << record;
    // The other stream is still redirected.
    EXPECT_EQ(ReadFileBytes(app / "err.txt"), "to-err\r\n");
}

// Other names of one file: the path text differed, so the INI was emptied
// by the stream and two streams on one file wrote over each other.
TEST_F(VmHosting, StreamFilesAreToldApartByTheFileNotTheName) {
    const std::string ini = app / "run.ini";
    Ini("");
    char shortName[MAX_PATH] = "";
    // The short name of run.ini, one of three other spellings of the same file.
    ASSERT_NE(GetShortPathNameA(ini.c_str(), shortName, MAX_PATH), 0u);
    char prefix[MAX_PATH] = "";
    ASSERT_NE(GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH), 0u) << "the unix side of drive C:";
    // The same file through drive Z:, which maps the Unix root: the prefix's drive_c folder plus
    // the path after "C:\".
    std::string unixSide = std::string("Z:") + prefix + "/drive_c/" + ini.substr(3);
    std::replace(unixSide.begin(), unixSide.end(), '/', '\\');
    const std::string names[] = {"\\\\?\\" + ini, shortName, unixSide};
    World("class com/example/App\nmain=out to-out|err to-err|return");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Ini("", "[Application]\r\nOutput File=" + name + "\r\nError File=" + app / "err.txt" + "\r\n");
        std::string configuration = ReadFileBytes(ini);
        // Deleted so that each spelling starts with no error file.
        DeleteFileA((app / "err.txt").c_str());
        auto result = Launch();
        ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        EXPECT_EQ(ReadFileBytes(ini), configuration);
        EXPECT_NE(Record().find("Output File names the launcher's own file and is not used"), std::string::npos);
    }
    for (const std::string& errorName : {"\\\\?\\" + app / "both.txt", std::string("Z:") + prefix + "/drive_c/" +
                                                                             (app / "both.txt").substr(3)}) {
        std::string name = errorName;
        // Turns the slashes of the Unix part into backslashes; the first two characters are
        // skipped.
        std::replace(name.begin() + 2, name.end(), '/', '\\');
        SCOPED_TRACE(name);
        // Emptied before each run, so its content shows only this run's two lines, in order.
        WriteFileBytes(app / "both.txt", "");
        Ini("", "[Application]\r\nOutput File=" + app / "both.txt" + "\r\nError File=" + name + "\r\n");
        auto result = Launch();
        ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
        EXPECT_EQ(ReadFileBytes(app / "both.txt"), "to-out\r\nto-err\r\n");
    }
}

// Wine cannot start a program whose own path passes MAX_PATH (CreateProcess
// answers 2 or 193), so the executable stays short; the runtime does not.
TEST_F(VmHosting, RuntimePathsLongerThanMaxPathWork) {
    // A runtime folder with a path longer than MAX_PATH, while the executable stays in the short
    // app folder.
    std::string longRuntime = MakeLongFolder(java.Path(), 300) + "\\jre";
    for (const char* folder : {"", "\\bin", "\\bin\\client"}) {
        std::wstring wide = L"\\\\?\\" + std::wstring(longRuntime.begin(), longRuntime.end()) +
                            std::wstring(folder, folder + strlen(folder));
        CreateDirectoryW(wide.c_str(), nullptr);
    }
    ASSERT_TRUE(CopyLong(FakeJvm(), longRuntime + "\\bin\\client\\jvm.dll"));
    World("class com/example/App\nmain=return");
    WriteFileBytes(app / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + longRuntime +
                                        "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n");
    auto result = Launch();
    ASSERT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_EQ(FindDialog(result), nullptr) << uidriver::Describe(result);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    // The JVM path handed to the application is the long path, not a shortened form.
    EXPECT_EQ(RecordValue(Record(), "env.KP_JVM_PATH"), longRuntime + "\\bin\\client\\jvm.dll");
}

class CodePage932Vm : public VmHosting {
protected:
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, so the group runs only under code page
        // 932.
        ASSERT_EQ(GetACP(), 932u) << "run this group with LC_ALL=ja_JP.UTF-8";
        VmHosting::SetUp();
    }
};

TEST_F(CodePage932Vm, DoubleByteArgumentAndWorkingDirectoryArriveIntact) {
    // The same two code-page bytes name the folder and, below, form the argument.
    TempFolder folder("\x95\x5C");
    ASSERT_TRUE(CopyProgram(KindlingExe(), folder / "run.exe"));
    World("class com/example/App\nmain=return");
    WriteFileBytes(folder / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime +
                                           "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=app.jar\r\n"
                                           "[Application]\r\nOverride WorkingDir=Yes\r\n");
    DeleteFileA((java / "world.txt.record").c_str());
    auto result = RunProgram(folder / "run.exe", "run.exe \x95\x5C", java.Path());
    ASSERT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    std::string record = Record();
    // The record holds the argument as its UTF-8 bytes.
    EXPECT_EQ(RecordValues(record, "arg"), std::vector<std::string>{"\xe8\xa1\xa8"});  // U+8868
    // The folder as UTF-8: the double records what the process sees, decoded from 932.
    wchar_t wide[MAX_PATH];
    // Converts the folder path from 932 to UTF-16 and then to UTF-8; with Override WorkingDir=Yes
    // this folder, not the java folder the run starts in, must be the VM's working directory.
    int n = MultiByteToWideChar(932, 0, folder.Path().c_str(), -1, wide, MAX_PATH);
    char utf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
    EXPECT_EQ(RecordValue(record, "create.cwd"), utf8) << record;
}

}  // namespace
