// Single instance with real processes: a first instance hosting the JVM
// double keeps running while later starts hand it their arguments. Every
// wait is on a named event or a process's end.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_support.h"

namespace {

const char* const kIntForm = "com/example/App.secondaryMain([Ljava/lang/String;)I";
const char* const kVoidForm = "com/example/App.secondaryMain([Ljava/lang/String;)V";

// The String[] of every call of secondaryMain, in the order of the record.
std::vector<std::vector<std::string>> SecondaryCalls(const std::string& record) {
    std::vector<std::vector<std::string>> calls;
    bool inCall = false;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        if (end == std::string::npos) end = record.size();
        std::string line = record.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 5, "call=") == 0) {
            inCall = line.find(".secondaryMain(") != std::string::npos;
            if (inCall) calls.emplace_back();
        } else if (inCall && line.compare(0, 4, "arg=") == 0) {
            calls.back().push_back(line.substr(4));
        } else if (line.compare(0, 12, "args.length=") != 0) {
            inCall = false;
        }
    }
    return calls;
}

// A manual-reset event shared by name with the JVM double.
class Event {
public:
    explicit Event(const std::string& what) {
        static int counter = 0;
        name_ = "kt-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "-" + what;
        handle_ = CreateEventA(nullptr, TRUE, FALSE, name_.c_str());
    }
    ~Event() { CloseHandle(handle_); }
    const std::string& Name() const { return name_; }
    bool Wait(DWORD ms = 30000) const { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }
    void Set() const { SetEvent(handle_); }
    HANDLE Handle() const { return handle_; }

private:
    std::string name_;
    HANDLE handle_;
};

// An application folder with run.exe in single-instance mode, and a runtime
// whose jvm.dll is the double. Later starts get a script of their own: a
// later start that touched a VM would leave a record beside it.
class SingleInstanceApp {
public:
    explicit SingleInstanceApp(const std::string& folderSuffix = "") : app_(folderSuffix) {
        runtime_ = java_.Path() + "\\jre";
        copied_ = InstallFakeJvm(runtime_) && CopyProgram(KindlingExe(), app_ / "run.exe");
        WriteFileBytes(java_ / "later.txt", "# a later start must never read this\n");
        Ini("Single Instance=yes");
    }
    bool Ready() const { return copied_; }

    void Ini(const std::string& applicationKeys) {
        WriteFileBytes(app_ / "run.ini", "[Java Runtime Environment]\r\nJRE Path=" + runtime_ +
                                             "\r\nMain Class=com.example.App\r\n[Class Path]\r\nClass Path=lib\\app.jar\r\n"
                                             "[Application]\r\n" + applicationKeys + "\r\n");
    }
    // The first instance's Java world: main signals `started`, then awaits `release`.
    void World(const std::string& secondary, const std::string& settings = "", const std::string& file = "world.txt",
               const std::string& startedName = "") {
        WriteFileBytes(java_ / file, settings + "class com/example/App\nmain=signal " +
                                         (startedName.empty() ? started.Name() : startedName) + "|await " +
                                         release.Name() + "\n" + secondary + "\n");
    }
    std::string Record(const std::string& file = "world.txt") const { return ReadFileBytes(java_ / (file + ".record")); }
    std::string JavaFile(const std::string& name) const { return java_ / name; }
    // The block's name, as the executable's path makes it.
    std::string ObjectName() const {
        std::string name = app_ / "run.exe";
        std::replace(name.begin(), name.end(), '\\', '_');
        return name;
    }
    bool LaterStartTouchedAVm() const {
        return GetFileAttributesA((java_ / "later.txt.record").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    uidriver::RunOptions Options(const std::string& arguments, bool first, const std::string& world = "world.txt") const {
        uidriver::RunOptions options;
        options.program = app_ / "run.exe";
        options.commandLine = "run.exe" + arguments;
        options.workingDir = app_.Path();
        options.timeoutMs = first ? 90000 : 30000;
        options.environment = {"KINDLING_FAKEJVM_SCRIPT=" + (java_ / (first ? world : "later.txt"))};
        return options;
    }
    std::unique_ptr<uidriver::Background> StartFirst() {
        return std::make_unique<uidriver::Background>(Options("", true));
    }
    uidriver::RunResult LaterStart(const std::string& arguments) const {
        return uidriver::Run(Options(arguments, false));
    }
    std::unique_ptr<uidriver::Background> StartLater(const std::string& arguments) const {
        return std::make_unique<uidriver::Background>(Options(arguments, false));
    }

    Event started{"started"};
    Event release{"release"};

private:
    TempFolder app_;
    TempFolder java_;
    std::string runtime_;
    bool copied_ = false;
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.Ready()); }

    // The first instance, up to its main running.
    void Start(const std::string& secondary, const std::string& settings = "") {
        app.World(secondary, settings);
        first = app.StartFirst();
        ASSERT_TRUE(app.started.Wait()) << uidriver::Describe(first->Result());
    }
    // Lets main return: the first instance tears down and ends with 0.
    void Finish() {
        app.release.Set();
        const uidriver::RunResult& result = first->Result();
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    }
    void TearDown() override {
        if (first) app.release.Set();
    }

    SingleInstanceApp app;
    std::unique_ptr<uidriver::Background> first;
};

// This test as a later start of `exe`, done by hand so it knows when its
// request is in the listener's queue.
class HandMadeLaterStart {
public:
    ~HandMadeLaterStart() {
        if (block_) UnmapViewOfFile(block_);
        if (mapping_) CloseHandle(mapping_);
    }
    bool Post(const std::string& exe, const std::vector<std::string>& arguments) {
        std::string name = exe;
        std::replace(name.begin(), name.end(), '\\', '_');
        mapping_ = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str());
        block_ = mapping_ ? static_cast<unsigned*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        if (!block_) return false;
        char* area = reinterpret_cast<char*>(block_ + 2);
        memset(area, 0, 1040);
        for (const std::string& argument : arguments) {
            memcpy(area, argument.c_str(), argument.size() + 1);
            area += argument.size() + 1;
        }
        MSG message;
        PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        messageId_ = block_[1];
        // The listener may not have its queue yet: retry for a bounded time,
        // as the launcher's own later start does.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(1)) {
            if (block_[0] && PostThreadMessageA(block_[0], messageId_, GetCurrentThreadId(), 0)) return true;
        }
        return false;
    }
    // The answer posted back within `ms`.
    bool Answer(DWORD ms, int& answer) {
        DWORD until = GetTickCount() + ms;
        for (;;) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message != messageId_) continue;
                answer = static_cast<int>(message.wParam);
                return true;
            }
            DWORD now = GetTickCount();
            if (static_cast<int>(until - now) <= 0) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_POSTMESSAGE);
        }
    }

private:
    HANDLE mapping_ = nullptr;
    unsigned* block_ = nullptr;
    unsigned messageId_ = 0;
};

// Waits, on the folder's change notifications, until the trace file holds `line`.
bool AwaitTraceLine(const std::string& traceFile, const std::string& line) {
    std::string folder = traceFile.substr(0, traceFile.rfind('\\'));
    HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                     FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE) return false;
    bool seen = false;
    // Armed before each look, so a line written in between still wakes the wait.
    while (!(seen = ReadFileBytes(traceFile).find(line) != std::string::npos)) {
        if (WaitForSingleObject(change, 30000) != WAIT_OBJECT_0 || !FindNextChangeNotification(change)) break;
    }
    FindCloseChangeNotification(change);
    return seen;
}

// The first instance's shared block, seen from this test.
class SharedBlockView {
public:
    explicit SharedBlockView(const std::string& name) {
        mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
        block_ = mapping_ ? static_cast<const unsigned*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    }
    ~SharedBlockView() {
        if (block_) UnmapViewOfFile(block_);
        if (mapping_) CloseHandle(mapping_);
    }
    bool Open() const { return block_ != nullptr; }
    DWORD ListenerThread() const { return block_[0]; }

private:
    HANDLE mapping_ = nullptr;
    const unsigned* block_ = nullptr;
};

// Every running process of that executable file but `except`.
std::vector<DWORD> ProcessesOf(const std::string& exe, DWORD except) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == except) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        char path[MAX_PATH];
        DWORD size = sizeof path;
        if (process && QueryFullProcessImageNameA(process, 0, path, &size) && _stricmp(path, exe.c_str()) == 0) {
            found.push_back(entry.th32ProcessID);
        }
        if (process) CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

bool Terminate(DWORD processId, UINT code) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    bool done = process && TerminateProcess(process, code);
    if (process) CloseHandle(process);
    return done;
}

void ExpectQuietLaterStart(const uidriver::RunResult& result, const SingleInstanceApp& app) {
    EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
    EXPECT_TRUE(result.windows.empty()) << uidriver::Describe(result);
    EXPECT_FALSE(app.LaterStartTouchedAVm());
}

TEST_F(SingleInstance, IntFormAnswersEachLaterStartWithItsFullExitCode) {
    Start("secondaryMain=returnarg 0");
    struct Case {
        std::string arguments;
        unsigned long exitCode;
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {" 7 doc.txt", 7, {"7", "doc.txt"}},
        {" -1", 0xFFFFFFFFUL, {"-1"}},
        {" \"2 a\" b", 2, {"2 a", "b"}},
        {" 0x7fffffff", 0, {"0x7fffffff"}},
    };
    // A later start reads no configuration: without its single-instance key
    // everything else may be gone, and it still only hands over.
    app.Ini("Single Instance=yes\r\n[Display]\r\nSplash Screen=missing.bmp");
    std::vector<std::vector<std::string>> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        auto result = app.LaterStart(c.arguments);
        ExpectQuietLaterStart(result, app);
        EXPECT_EQ(result.exitCode, c.exitCode) << uidriver::Describe(result);
        expected.push_back(c.received);
    }
    EXPECT_EQ(SecondaryCalls(app.Record()), expected) << app.Record();
    Finish();
    EXPECT_EQ(RecordValues(app.Record(), "call").front(), "com/example/App.main([Ljava/lang/String;)V");
}

TEST_F(SingleInstance, LaterStartWithoutArgumentsDeliversOneEmptyStringAndAnEmptyOneEndsTheList) {
    Start("secondaryMain=returnint 4");
    EXPECT_EQ(app.LaterStart("").exitCode, 4u);
    EXPECT_EQ(app.LaterStart(" a \"\" b").exitCode, 4u);
    EXPECT_EQ(SecondaryCalls(app.Record()), (std::vector<std::vector<std::string>>{{""}, {"a"}})) << app.Record();
    Finish();
}

TEST_F(SingleInstance, VoidFormReleasesTheLaterStartBeforeSecondaryMainReturns) {
    Event inside("inside"), leave("leave");
    Start("secondaryMain=signal " + inside.Name() + "|await " + leave.Name() + "|out left");
    auto result = app.LaterStart(" file.txt");
    ExpectQuietLaterStart(result, app);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    // The answer goes out before the call, so the call may begin only now;
    // it cannot return before `leave`, which is set after the start ended.
    EXPECT_TRUE(inside.Wait());
    leave.Set();
    Finish();
    EXPECT_EQ(RecordValues(app.Record(), "call")[1], kVoidForm);
}

TEST_F(SingleInstance, VoidFormIsLookedUpBeforeTheIntForm) {
    Start("secondaryMain ([Ljava/lang/String;)I=returnint 9\nsecondaryMain ([Ljava/lang/String;)V=return");
    EXPECT_EQ(app.LaterStart(" x").exitCode, 0u);
    Finish();
    auto calls = RecordValues(app.Record(), "call");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kVoidForm), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kIntForm), 0);
}

TEST_F(SingleInstance, ThrowingIntFormStillAnswersWithWhatTheVmReturns) {
    Start("secondaryMain=throw java/lang/IllegalStateException refused|returnint 5");
    auto result = app.LaterStart(" x");
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    Finish();
    EXPECT_EQ(RecordValues(app.Record(), "describe"),
              std::vector<std::string>{"java.lang.IllegalStateException: refused"});
}

// Both forms are looked up quietly: the application's error stream got a
// NoSuchMethodError for each later start.
TEST_F(SingleInstance, WithoutSecondaryMainTheLaterStartWaitsForTheTeardown) {
    Event cleared("cleared");
    Start("", "notify=cleared " + cleared.Name() + "\n");
    auto later = app.StartLater(" unheard");
    // The record comes before its event: a count still short means an event to come.
    while (RecordValues(app.Record(), "cleared").size() < 2) ASSERT_TRUE(cleared.Wait()) << app.Record();
    EXPECT_FALSE(later->Ended()) << uidriver::Describe(later->Result());
    Finish();
    const uidriver::RunResult& result = later->Result();
    ExpectQuietLaterStart(result, app);
    EXPECT_EQ(result.exitCode, 0u) << uidriver::Describe(result);
    for (const std::string& lookup : RecordValues(app.Record(), "cleared")) {
        EXPECT_EQ(lookup.rfind("java.lang.NoSuchMethodError", 0), 0u) << lookup;
    }
    EXPECT_TRUE(RecordValues(app.Record(), "describe").empty()) << app.Record();
}

TEST_F(SingleInstance, ArgumentsFillingTheAreaArriveWholeAndOneByteMoreIsRefused) {
    Start("secondaryMain=returnint 6");
    const std::string fits(1038, 'x');  // its NUL and the closing NUL make 1040
    auto refused = app.LaterStart(" " + fits + "y");
    ExpectQuietLaterStart(refused, app);
    EXPECT_EQ(refused.exitCode, 0xFFFFFFFFUL) << uidriver::Describe(refused);
    auto whole = app.LaterStart(" " + fits);
    EXPECT_EQ(whole.exitCode, 6u);
    auto two = app.LaterStart(" " + std::string(500, 'a') + " " + std::string(537, 'b'));
    EXPECT_EQ(two.exitCode, 6u);
    Finish();
    // Requests are served in order: the refused one would have come first.
    EXPECT_EQ(SecondaryCalls(app.Record()),
              (std::vector<std::vector<std::string>>{{fits}, {std::string(500, 'a'), std::string(537, 'b')}}));
}

TEST_F(SingleInstance, TwentySimultaneousLaterStartsEachGetTheAnswerToTheirOwnArguments) {
    Start("secondaryMain=returnarg 0");
    std::vector<std::unique_ptr<uidriver::Background>> laters;
    std::set<std::vector<std::string>> sent;
    for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(100 + i);
        laters.push_back(app.StartLater(" " + n + " file-" + n + ".txt \"with space " + n + "\""));
        sent.insert({n, "file-" + n + ".txt", "with space " + n});
    }
    for (int i = 0; i < 20; ++i) {
        const uidriver::RunResult& result = laters[static_cast<size_t>(i)]->Result();
        EXPECT_FALSE(result.timedOut) << uidriver::Describe(result);
        EXPECT_EQ(result.exitCode, static_cast<unsigned long>(100 + i)) << uidriver::Describe(result);
    }
    Finish();
    auto calls = SecondaryCalls(app.Record());
    EXPECT_EQ(calls.size(), 20u);
    EXPECT_EQ(std::set<std::vector<std::string>>(calls.begin(), calls.end()), sent) << app.Record();
}

// Three files opened at once from the shell: whichever process wins the race
// to the shared block serves the other two, however early they post.
TEST_F(SingleInstance, StartsRacingTheFirstInstancesStartUpAreServed) {
    app.World("secondaryMain=returnint 3");
    std::vector<std::unique_ptr<uidriver::Background>> starts;
    for (const char* file : {" one", " two", " three"}) {
        starts.push_back(std::make_unique<uidriver::Background>(app.Options(file, true)));
    }
    ASSERT_TRUE(app.started.Wait());
    // The two later starts end on their own; then main may return.
    std::multiset<unsigned long> codes;
    std::vector<uidriver::Background*> running;
    for (auto& start : starts) running.push_back(start.get());
    while (codes.size() < 2) {
        std::vector<HANDLE> handles;
        for (auto* start : running) handles.push_back(start->Waitable());
        DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 30000);
        ASSERT_LT(woke, WAIT_OBJECT_0 + handles.size()) << "a later start was not answered";
        codes.insert(running[woke - WAIT_OBJECT_0]->Result().exitCode);
        running.erase(running.begin() + (woke - WAIT_OBJECT_0));
    }
    app.release.Set();
    codes.insert(running[0]->Result().exitCode);
    EXPECT_EQ(codes, (std::multiset<unsigned long>{0, 3, 3}));
    EXPECT_EQ(SecondaryCalls(app.Record()).size(), 2u) << app.Record();
}

// This test plays the first instance itself: a later start killed while it
// holds its turn must not keep the next one from handing over.
TEST_F(SingleInstance, AKilledLaterStartDoesNotBlockTheNext) {
    std::string exe = app.Options("", false).program;
    std::string name = exe;
    std::replace(name.begin(), name.end(), '\\', '_');
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1056, name.c_str());
    ASSERT_NE(mapping, nullptr);
    HANDLE firstLock = CreateMutexA(nullptr, TRUE, (name + "|first").c_str());
    ASSERT_NE(firstLock, nullptr);
    auto* block = static_cast<unsigned*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(block, nullptr);
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const unsigned messageId = RegisterWindowMessageA(name.c_str());
    block[1] = messageId;
    block[0] = GetCurrentThreadId();
    // The next request: the posting thread of a later start.
    auto nextRequest = [&]() -> DWORD {
        for (;;) {
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == messageId) return static_cast<DWORD>(message.wParam);
                continue;
            }
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 30000, QS_POSTMESSAGE) == WAIT_TIMEOUT) return 0;
        }
    };
    auto killed = app.StartLater(" killed");
    DWORD killedThread = nextRequest();
    ASSERT_NE(killedThread, 0u);
    // Never told its arguments were taken, it still holds its turn: end it
    // there. The turn is kept open here, so it outlives its holder, abandoned.
    HANDLE turn = CreateMutexA(nullptr, FALSE, (name + "|lock").c_str());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(WaitForSingleObject(turn, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the killed start holds its turn";
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, killedThread);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, GetProcessIdOfThread(thread));
    ASSERT_TRUE(TerminateProcess(process, 99));
    CloseHandle(process);
    CloseHandle(thread);
    EXPECT_EQ(killed->Result().exitCode, 99u);
    auto next = app.StartLater(" next");
    DWORD nextThread = nextRequest();
    ASSERT_NE(nextThread, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 2), 6), std::string("next\0\0", 6));
    PostThreadMessageA(nextThread, messageId, 12, 0);
    EXPECT_EQ(next->Result().exitCode, 12u) << uidriver::Describe(next->Result());
    CloseHandle(turn);
    UnmapViewOfFile(block);
    CloseHandle(mapping);
    CloseHandle(firstLock);
}

// The first instance dies while a later start waits for its turn and the
// block lives on: the later start ends with the first instance's end at
// once, and the next start is a first instance, not a later one.
TEST_F(SingleInstance, AFirstInstanceThatDiesLetsNobodyWaitAndTheNextStartRuns) {
    Start("secondaryMain=returnint 1");
    SharedBlockView block(app.ObjectName());
    ASSERT_TRUE(block.Open());
    HANDLE listener = OpenThread(THREAD_QUERY_INFORMATION, FALSE, block.ListenerThread());
    ASSERT_NE(listener, nullptr);
    DWORD firstProcess = GetProcessIdOfThread(listener);
    CloseHandle(listener);
    // The turn is this test's: the later start waits for it.
    HANDLE turn = CreateMutexA(nullptr, TRUE, (app.ObjectName() + "|lock").c_str());
    ASSERT_NE(turn, nullptr);
    uidriver::RunOptions options = app.Options(" waiting", false);
    std::string trace = app.JavaFile("waiting.trace");
    options.environment.push_back("KINDLING_TRACE=" + trace);
    uidriver::Background waiting(options);
    ASSERT_TRUE(AwaitTraceLine(trace, "waiting for its turn")) << ReadFileBytes(trace);
    ASSERT_TRUE(Terminate(firstProcess, 77));
    first.reset();  // its end is the test's own doing: not checked
    const uidriver::RunResult& ended = waiting.Result();
    ExpectQuietLaterStart(ended, app);
    EXPECT_EQ(ended.exitCode, 77u) << uidriver::Describe(ended) << ReadFileBytes(trace);
    ReleaseMutex(turn);

    // The block is still there, kept by this test, and nobody listens on it.
    Event secondStarted("second");
    app.World("secondaryMain=returnint 2", "", "second.txt", secondStarted.Name());
    uidriver::Background next(app.Options(" next", true, "second.txt"));
    EXPECT_TRUE(secondStarted.Wait()) << uidriver::Describe(next.Result());
    EXPECT_EQ(app.LaterStart(" to the next").exitCode, 2u);
    app.release.Set();
    EXPECT_EQ(next.Result().exitCode, 0u) << uidriver::Describe(next.Result());
    CloseHandle(turn);
}

// A later start killed after it posted, while the listener was held up:
// the next later start refills the area before the listener reads it. Each
// start is answered once, with the answer to its own arguments.
TEST_F(SingleInstance, ALaterStartKilledAfterPostingLeavesTheNextOneItsOwnAnswer) {
    Start("secondaryMain=returnarg 0");
    SharedBlockView block(app.ObjectName());
    ASSERT_TRUE(block.Open());
    HANDLE listener = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, FALSE, block.ListenerThread());
    ASSERT_NE(listener, nullptr);
    DWORD firstProcess = GetProcessIdOfThread(listener);
    ASSERT_NE(SuspendThread(listener), static_cast<DWORD>(-1));
    auto laterStart = [&](const std::string& arguments, const std::string& traceName) {
        uidriver::RunOptions options = app.Options(arguments, false);
        options.environment.push_back("KINDLING_TRACE=" + app.JavaFile(traceName));
        return std::make_unique<uidriver::Background>(options);
    };
    auto killed = laterStart(" 55", "killed.trace");
    ASSERT_TRUE(AwaitTraceLine(app.JavaFile("killed.trace"), "request posted"));
    std::vector<DWORD> others = ProcessesOf(app.Options("", false).program, firstProcess);
    ASSERT_EQ(others.size(), 1u);
    ASSERT_TRUE(Terminate(others[0], 99));
    EXPECT_EQ(killed->Result().exitCode, 99u);
    auto next = laterStart(" 66", "next.trace");
    ASSERT_TRUE(AwaitTraceLine(app.JavaFile("next.trace"), "request posted"));
    ResumeThread(listener);
    CloseHandle(listener);
    EXPECT_EQ(next->Result().exitCode, 66u) << uidriver::Describe(next->Result());
    EXPECT_EQ(app.LaterStart(" 77").exitCode, 77u);
    Finish();
    EXPECT_EQ(SecondaryCalls(app.Record()), (std::vector<std::vector<std::string>>{{"66"}, {"77"}})) << app.Record();
}

// A request that reaches the listener while the VM is still being created
// waits for it, and is served once it exists: the VM is let go only once
// the request's worker has started.
TEST_F(SingleInstance, RequestBeforeTheVmExistsIsServedOnceItDoes) {
    Event creating("creating"), create("create"), threadStarted("thread");
    app.World("secondaryMain=returnarg 0", "createawait=" + create.Name() + "\nnotify=create.waiting " +
                                               creating.Name() + "\nthreadnotify=" + threadStarted.Name() + "\n");
    first = app.StartFirst();
    ASSERT_TRUE(creating.Wait()) << uidriver::Describe(first->Result());
    ResetEvent(threadStarted.Handle());  // the Java main thread's start
    HandMadeLaterStart later;
    ASSERT_TRUE(later.Post(app.Options("", true).program, {"5", "early"}));
    ASSERT_TRUE(threadStarted.Wait()) << "no worker for the request";
    int answer = 0;
    EXPECT_FALSE(later.Answer(0, answer)) << "answered " << answer << " before the VM existed";
    create.Set();
    ASSERT_TRUE(later.Answer(30000, answer));
    EXPECT_EQ(answer, 5);
    ASSERT_TRUE(app.started.Wait());
    Finish();
    std::string record = app.Record();
    EXPECT_EQ(SecondaryCalls(record), (std::vector<std::vector<std::string>>{{"5", "early"}})) << record;
    EXPECT_LT(record.find("create.result=0"), record.find("secondaryMain")) << record;
    EXPECT_EQ(record.find("no VM"), std::string::npos) << record;
}

// A request waiting for a VM that then fails to start is released at once,
// while the first instance still shows why, not at its end.
TEST_F(SingleInstance, RequestWaitingForAVmThatFailsIsReleasedAtOnce) {
    Event creating("creating"), create("create"), answered("answered");
    app.World("secondaryMain=returnint 5",
              "create=-1\ncreateawait=" + create.Name() + "\nnotify=create.waiting " + creating.Name() + "\n");
    uidriver::RunOptions options = app.Options("", true);
    options.onWindow = [&](HWND, const uidriver::SeenWindow&, size_t) {
        answered.Wait(60000);  // the box stays until the later start has its answer
        return uidriver::Action{};
    };
    first = std::make_unique<uidriver::Background>(options);
    ASSERT_TRUE(creating.Wait()) << uidriver::Describe(first->Result());
    HandMadeLaterStart later;
    ASSERT_TRUE(later.Post(options.program, {"early"}));
    create.Set();
    int answer = -7;
    EXPECT_TRUE(later.Answer(20000, answer)) << "released only at the teardown";
    EXPECT_EQ(answer, 0);
    answered.Set();
    const uidriver::RunResult& result = first->Result();
    EXPECT_EQ(result.exitCode, 0xFFFFFFFFUL) << uidriver::Describe(result);
    ASSERT_EQ(result.windows.size(), 1u) << uidriver::Describe(result);
    EXPECT_EQ(result.windows[0].MessageText(), "JNI exception: failed to create the Java VM\nReason: unknown.\n");
    EXPECT_TRUE(SecondaryCalls(app.Record()).empty()) << app.Record();
    EXPECT_EQ(app.Record().find("attach="), std::string::npos) << app.Record();
    first.reset();
}

TEST_F(SingleInstance, CoordinationStaysOffUnlessExactlyYes) {
    const char* const settings[] = {"Single Instance=Yes", "Single Instance=YES",
                                    "Application Type=service\r\nSingle Instance=yes"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        SingleInstanceApp off;
        ASSERT_TRUE(off.Ready());
        off.Ini(setting);
        off.World("secondaryMain=returnint 8");
        auto one = off.StartFirst();
        ASSERT_TRUE(off.started.Wait());
        // The second start runs an application of its own, in a world of its own.
        Event secondStarted("second");
        off.World("secondaryMain=returnint 8", "", "second.txt", secondStarted.Name());
        auto two = std::make_unique<uidriver::Background>(off.Options(" again", true, "second.txt"));
        EXPECT_TRUE(secondStarted.Wait()) << uidriver::Describe(two->Result());
        off.release.Set();
        EXPECT_EQ(one->Result().exitCode, 0u) << uidriver::Describe(one->Result());
        EXPECT_EQ(two->Result().exitCode, 0u) << uidriver::Describe(two->Result());
        for (const char* world : {"world.txt", "second.txt"}) {
            std::string record = off.Record(world);
            EXPECT_EQ(SecondaryCalls(record).size(), 0u) << record;
            EXPECT_EQ(RecordValues(record, "create.result"), std::vector<std::string>{"0"}) << record;
        }
    }
}

TEST_F(SingleInstance, CopiesInTwoFoldersRunIndependently) {
    SingleInstanceApp other;
    ASSERT_TRUE(other.Ready());
    Start("secondaryMain=returnint 1");
    other.World("secondaryMain=returnint 2");
    auto otherFirst = other.StartFirst();
    ASSERT_TRUE(other.started.Wait()) << "the copy elsewhere became a first instance of its own";
    EXPECT_EQ(app.LaterStart(" here").exitCode, 1u);
    EXPECT_EQ(other.LaterStart(" there").exitCode, 2u);
    other.release.Set();
    EXPECT_EQ(otherFirst->Result().exitCode, 0u);
    Finish();
    EXPECT_EQ(SecondaryCalls(app.Record()), (std::vector<std::vector<std::string>>{{"here"}}));
    EXPECT_EQ(SecondaryCalls(other.Record()), (std::vector<std::vector<std::string>>{{"there"}}));
}

// The folder's name ends in a trail byte equal to "\": the object name keeps
// it, and a double-byte argument reaches secondaryMain as its character.
TEST(SingleInstanceCodePage932, DoubleByteFolderAndArgumentsAreHandedOverIntact) {
    ASSERT_EQ(GetACP(), 932u) << "run this group with LC_ALL=ja_JP.UTF-8";
    SingleInstanceApp app("\x95\x5C");
    ASSERT_TRUE(app.Ready());
    app.World("secondaryMain=returnint 11");
    auto first = app.StartFirst();
    ASSERT_TRUE(app.started.Wait()) << uidriver::Describe(first->Result());
    auto result = app.LaterStart(" \x95\x5C \x82\xa0");
    EXPECT_EQ(result.exitCode, 11u) << uidriver::Describe(result);
    app.release.Set();
    EXPECT_EQ(first->Result().exitCode, 0u) << uidriver::Describe(first->Result());
    // U+8868 and U+3042 as UTF-8.
    EXPECT_EQ(SecondaryCalls(app.Record()),
              (std::vector<std::vector<std::string>>{{"\xe8\xa1\xa8", "\xe3\x81\x82"}})) << app.Record();
}

}  // namespace
