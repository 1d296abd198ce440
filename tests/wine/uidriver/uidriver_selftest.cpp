// Drives fixtures/boxes.exe through the UI driver. Runs as a Windows
// program (under run-wine in CI), in an English locale.
//
//   uidriver_selftest [--boxes=PATH] [gtest options]
//
// PATH defaults to boxes.exe beside this program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "uidriver.h"

namespace {

using uidriver::Action;
using uidriver::Reply;
using uidriver::RunOptions;
using uidriver::RunResult;
using uidriver::SeenWindow;

// Path of the fixture program, set by main before any test runs and made absolute there; every run
// in this file starts it as both program and command line.
std::string g_boxes;

// Wraps the path in double quotes so a path with blanks stays one word at the head of the command
// line.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// Pointers into r.windows in the order the windows were first seen, keeping only dialogs; they
// stay valid only while r lives unchanged.
std::vector<const SeenWindow*> Dialogs(const RunResult& r) {
    std::vector<const SeenWindow*> out;
    for (const SeenWindow& w : r.windows)
        if (w.IsDialog()) out.push_back(&w);
    return out;
}

// True when no process with this id can be opened any more, or when its process object is
// signalled within 5 s; false if the wait times out or fails.
bool ProcessGone(unsigned long pid) {
    // Termination is asynchronous: wait for the process object itself, which
    // is signalled when the process has ended.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return true;
    DWORD wait = WaitForSingleObject(h, 5000);
    CloseHandle(h);
    return wait == WAIT_OBJECT_0;
}

// Each test gets its own working directory for the fixture's files and
// its own BOXES_MODE / BOXES_EXIT, which the target inherits.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(temp) + "uidriver-" + std::to_string(GetCurrentProcessId()) + "-" + info->name();
        // A '/' in a test name would otherwise make the name a nested path.
        for (char& c : dir_)
            if (c == '/') c = '_';
        // CreateDirectoryA fails on an existing directory, which would fail the ASSERT below, so
        // any leftover is removed first.
        RemoveDir();  // left over by an interrupted run; Wine reuses pids
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
    }

    // A null value deletes the variable, so no later test's target inherits this test's mode or
    // exit code.
    void TearDown() override {
        SetEnvironmentVariableA("BOXES_MODE", nullptr);
        SetEnvironmentVariableA("BOXES_EXIT", nullptr);
        RemoveDir();
    }

    // Deletes only the files directly inside dir_; the "." and ".." entries just fail to delete,
    // and RemoveDirectoryA succeeds only once the directory is empty.
    void RemoveDir() {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((dir_ + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileA((dir_ + "\\" + found.cFileName).c_str());
            while (FindNextFileA(h, &found));
            FindClose(h);
        }
        RemoveDirectoryA(dir_.c_str());
    }

    // The mode is set on this process's own environment rather than RunOptions::environment, so
    // the target picks it up by inheritance; tests that start several targets at once must pass
    // their values through environment instead. A null exitCode removes BOXES_EXIT.
    RunOptions Options(const char* mode, const char* exitCode = nullptr) {
        SetEnvironmentVariableA("BOXES_MODE", mode);
        SetEnvironmentVariableA("BOXES_EXIT", exitCode);
        RunOptions o;
        o.program = g_boxes;
        o.commandLine = Quote(g_boxes);
        o.workingDir = dir_;
        o.timeoutMs = 20000;
        return o;
    }

    // Returns "" for a missing file, since a stream that failed to open yields no characters;
    // tests use that "" to mean the fixture wrote nothing. Binary mode keeps line endings as
    // written.
    std::string ReadFile(const char* name) {
        std::ifstream in(dir_ + "\\" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir_;
};

// Fails early and plainly if the screen is not 1024x768.
TEST_F(DriverTest, RigProvidesTheScreenSizeSplashTestsAssume) {
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(768, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(DriverTest, RecordsMessageBoxesTheirOwnerAndTheFullExitCode) {
    RunResult r = uidriver::Run(Options("boxes"));
    SCOPED_TRACE(uidriver::Describe(r));
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    // All 32 bits of the exit code, not a truncated or sign-changed value.
    EXPECT_EQ(0xFFFFFFFFUL, r.exitCode);
    // IDOK is 1 and IDCANCEL 2: the second box offers Yes/No/Cancel and no OK, so Default picks
    // Cancel.
    EXPECT_EQ("1 2", ReadFile("results.txt"));  // Default: OK, then Cancel

    auto dialogs = Dialogs(r);
    ASSERT_EQ(2u, dialogs.size());
    const SeenWindow& first = *dialogs[0];
    EXPECT_EQ("first text", first.MessageText());
    EXPECT_EQ("Error", first.caption);  // what a null caption becomes
    EXPECT_FALSE(first.hasOwner);
    EXPECT_EQ(std::vector<std::string>({"OK"}), first.ButtonTexts());
    EXPECT_EQ(r.processId, first.processId);
    // Centred on the screen proves position and size are the outer rect.
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, first.left + first.width / 2, 1);
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, first.top + first.height / 2, 1);

    const SeenWindow& second = *dialogs[1];
    EXPECT_EQ("second text", second.MessageText());
    EXPECT_EQ("Error", second.caption);
    EXPECT_TRUE(second.hasOwner);
    EXPECT_EQ("BoxesOwner", second.ownerClassName);
    EXPECT_EQ("Boxes owner", second.ownerCaption);
    EXPECT_TRUE(second.ownerIsSameProcess);
    // Button texts are kept raw, with their '&' mnemonic markers.
    EXPECT_EQ(std::vector<std::string>({"&Yes", "&No", "Cancel"}), second.ButtonTexts());
}

// Texts are read as Unicode, so they survive whatever the ANSI code page is.
TEST_F(DriverTest, RecordsTextsAsUtf8Too) {
    RunResult r = uidriver::Run(Options("unicode"));
    SCOPED_TRACE(uidriver::Describe(r));
    ASSERT_EQ(1u, r.windows.size());
    // Compared as UTF-8 bytes, independent of the ANSI code page.
    EXPECT_EQ("Kindling \xC3\xBC", r.windows[0].captionUtf8);
    const uidriver::Control* body = r.windows[0].FindControl(0xFFFF);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xBC", body->textUtf8);
}

TEST_F(DriverTest, RecordsOtherTopLevelWindowsWithoutAnsweringThem) {
    RunResult r = uidriver::Run(Options("boxes"));
    SCOPED_TRACE(uidriver::Describe(r));
    // The first box, the owner window and the second box, in the order they appeared.
    ASSERT_EQ(3u, r.windows.size());
    const SeenWindow& owner = r.windows[1];  // shown between the two boxes
    EXPECT_EQ("BoxesOwner", owner.className);
    EXPECT_EQ("Boxes owner", owner.caption);
    EXPECT_EQ(320, owner.width);
    EXPECT_EQ(200, owner.height);
    EXPECT_EQ(10, owner.left);
    EXPECT_TRUE(owner.style & WS_CAPTION);
    // An empty reply means the driver took no action on a window that is not a dialog.
    EXPECT_EQ("", owner.reply);
    EXPECT_EQ("second text", r.windows[2].MessageText());
}

TEST_F(DriverTest, RecordsDialogControls) {
    RunResult r = uidriver::Run(Options("dialog"));
    SCOPED_TRACE(uidriver::Describe(r));
    ASSERT_EQ(1u, r.windows.size());
    const SeenWindow& w = r.windows[0];
    EXPECT_EQ("Custom dialog", w.caption);
    EXPECT_EQ("", w.MessageText());  // no 0xFFFF static: not a message box
    // The check box is a Button too, but not a push button.
    EXPECT_EQ(std::vector<std::string>({"OK", "Other"}), w.ButtonTexts());

    // Listed in the dialog's tab order, so entry i must be w.controls[i].
    const struct {
        int id;
        const char* className;
        const char* text;
        bool enabled;
    } kExpected[] = {
        {100, "Static", "Pick one", true},
        {1236, "Edit", "typed text", true},
        {1235, "Button", "Disabled box", false},
        {IDOK, "Button", "OK", true},
        {1234, "Button", "Other", true},
    };
    // Checking the count first keeps w.controls[i] in range in the loop.
    ASSERT_EQ(std::size(kExpected), w.controls.size());
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        SCOPED_TRACE(kExpected[i].text);
        const uidriver::Control* c = w.FindControl(kExpected[i].id);
        ASSERT_NE(nullptr, c);
        // Pointer equality shows FindControl returns the element stored at position i, not a copy.
        EXPECT_EQ(c, &w.controls[i]);  // tab order
        EXPECT_EQ(kExpected[i].className, c->className);
        EXPECT_EQ(kExpected[i].text, c->text);
        EXPECT_EQ(kExpected[i].enabled, c->enabled);
        EXPECT_TRUE(c->visible);
    }
    // BS_TYPEMASK keeps only the button-type bits of the style.
    EXPECT_EQ(static_cast<unsigned long>(BS_AUTOCHECKBOX), w.FindControl(1235)->style & BS_TYPEMASK);
    EXPECT_EQ(nullptr, w.FindControl(9999));
}

// The dialog fixture returns 100 for WM_CLOSE, 101 for IDCANCEL after an
// Escape key went through its queue and 102 for IDCANCEL without one.
TEST_F(DriverTest, RepliesReachTheDialogs) {
    // Results are the fixture's return codes joined by blanks; IDYES is 6 and IDNO 7. In "replies
    // count dialogs only" the owner window between the two boxes takes no entry, so the second
    // entry reaches the second box. In "replies run out" the second box has no entry and gets
    // Default, i.e. Cancel.
    const struct {
        const char* name;
        const char* mode;
        std::vector<Action> replies;
        const char* results;
    } kCases[] = {
        {"default presses OK", "dialog", {}, "1"},
        {"press a button", "dialog", {{Reply::PressButton, 1234}}, "1234"},
        {"escape key", "dialog", {{Reply::Escape}}, "101"},
        {"IDCANCEL is no Escape key", "dialog", {{Reply::PressButton, IDCANCEL}}, "102"},
        {"close box", "dialog", {{Reply::CloseBox}}, "100"},
        {"default presses Cancel without OK", "boxes", {{}, {}}, "1 2"},
        {"replies count dialogs only", "boxes", {{}, {Reply::PressButton, IDNO}}, "1 7"},
        {"escape in a message box", "boxes", {{}, {Reply::Escape}}, "1 2"},
        {"close box of a message box", "boxes", {{}, {Reply::CloseBox}}, "1 2"},
        {"replies run out", "boxes", {{Reply::PressButton, IDOK}}, "1 2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Removed before each case so a run that writes nothing reads as "" rather than the
        // previous case's result.
        DeleteFileA((dir_ + "\\results.txt").c_str());
        RunOptions o = Options(c.mode);
        o.replies = c.replies;
        o.timeoutMs = 10000;
        RunResult r = uidriver::Run(o);
        SCOPED_TRACE(uidriver::Describe(r));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(c.results, ReadFile("results.txt"));
    }
}

// A dialog that fills itself in steps through its queue is answered once the
// last step is done, however long the steps take.
TEST_F(DriverTest, DialogsAreAnsweredWhenTheirThreadIsDone) {
    RunOptions o = Options("steps");
    o.timeoutMs = 10000;
    RunResult r = uidriver::Run(o);
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ("1", ReadFile("results.txt"));  // OK, enabled by the last step
    ASSERT_EQ(1u, r.windows.size());
    const uidriver::Control* label = r.windows[0].FindControl(100);
    ASSERT_NE(nullptr, label);
    // The recorded label shows the last step, so the controls were read when the dialog was
    // answered, not when it first appeared.
    EXPECT_EQ("20 of 20", label->text);
    EXPECT_EQ("pressed button 1", r.windows[0].reply);
}

// The check box 1235 is disabled, so the driver refuses to press it and the dialog stays up until
// the 1.5 s timeout kills the target; results.txt is never written.
TEST_F(DriverTest, DisabledControlsAreNotPressed) {
    RunOptions o = Options("dialog");
    o.replies = {{Reply::PressButton, 1235}};
    o.timeoutMs = 1500;
    RunResult r = uidriver::Run(o);
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ("", ReadFile("results.txt"));
    ASSERT_EQ(1u, r.windows.size());
    EXPECT_NE(std::string::npos, r.windows[0].reply.find("disabled"));
}

// Both replies say Leave, which would hang the run, yet it ends: onWindow overrides them with
// Default (OK, 1) for the first box and IDYES (6) for the second. It is also called for the owner
// window, at index 1, though its action is ignored there.
TEST_F(DriverTest, OnWindowSeesEveryWindowAndOverridesReplies) {
    RunOptions o = Options("boxes");
    o.replies = {{Reply::Leave}, {Reply::Leave}};
    std::vector<size_t> indexes;
    std::vector<std::string> classes;
    o.onWindow = [&](HWND hwnd, const SeenWindow& w, size_t index) {
        indexes.push_back(index);
        classes.push_back(w.className);
        EXPECT_TRUE(IsWindow(hwnd));
        Action a;
        if (w.MessageText() == "second text") a = {Reply::PressButton, IDYES};
        return a;
    };
    RunResult r = uidriver::Run(o);
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ("1 6", ReadFile("results.txt"));
    EXPECT_EQ(std::vector<size_t>({0, 1, 2}), indexes);
    EXPECT_EQ(std::vector<std::string>({"#32770", "BoxesOwner", "#32770"}), classes);
}

// Values above 255 and up to 0xFFFFFFFF show the code is not cut to a byte or sign-extended.
TEST_F(DriverTest, ReportsTheFullExitCode) {
    const struct {
        const char* env;
        unsigned long expected;
    } kCases[] = {
        {"0", 0}, {"1", 1}, {"256", 256}, {"0x12345678", 0x12345678UL}, {"0xFFFFFFFF", 0xFFFFFFFFUL},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.env);
        RunResult r = uidriver::Run(Options("exit", c.env));
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(c.expected, r.exitCode);
        EXPECT_TRUE(r.windows.empty());
    }
}

// A program kept running while others start and end beside it; each its own
// environment and exit code.
TEST_F(DriverTest, BackgroundRunsKeepOneProgramRunningWhileOthersComeAndGo) {
    RunOptions hang = Options("hang");
    hang.timeoutMs = 6000;
    hang.environment = {"BOXES_MODE=hang"};  // the others change this process's own
    // Starts its run on its own thread at construction; the loop below starts the others while it
    // runs.
    uidriver::Background first(hang);
    std::vector<std::unique_ptr<uidriver::Background>> others;
    for (const char* code : {"3", "4", "5"}) {
        RunOptions o = Options("exit");
        o.environment = {std::string("BOXES_EXIT=") + code, "BOXES_MODE=exit"};
        others.push_back(std::make_unique<uidriver::Background>(o));
    }
    std::vector<unsigned long> codes;
    // Result() blocks until each run has ended, so the codes come back in start order.
    for (auto& other : others) codes.push_back(other->Result().exitCode);
    EXPECT_EQ(codes, (std::vector<unsigned long>{3, 4, 5}));
    // Ended() with its default 0 ms wait only polls.
    EXPECT_FALSE(first.Ended()) << "the first is still running";
    const RunResult& r = first.Result();
    // The hanging program ends only through its 6 s timeout; pid.txt is added to the message to
    // help tell which process was killed.
    EXPECT_TRUE(r.timedOut) << uidriver::Describe(r) << "pid.txt: " << ReadFile("pid.txt");
}

// A crash dialog would leave the target hanging until the timeout.
TEST_F(DriverTest, CrashEndsWithTheExceptionCode) {
    RunResult r = uidriver::Run(Options("crash"));
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_FALSE(r.timedOut);
    // The exit code is the exception code itself, in full 32 bits, and no timeout was needed.
    EXPECT_EQ(0xC0000005UL, r.exitCode);
    // No debugger attached to it: the prefix's next process start could
    // fail while one was still at work.
    EXPECT_TRUE(r.leftRunning.empty());
}

TEST(StartWithRetries, TriesAgainOnlyForWinesInternalError) {
    const struct {
        const char* name;
        std::vector<DWORD> errors;  // each call's failure, in order; then success
        bool started;
        int calls;
        int retries;
        DWORD error;
    } kCases[] = {
        {"first call starts", {}, true, 1, 0, 0},
        {"two internal errors, then a start", {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, true, 3, 2, 0},
        {"another error is final", {ERROR_FILE_NOT_FOUND}, false, 1, 0, ERROR_FILE_NOT_FOUND},
        {"internal error, then another", {ERROR_INTERNAL_ERROR, ERROR_ACCESS_DENIED}, false, 2, 1,
         ERROR_ACCESS_DENIED},
        {"the internal error for ever is bounded", std::vector<DWORD>(50, ERROR_INTERNAL_ERROR), false,
         uidriver::kMaxStartAttempts, uidriver::kMaxStartAttempts - 1, ERROR_INTERNAL_ERROR},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto start = [&](DWORD* error) {
            // Each call takes the next listed error and fails; once the list is used up, the call
            // succeeds. calls counts both kinds.
            if (static_cast<size_t>(calls) < c.errors.size()) {
                *error = c.errors[static_cast<size_t>(calls++)];
                return false;
            }
            ++calls;
            return true;
        };
        DWORD error = 0;
        // Starting at -1 shows StartWithRetries writes *retries even when there were no retries.
        int retries = -1;
        EXPECT_EQ(c.started, uidriver::StartWithRetries(start, &error, &retries, "a simulated start"));
        EXPECT_EQ(c.calls, calls);
        EXPECT_EQ(c.retries, retries);
        // error is checked only on failure; the header promises it is set only then.
        if (!c.started) {
            EXPECT_EQ(c.error, error);
        }
    }
}

// The fixture writes the command line it received to cmdline.txt, compared byte for byte. With
// program set, the first word need not name the program; with program empty, CreateProcess takes
// it from the quoted first word.
TEST_F(DriverTest, CommandLineReachesTheTargetUnchanged) {
    const std::string q = Quote(g_boxes);
    const struct {
        const char* name;
        std::string program;
        std::string commandLine;
    } kCases[] = {
        {"leading blanks", g_boxes, "   " + q + " arg"},
        {"tabs and trailing blanks", g_boxes, "\t" + q + "\tx  "},
        {"odd quoting", g_boxes, q + " \"a b\"c\\\"d \"\" \\\\\"e\\\\\" \"unbalanced"},
        {"first word is not the program", g_boxes, "not-the-program.exe --flag"},
        {"program taken from the command line", "", q + " x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunOptions o = Options("exit", "0");
        o.program = c.program;
        o.commandLine = c.commandLine;
        RunResult r = uidriver::Run(o);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(0u, r.exitCode);
        EXPECT_EQ(c.commandLine, ReadFile("cmdline.txt"));
    }
}

TEST_F(DriverTest, HangIsKilledAtTheTimeout) {
    RunOptions o = Options("hang");
    o.timeoutMs = 1500;
    DWORD start = GetTickCount();
    RunResult r = uidriver::Run(o);
    // DWORD subtraction stays correct across a GetTickCount wrap.
    DWORD elapsed = GetTickCount() - start;
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(uidriver::kKilledExitCode, r.exitCode);
    // The lower bound shows the target was not killed early; the upper one leaves 5 s for the kill
    // and cleanup.
    EXPECT_GE(elapsed, 1500u);
    EXPECT_LT(elapsed, 6500u);
    // The fixture's own pid file ties r.processId to the process that actually ran.
    ASSERT_EQ(std::to_string(r.processId), ReadFile("pid.txt"));
    EXPECT_TRUE(ProcessGone(r.processId));
}

// Leave on the first box means it is never answered, so the second box never appears and only one
// window is recorded.
TEST_F(DriverTest, UnansweredDialogTimesOutAndIsRecorded) {
    RunOptions o = Options("boxes");
    o.replies = {{Reply::Leave}};
    o.timeoutMs = 2000;
    RunResult r = uidriver::Run(o);
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_TRUE(r.timedOut);
    ASSERT_EQ(1u, r.windows.size());
    EXPECT_EQ("first text", r.windows[0].MessageText());
    EXPECT_EQ("", ReadFile("results.txt"));
    EXPECT_TRUE(ProcessGone(r.processId));
}

TEST_F(DriverTest, TimeoutAlsoKillsWhatTheTargetStarted) {
    RunOptions o = Options("tree");
    o.timeoutMs = 2000;
    RunResult r = uidriver::Run(o);
    EXPECT_TRUE(r.timedOut);
    // The fixture writes its child's pid here; empty means the child never started and nothing
    // could be checked.
    std::string child = ReadFile("child-pid.txt");
    ASSERT_FALSE(child.empty()) << "the fixture's child did not start";
    EXPECT_TRUE(ProcessGone(r.processId));
    EXPECT_TRUE(ProcessGone(std::stoul(child)));
}

TEST_F(DriverTest, SeesAndAnswersDialogsOfProcessesTheTargetStarted) {
    RunResult r = uidriver::Run(Options("child"));
    SCOPED_TRACE(uidriver::Describe(r));
    EXPECT_FALSE(r.timedOut);
    ASSERT_EQ(1u, r.windows.size());
    EXPECT_EQ("Kindling \xC3\xBC", r.windows[0].captionUtf8);
    // The dialog belongs to the child, so its process id differs from the target's.
    EXPECT_NE(r.processId, r.windows[0].processId);
}

TEST_F(DriverTest, MissingProgramIsReportedNotStarted) {
    RunOptions o = Options("exit");
    // A path inside the fresh test directory, so the file is certain not to exist.
    o.program = dir_ + "\\missing.exe";
    o.commandLine = Quote(o.program);
    RunResult r = uidriver::Run(o);
    EXPECT_FALSE(r.started);
    EXPECT_NE(std::string::npos, r.error.find("CreateProcess")) << r.error;
    EXPECT_NE(std::string::npos, uidriver::Describe(r).find("not started"));
}

TEST(Describe, NamesWhatAFailingTestNeeds) {
    RunResult r;
    r.started = true;
    r.exitCode = 0xFFFFFFFFUL;
    SeenWindow w;
    w.className = "#32770";
    w.caption = "Error";
    // Fields in Control's order: class, id, ANSI text, UTF-8 text, enabled, visible, style.
    w.controls.push_back({"Static", 0xFFFF, "body \"quoted\"\n", "", true, true, 0});
    w.hasOwner = true;
    w.ownerClassName = "Owner";
    w.reply = "pressed button 1";
    r.windows.push_back(w);
    r.startRetries = 2;
    r.leftRunning = {4242};
    std::string d = uidriver::Describe(r);
    // Expected parts: the exit code in hex and as signed, the escaped message body, the owner
    // class, the reply, the retry count and the killed leftover pid.
    for (const char* part : {"0xFFFFFFFF (-1)", "\"Error\"", "message: \"body \\\"quoted\\\"\\n\"",
                             "\"Owner\"", "pressed button 1", "after 2 failed tries", "killed): pid 4242"})
        EXPECT_NE(std::string::npos, d.find(part)) << part << "\n" << d;

    // Set only now, so the first report is checked without the timed-out wording.
    r.timedOut = true;
    EXPECT_NE(std::string::npos, uidriver::Describe(r).find("timed out")) << uidriver::Describe(r);
}

}  // namespace

// InitGoogleTest removes the flags gtest knows from argv, leaving --boxes= for the loop below; if
// it is given twice, the last one wins.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string flag = "--boxes=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(flag, 0) == 0) g_boxes = argv[i] + flag.size();
    if (g_boxes.empty()) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        g_boxes = self;
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the result is
        // just "boxes.exe".
        g_boxes = g_boxes.substr(0, g_boxes.find_last_of("\\/") + 1) + "boxes.exe";
    }
    char full[MAX_PATH];
    // Made absolute so it does not depend on the current directory; if the call fails (returns 0),
    // the path is kept as it is.
    if (GetFullPathNameA(g_boxes.c_str(), MAX_PATH, full, nullptr)) g_boxes = full;
    if (GetFileAttributesA(g_boxes.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "fixture not found: %s\n", g_boxes.c_str());
        // Exit code 2 sets a missing fixture apart from failed tests, for which RUN_ALL_TESTS
        // returns 1.
        return 2;
    }
    return RUN_ALL_TESTS();
}
