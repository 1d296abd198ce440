// An in-memory operating system for the portable core: INI files, a string
// table, a module path, and a record of every box and directory change.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "instance/win32/win32_rendezvous.h"
#include "platform/platform.h"
#include "state/trace.h"

struct ShownBox {
    os::Handle owner;
    std::string text;
    bool hasCaption;
    unsigned style;
};

struct ProfileWrite {
    std::string section, key, value, file;
};

// A kernel object of the single-instance seam: shared memory, mutex or event.
struct FakeObject {
    std::string kind;  // "memory", "mutex", "event"
    std::string name;  // empty: unnamed
    std::vector<char> memory;
    bool manualReset = false;
    bool signalled = false;
    bool held = false;       // a mutex this process holds
    bool heldByOther = false;  // a mutex another process holds
    bool abandoned = false;  // its holder died with it
    int opens = 0;
    int closes = 0;
    bool splashReady = false;  // the splash's: its calls are recorded with the splash's
};

struct FakeThread {
    unsigned id = 0;
    unsigned long exitCode = 259;
    bool queryFails = false;
};

struct StartedThread {
    os::ThreadRoutine routine;
    void* parameter;
    unsigned id;
};

struct PostedMessage {
    unsigned thread, message;
    long long wParam;
    unsigned lParam;
};

struct FakeSystem {
    FakeSystem();  // with the product's string table
    bool codePage932 = false;  // lead bytes 0x81-0x9F and 0xE0-0xFC
    bool vmReadsAscii = false;  // ToVmBytes: every byte past 0x7F has no form for the VM
    std::map<std::string, std::string> shortPaths;  // ShortPathWhereNeeded's answers
    long long charSteps = 0;   // calls of os::CharSize: the work of every character scan
    int environmentReads = 0;  // calls of os::ReadEnvironment
    std::string commandLine = "run.exe";
    std::string modulePath = "C:\\Apps\\Tool\\run.exe";
    unsigned long modulePathError = 0;  // non-zero: the module path cannot be had
    // file -> section -> key -> value
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> iniFiles;
    std::map<unsigned, std::string> texts;  // the string table; tests may change it
    int moduleInitResult = 0;
    os::Handle activeWindow = nullptr;

    // The missing-runtime dialog: the folder the user picks (none when empty)
    // and how the dialog ends.
    std::string dialogPick;
    int dialogResult = 2;
    std::vector<std::string> dialogMessages;
    std::vector<std::string> dialogPassedOver;  // the line under each dialog's message
    os::Handle dialogOwner = nullptr;
    // The uncaught-exception report: its texts and how it ends.
    std::vector<std::u16string> exceptionReports;
    int exceptionDialogResult = 1;

    std::set<std::string> files;  // every path PathExists knows, folders included
    struct RegistryKey {
        std::vector<std::string> subkeys;  // in enumeration order
        std::map<std::string, std::string> values;
        std::set<std::string> expandable;  // values of type REG_EXPAND_SZ
    };
    std::map<std::string, RegistryKey> registry;  // key path below HKEY_LOCAL_MACHINE
    std::map<std::string, RegistryKey> userRegistry;  // below HKEY_CURRENT_USER
    std::map<std::string, std::string> fileContents;  // files that can be read (PathExists knows them too)
    // Fast Start's files: stamps (size, time) FileStamp answers, folders
    // MakeFolder cannot make, locks another process holds, and the calls.
    std::map<std::string, std::pair<unsigned long long, unsigned long long>> stamps;
    std::set<std::string> unmakeableFolders;
    std::set<std::string> locksHeldElsewhere;
    std::vector<std::string> locksTaken, renames, removals;
    // StartBackground: "program VARIABLE=value" of each start; it fails while
    // backgroundFails is set.
    std::vector<std::string> backgroundStarts;
    bool backgroundFails = false;
    // RunProgram: each call's program and arguments, space-separated; the
    // program's work (called with its arguments) and its exit code.
    std::vector<std::string> programsRun;
    std::function<unsigned long(const std::vector<std::string>&)> programRuns;
    bool waitedForInputEnd = false;  // WaitForInputEnd
    std::string currentDir = "C:\\Work";  // what relative paths are made absolute against
    std::map<std::string, std::string> appendedFiles;  // AppendToFile, by path
    std::string standardError;  // what reached the process's standard error
    // A child process whose output is read: each box printed to stdout at once
    // (the VM may end the process), standard error written through.
    bool echoBoxes = false;
    struct Library {
        unsigned long loadError = 0;  // non-zero: the load fails with it
        std::set<std::string> exports;
    };
    std::map<std::string, Library> libraries;
    std::map<std::string, std::string> environment;  // also what %NAME% expands to
    unsigned long long totalPhysicalMemory = 2147483648ULL;
    bool threadStartFails = false;
    std::vector<unsigned> threadStackSizes;
    std::vector<std::string> loadedLibraries;
    std::vector<std::string> dependencyFolders;

    // The splash: every call of its thread and window in order ("new autoClose=0",
    // "create shadow=1", "place <picture>", "show", "loop", "destroy", "stop", "delete"),
    // and the window it creates (null: creation fails).
    std::vector<std::string> splashCalls;
    // The next unnamed event is the splash's readiness event ("signal", "raise",
    // "close signal" among the calls above).
    bool splashEventDue = false;
    os::Handle splashWindowHandle = reinterpret_cast<os::Handle>(0x5a11);

    std::vector<ShownBox> boxes;
    std::vector<std::string> currentDirChanges;
    std::vector<ProfileWrite> profileWrites;
    std::vector<std::string> profileReads;  // "section/key" in call order, one per call
    std::vector<unsigned long> profileReadSizes;
    // The platform's rules: Windows', or (posixRules) those of Linux, whose
    // arguments come split (splitArguments) and whose links resolve (links).
    bool posixRules = false;
    std::vector<std::string> splitArguments;
    std::map<std::string, std::string> links;  // a path -> what it resolves to
    bool userInterfacePrepared = false;
    bool moduleTerminated = false;

    // Single instance. Named objects another process made are put here by the
    // test; StartThreadWithId only records the thread, tests run it.
    std::deque<FakeObject> objects;
    std::map<std::string, size_t> namedObjects;
    bool sharedMemoryFails = false, mapFails = false, mutexFails = false;
    unsigned registeredMessage = 0xC0DE;  // 0: registration fails
    bool threadWithIdFails = false;
    unsigned nextThreadId = 500;
    unsigned currentThreadId = 100;
    std::vector<StartedThread> startedThreads;
    std::map<unsigned, FakeThread> threads;  // what OpenThreadById finds
    std::map<unsigned, std::deque<win::ThreadMessage>> queues;  // threads with a message queue
    int postFailures = 0;  // posts refused before they go through
    std::vector<PostedMessage> posts;
    std::function<void(const PostedMessage&)> onPost;
    std::vector<std::string> unmapped;
    unsigned long now = 0;
    std::vector<unsigned> pauses;
    std::function<void()> onPause;  // after the clock moved
    std::function<void()> onWait;   // when a wait would block
    int waits = 0;

    // A named object as another process made it.
    FakeObject& Named(const std::string& kind, const std::string& name);
    FakeObject* Find(const std::string& name);
    // The block of a running first instance: listener and message published.
    FakeObject& RunningFirstInstance(unsigned listenerId = 700, unsigned message = 0xC0DE);

    // Registers an installation: subkey `version` under `key`, with JavaHome.
    void Register(const std::string& key, const std::string& version, const std::string& javaHome);
    // A readable file, known to PathExists as well.
    void WriteFile(const std::string& path, const std::string& content);
    // The INI file the launcher at modulePath reads.
    std::map<std::string, std::map<std::string, std::string>>& Ini();
};

// The fake every os:: call goes to; reset before each test.
FakeSystem& Fake();
void ResetFake();
// Copies as the platform does: at most size - 1 characters and a NUL.
unsigned long FakeCopyOut(const std::string& value, char* buffer, unsigned long size);

#include <gtest/gtest.h>

// Base of every test that runs portable code against the fake.
class WithFakeSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        StartTrace();  // off: the fresh environment names no trace file
    }
    FakeSystem& fake = Fake();
};
