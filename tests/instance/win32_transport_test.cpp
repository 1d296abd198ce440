// The Windows hand-over on the fake seam, with the core deciding around it.
#include "instance/win32/win32_transport.h"

#include <string.h>

#include <string>
#include <vector>

#include "instance/instance_sync.h"
#include "instance/single_instance.h"
#include "launcher/launcher.h"
#include "state/trace.h"
#include "support/fake_platform.h"
#include "support/string_lists.h"

namespace {

// The instance object name for the executable path "C:\Apps\Tool\run.exe", as the first row of the
// name test derives it; the mutexes and the event used below append "|lock", "|first" or "|taken"
// to it.
const std::string kName = "C:_Apps_Tool_run.exe";

// Casts the generic transport pointer without a null check, so it may only be called while set-up
// has left a transport in place.
Win32Transport& Transport(const Launcher& launcher) { return *static_cast<Win32Transport*>(launcher.instance.transport); }

// The two-argument std::string constructor copies all kPackedArgumentsSize bytes, embedded NULs
// included, so the separators between packed arguments can be compared.
std::string Area(const InstanceBlock& block) { return std::string(block.packedArguments, kPackedArgumentsSize); }

class SingleInstance : public WithFakeSystem {
protected:
    void SetUp() override {
        WithFakeSystem::SetUp();
        // Exactly lowercase "yes" is the only value the set-up test shows switching coordination
        // on.
        fake.Ini()["Application"]["Single Instance"] = "yes";
    }
    // Find returns null when no object has that name, so this may only be used after set-up has
    // created or opened the block under kName.
    InstanceBlock& SharedBlock() { return *reinterpret_cast<InstanceBlock*>(&fake.Find(kName)->memory[0]); }
};

TEST(InstanceObjectName, BackslashesOnlyBecomeUnderscoresAndCaseStays) {
    struct Case {
        bool dbcs;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {false, "C:\\Apps\\Tool\\run.exe", "C:_Apps_Tool_run.exe"},
        {false, "d:\\My Apps\\Run.EXE", "d:_My Apps_Run.EXE"},
        {false, "\\\\server\\share\\a.b\\run", "__server_share_a.b_run"},
        // The trail byte 0x5C of a double-byte character is not a backslash.
        {true, "C:\\\x95\x5C\\run.exe", "C:_\x95\x5C_run.exe"},
    };
    for (const Case& c : cases) {
        // Each row resets the fake so the code page choice of one row does not carry into the
        // next.
        ResetFake();
        // With double-byte handling on, the byte after a lead byte is read as part of that
        // character, so the following 0x5C is kept as it is.
        Fake().codePage932 = c.dbcs;
        EXPECT_STREQ(InstanceObjectName(c.path).c_str(), c.name) << c.path;
    }
}

// An object's name holds at most 259 characters: a longer path turned
// single instance off without a word.
TEST_F(SingleInstance, ALongExecutablePathIsNamedByADigest) {
    // The folder has 283 characters ("C:\" plus 280), and prefixes of it set the exact path
    // lengths below.
    const std::string folder = "C:\\" + std::string(280, 'f');
    const struct {
        std::string path;
        bool digest;
    } cases[] = {
        {folder.substr(0, 253 - 8) + "\\run.exe", false},  // the longest name that fits
        {folder.substr(0, 254 - 8) + "\\run.exe", true},
        {folder + "\\toolboxx\\run.exe", true},               // 300 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        ResetFake();
        fake.modulePath = c.path;
        // ResetFake clears what the fixture's SetUp wrote, so the setting is written again for
        // each row.
        fake.Ini()["Application"]["Single Instance"] = "yes";
        // The call's result is turned into a std::string through c_str() so it can be compared and
        // stored below.
        std::string name = InstanceObjectName(c.path.c_str()).c_str();
        // rfind with position 0 can only match at the start, so this asks whether the name begins
        // with the "kindling-" prefix that marks a digest.
        EXPECT_EQ(name.rfind("kindling-", 0) == 0, c.digest) << name;
        // The 6 leaves room for the longest suffix added to the name, "|first" or "|taken", and
        // 259 is the bound given above.
        EXPECT_LE(name.size() + 6, 259u);
        Launcher launcher;
        ASSERT_TRUE(SetUpSingleInstance(launcher));
        EXPECT_TRUE(launcher.instance.singleInstance && launcher.instance.isFirstInstance) << name;
        // The shared block must have been created under exactly the computed name, digest or not.
        ASSERT_NE(fake.Find(name), nullptr);
        // Another path, another name; the same path, the same one.
        EXPECT_NE(InstanceObjectName((c.path + "x").c_str()).c_str(), name);
        EXPECT_EQ(InstanceObjectName(c.path.c_str()).c_str(), name);
    }
}

// ---- set-up ----------------------------------------------------------------

TEST_F(SingleInstance, OnlyExactlyYesTurnsCoordinationOnAndServiceSkipsIt) {
    struct Case {
        const char* type;
        const char* single;
        bool on;
        std::vector<std::string> reads;
    };
    // profileReads records keys in the order they are read, so this also fixes the order: the type
    // first, then the switch.
    const std::vector<std::string> both = {"Application/Application Type", "Application/Single Instance"};
    const Case cases[] = {
        {"", "yes", true, both},
        {"", "Yes", false, both},
        {"", "YES", false, both},
        {"", "true", false, both},
        {"", "", false, both},
        {"service", "yes", false, {"Application/Application Type"}},
        {"Service", "yes", true, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.single);
        ResetFake();
        Fake().Ini()["Application"]["Application Type"] = c.type;
        Fake().Ini()["Application"]["Single Instance"] = c.single;
        Launcher launcher;
        // Set-up reports success whether or not coordination is on; false is kept for ending the
        // launch, as the test for a missing configuration path shows.
        EXPECT_TRUE(SetUpSingleInstance(launcher));
        EXPECT_EQ(launcher.instance.singleInstance, c.on);
        EXPECT_EQ(launcher.instance.isFirstInstance, c.on);
        EXPECT_EQ(Fake().profileReads, c.reads);
        EXPECT_EQ(Fake().Find(kName) != nullptr, c.on);
        // A first instance starts exactly one thread, its listener; with coordination off nothing
        // is started.
        EXPECT_EQ(Fake().startedThreads.size(), c.on ? 1u : 0u);
    }
}

TEST_F(SingleInstance, FirstInstancePublishesItsMessageAndListener) {
    Launcher launcher;
    ASSERT_TRUE(SetUpSingleInstance(launcher));
    ASSERT_TRUE(launcher.instance.singleInstance && launcher.instance.isFirstInstance);
    ASSERT_EQ(fake.startedThreads.size(), 1u);
    // The listener receives the transport itself as its parameter, so it needs no global state.
    EXPECT_EQ(fake.startedThreads[0].routine, &InstanceListener);
    EXPECT_EQ(fake.startedThreads[0].parameter, launcher.instance.transport);
    // 0xC0DE is the message id the fake hands out when asked to register a message; later starts
    // read it from offset 4 of the block.
    EXPECT_EQ(SharedBlock().messageId, 0xC0DEu);
    EXPECT_EQ(SharedBlock().listenerThreadId, fake.startedThreads[0].id);
    // 1056 bytes: the listener thread id at 0, the message id at 4, the 1040-byte argument area at
    // 8, the request number at 1048, and 4 bytes after that.
    EXPECT_EQ(fake.Find(kName)->memory.size(), 1056u);
    EXPECT_NE(Transport(launcher).listener, nullptr);
}

TEST_F(SingleInstance, SetUpFailuresTurnCoordinationOffAndReleaseWhatWasOpened) {
    struct Case {
        const char* name;
        void (*fail)(FakeSystem&);
    };
    // Each row makes one step of set-up fail, from creating the mapping through to the lock that
    // guards state inside the process.
    const Case cases[] = {
        {"mapping", [](FakeSystem& f) { f.sharedMemoryFails = true; }},
        {"view", [](FakeSystem& f) { f.mapFails = true; }},
        {"message", [](FakeSystem& f) { f.registeredMessage = 0; }},
        {"listener", [](FakeSystem& f) { f.threadWithIdFails = true; }},
        {"in-process lock", [](FakeSystem& f) { f.mutexFails = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        c.fail(Fake());
        Launcher launcher;
        EXPECT_TRUE(SetUpSingleInstance(launcher));
        EXPECT_FALSE(launcher.instance.singleInstance);
        EXPECT_EQ(launcher.instance.transport, nullptr);
        // The block may not exist at all when creating the mapping failed; when it does exist,
        // every handle opened on it must have been closed.
        if (FakeObject* block = Fake().Find(kName)) {
            EXPECT_EQ(block->closes, block->opens);
        }
    }
}

TEST_F(SingleInstance, NoConfigurationPathEndsTheLaunch) {
    // Without the executable's path no configuration can be found, and this is the one failure
    // that makes set-up return false.
    fake.modulePathError = 5;
    Launcher launcher;
    EXPECT_FALSE(SetUpSingleInstance(launcher));
    EXPECT_FALSE(launcher.instance.singleInstance);
}

// ---- a later start ---------------------------------------------------------

TEST_F(SingleInstance, LaterStartWritesItsArgumentsAndPostsItsThread) {
    // Fakes a first instance whose block already names listener thread 700 and message 0xC0DE.
    fake.RunningFirstInstance(700, 0xC0DE);
    Launcher launcher;
    launcher.arguments = List({"doc.txt", "-x"});
    ASSERT_TRUE(SetUpSingleInstance(launcher));
    EXPECT_TRUE(launcher.instance.singleInstance);
    EXPECT_FALSE(launcher.instance.isFirstInstance);
    EXPECT_TRUE(fake.startedThreads.empty());
    // Each argument ends with its own NUL and one more NUL ends the list: "doc.txt\0" (8) + "-x\0"
    // (3) + "\0" (1) = 12 bytes.
    EXPECT_EQ(Area(SharedBlock()).substr(0, 12), std::string("doc.txt\0-x\0\0", 12));
    ASSERT_EQ(fake.posts.size(), 1u);
    EXPECT_EQ(fake.posts[0].thread, 700u);
    EXPECT_EQ(fake.posts[0].message, 0xC0DEu);
    EXPECT_EQ(fake.posts[0].wParam, 100);  // the posting thread, which has its queue already
    // The posting thread must own a message queue before it posts, or the answer to its wParam
    // would have nowhere to arrive.
    EXPECT_TRUE(fake.queues.count(100));
    // The turn lock stays held after posting; the waits below show it released once the answer or
    // the listener's end is known.
    EXPECT_TRUE(fake.Find(kName + "|lock")->held);
}

// One argument of 1039 bytes needs its NUL and the closing NUL, 1041 bytes, one more than the
// 1040-byte area.
TEST_F(SingleInstance, LaterStartWhoseArgumentsDoNotFitContactsNobody) {
    FakeObject& block = fake.RunningFirstInstance();
    Launcher launcher;
    launcher.arguments = List({std::string(1039, 'z')});
    EXPECT_FALSE(SetUpSingleInstance(launcher));
    EXPECT_TRUE(fake.posts.empty());
    // The fit is checked before any turn is taken, so the lock object is never even created.
    EXPECT_EQ(fake.Find(kName + "|lock"), nullptr);
    // The argument area, bytes 8 to 1047 of the block, must be left untouched.
    EXPECT_EQ(std::string(&block.memory[8], 1040), std::string(1040, '\0'));
}

TEST_F(SingleInstance, LaterStartRetriesWhileTheFirstInstanceIsStillStarting) {
    struct Case {
        const char* name;
        unsigned listener, message;
        int postFailures;
        // The rows cover a listener published late, a message published late, posts that fail a
        // few times, and the two ways the retries run out; 1 << 20 failures are never exhausted
        // within the bound.
        int publishAfterPauses;  // -1: never
        bool posted;
    };
    const Case cases[] = {
        {"listener not published yet", 0, 0xC0DE, 0, 3, true},
        {"message not published yet", 700, 0, 0, 1, true},
        {"listener without its queue yet", 700, 0xC0DE, 4, -1, true},
        {"nobody ever listens", 0, 0, 0, -1, false},
        {"the post always fails", 700, 0xC0DE, 1 << 20, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        FakeObject& block = Fake().RunningFirstInstance(c.listener, c.message);
        // The reply queue of thread 700 exists from the start, so a post fails only while the
        // block is unpublished or postFailures remain.
        Fake().queues[700];
        Fake().postFailures = c.postFailures;
        Fake().onPause = [&]() {
            // The hook publishes the listener and the message at offsets 0 and 4 once the pause
            // count reaches the row's number; -1 can never equal a size, so it never publishes.
            if (static_cast<int>(Fake().pauses.size()) != c.publishAfterPauses) return;
            unsigned listener = 700, message = 0xC0DE;
            memcpy(&block.memory[0], &listener, 4);
            memcpy(&block.memory[4], &message, 4);
        };
        Launcher launcher;
        EXPECT_EQ(SetUpSingleInstance(launcher), c.posted);
        EXPECT_EQ(Fake().posts.size(), c.posted ? 1u : 0u);
        unsigned long waited = 0;
        // Sums the lengths of all pauses to measure how long the later start kept retrying.
        for (unsigned pause : Fake().pauses) waited += pause;
        if (c.posted) {
            EXPECT_LT(waited, kPostRetryMs);
        } else {
            EXPECT_GE(waited, kPostRetryMs);  // bounded, and not given up early
            EXPECT_LT(waited, kPostRetryMs + 100);
        }
    }
}

TEST_F(SingleInstance, LaterStartsTakeTurnsWithTheSharedArea) {
    struct Case {
        const char* name;
        bool heldByOther, abandoned;
        bool handedOver;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"its last holder died with it", false, true, true},
        {"held past the bound", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        FakeObject& block = Fake().RunningFirstInstance();
        // Creating the lock ahead of set-up lets a row mark it as held by another process or
        // abandoned by a holder that died.
        FakeObject& lock = Fake().Named("mutex", kName + "|lock");
        lock.heldByOther = c.heldByOther;
        lock.abandoned = c.abandoned;
        Fake().Named("event", kName + "|taken").signalled = true;  // left over from a start that gave up
        Launcher launcher;
        launcher.arguments = List({"mine"});
        // An abandoned lock still counts as a turn taken, while a lock held past the bound gives
        // the hand-over up.
        EXPECT_EQ(SetUpSingleInstance(launcher), c.handedOver);
        EXPECT_EQ(Fake().posts.size(), c.handedOver ? 1u : 0u);
        // On a hand-over the argument area starts with "mine"; otherwise it must not have been
        // overwritten.
        EXPECT_EQ(std::string(&block.memory[8], 4) == "mine", c.handedOver);
        if (c.handedOver) {
            EXPECT_FALSE(Fake().Find(kName + "|taken")->signalled) << "a stale one would end the turn early";
        }
    }
}

TEST_F(SingleInstance, EachRequestIsNumberedInTheBlockAndInItsPost) {
    const struct {
        unsigned before, after;
    } cases[] = {{0, 1}, {41, 42}, {0xFFFFFFFFu, 1}};  // 0 is no number
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        FakeObject& block = Fake().RunningFirstInstance(700, 0xC0DE);
        // Writes the previous request number at offset 1048, where the later start reads,
        // increments and stores it.
        memcpy(&block.memory[1048], &c.before, 4);
        Launcher launcher;
        ASSERT_TRUE(SetUpSingleInstance(launcher));
        unsigned now = 0;
        memcpy(&now, &block.memory[1048], 4);
        EXPECT_EQ(now, c.after);
        ASSERT_EQ(Fake().posts.size(), 1u);
        // The same number travels in the post's lParam, so the listener can match a message
        // against the area's current contents.
        EXPECT_EQ(Fake().posts[0].lParam, c.after);
    }
}

// The block lives on while later starts of a first instance that died hold
// it: whoever takes the first instance's lock is the first instance.
TEST_F(SingleInstance, TheFirstInstancesLockNotTheBlockDecidesTheRole) {
    struct Case {
        const char* name;
        bool blockLeft, heldByOther, abandoned;
        bool first;
    };
    const Case cases[] = {
        {"nothing there", false, false, false, true},
        {"a block whose instance died", true, false, true, true},
        {"a block whose instance ended", true, false, false, true},
        {"a running first instance", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        if (c.blockLeft) {
            // The "|first" mutex is the first instance's own lock; whoever holds it is the running
            // first instance.
            FakeObject& lock = Fake().Named("mutex", kName + "|first");
            lock.heldByOther = c.heldByOther;
            lock.abandoned = c.abandoned;
            unsigned deadListener = 700;
            // A stale listener id 700 with a live queue is left in the block, so a wrong post to
            // it would succeed and be counted.
            memcpy(&Fake().Named("memory", kName).memory[0], &deadListener, 4);
            Fake().queues[700];
        }
        Launcher launcher;
        ASSERT_TRUE(SetUpSingleInstance(launcher));
        EXPECT_TRUE(launcher.instance.singleInstance);
        EXPECT_EQ(launcher.instance.isFirstInstance, c.first);
        EXPECT_EQ(Fake().Find(kName + "|first")->held, c.first);
        if (c.first) {
            EXPECT_EQ(SharedBlock().listenerThreadId, Fake().startedThreads[0].id);
            EXPECT_TRUE(Fake().posts.empty()) << "posted to the dead instance's listener";
            // Stopping the listener must also release the first instance's lock, so a later launch
            // can take the role.
            StopInstanceListener(launcher.instance);
            EXPECT_FALSE(Fake().Find(kName + "|first")->held) << "released with the transport";
        }
    }
}

// A later start watches the first instance's listener from its turn on: a
// first instance that ends, however, ends its later starts at once.
TEST_F(SingleInstance, ALaterStartEndsWithTheFirstInstanceWhereverItWaits) {
    struct Case {
        const char* name;
        void (*setUp)(FakeSystem&);
        int exitCode;
        size_t posts;
    };
    const Case cases[] = {
        {"ended before the turn", [](FakeSystem& f) { f.threads[700].exitCode = 77; }, 77, 0},
        {"ended while the turn was someone else's",
         [](FakeSystem& f) {
             f.Named("mutex", kName + "|lock").heldByOther = true;
             // The hook runs while the start waits for its turn and ends thread 700 there; the
             // exit code must then come back through the int cast unchanged.
             f.onWait = [&f]() { f.threads[700].exitCode = 0xC0000005; };
         },
         static_cast<int>(0xC0000005), 0},
        {"ended with its queue gone", [](FakeSystem& f) {
             // With its queue gone, every post to 700 fails and the start pauses; the pause hook
             // then ends the listener.
             f.queues.erase(700);
             f.onPause = [&f]() { f.threads[700].exitCode = 5; };
         }, 5, 0},
        {"an earlier instance's listener: the new one is watched",
         [](FakeSystem& f) {
             f.Named("mutex", kName + "|lock").heldByOther = true;
             f.onWait = [&f]() {
                 // On the first wait thread 700 is still active: it ends with 1, the block now
                 // names listener 800 and the lock is freed. On the next wait the new listener's
                 // answer 8 is queued, and it must be the post to 800 that is counted.
                 if (f.threads[700].exitCode != win::kStillActive) {
                     f.queues[100].push_back({0xC0DE, 8, 0});  // the answer of the one that took over
                     return;
                 }
                 f.threads[700].exitCode = 1;
                 unsigned next = 800;
                 memcpy(&f.Find(kName)->memory[0], &next, 4);
                 f.threads[800].id = 800;
                 f.queues[800];
                 f.Find(kName + "|lock")->heldByOther = false;
             };
         },
         8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        Fake().Ini()["Application"]["Single Instance"] = "yes";
        Fake().RunningFirstInstance(700, 0xC0DE);
        c.setUp(Fake());
        Fake().commandLine = "run.exe doc.txt";
        EXPECT_EQ(RunLauncher(nullptr), c.exitCode);
        EXPECT_EQ(Fake().posts.size(), c.posts);
        // Fewer than five pauses shows the start checks the listener's state between retries
        // instead of posting until the bound runs out.
        EXPECT_LT(Fake().pauses.size(), 5u) << "kept posting to a listener that ended";
        // The turn lock is released on every way out, including an early end.
        EXPECT_FALSE(Fake().Find(kName + "|lock")->held);
    }
}

// ---- the wait for the answer ----------------------------------------------

class LaterStartWait : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        fake.RunningFirstInstance(700, 0xC0DE);
        // Every test here starts as a later start that has already posted its request and holds
        // the lock.
        ASSERT_TRUE(SetUpSingleInstance(launcher));
        ASSERT_FALSE(launcher.instance.isFirstInstance);
    }
    // Queues a message on thread 100, the later start's own thread, where its answer arrives.
    void Queue(unsigned message, long long wParam) { fake.queues[100].push_back({message, wParam, 0}); }
    Launcher launcher;
};

TEST_F(LaterStartWait, TheAnswerIsTheExitCodeWhateverCameBeforeIt) {
    Queue(0x0401, 99);  // not ours: dropped
    Queue(0xC0DE, 7);
    EXPECT_EQ(AwaitInstanceAnswer(launcher.instance), 7);
    EXPECT_FALSE(fake.Find(kName + "|lock")->held);
}

TEST_F(LaterStartWait, MinusOneComesThroughWhole) {
    // A negative answer crosses as a 32-bit wParam and must be read back as a signed -1, not as
    // 4294967295.
    Queue(0xC0DE, static_cast<long long>(0xFFFFFFFFu));  // as a 32-bit wParam carries it
    EXPECT_EQ(AwaitInstanceAnswer(launcher.instance), -1);
}

TEST_F(LaterStartWait, WakesForTheAnswerAndHandsTheAreaOnWhenItsOwnRequestIsTaken) {
    std::vector<bool> heldAtWait;
    // The request number this start wrote into the block; it is never 0, since 0 means no number.
    unsigned own = SharedBlock().requestSequence;
    ASSERT_NE(own, 0u);
    fake.onWait = [&]() {
        heldAtWait.push_back(fake.Find(kName + "|lock")->held);
        // First the listener reads a dead start's request, then this one's.
        if (heldAtWait.size() <= 2) {
            // The first signal carries the number of an older request, so the start must keep
            // holding the lock; only the second, carrying its own number, lets it release the
            // lock. The third wait then delivers the answer.
            SharedBlock().takenSequence = heldAtWait.size() == 1 ? own - 1 : own;
            fake.Find(kName + "|taken")->signalled = true;
        }
        if (heldAtWait.size() == 3) Queue(0xC0DE, 42);
    };
    EXPECT_EQ(AwaitInstanceAnswer(launcher.instance), 42);
    EXPECT_EQ(heldAtWait, (std::vector<bool>{true, true, false}));
    // All progress comes through waits on the event and the queue, never through timed pauses.
    EXPECT_EQ(fake.pauses.size(), 0u) << "no polling";
}

TEST_F(LaterStartWait, WithoutAnAnswerTheListenersEndOrStateDecides) {
    struct Case {
        const char* name;
        bool openable, queryFails;
        unsigned long exitCode;
        int result;
    };
    // With no answer queued: an ended listener gives its exit code, a listener that cannot be
    // opened gives 0, and a state that cannot be read gives -1.
    const Case cases[] = {
        {"listener ended", true, false, 0, 0},
        {"listener ended with 3", true, false, 3, 3},
        {"listener cannot be opened", false, false, 0, 0},
        {"its state cannot be read", true, true, 259, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openable) {
            fake.threads[700].exitCode = c.exitCode;
            fake.threads[700].queryFails = c.queryFails;
        } else {
            fake.threads.erase(700);
        }
        EXPECT_EQ(AwaitInstanceAnswer(launcher.instance), c.result);
        EXPECT_FALSE(fake.Find(kName + "|lock")->held);
        // The fixture's SetUp does not run again between rows, so thread 700 is put back as it was
        // before the next row.
        fake.threads[700] = FakeThread{700, 259, false};
    }
}

// ---- the first instance's listener and workers ----------------------------

class FirstInstance : public SingleInstance {
protected:
    void SetUp() override {
        SingleInstance::SetUp();
        ASSERT_TRUE(SetUpSingleInstance(launcher));
        ASSERT_TRUE(launcher.instance.isFirstInstance);
        // The first started thread is the listener, and its id picks the queue that requests are
        // posted to.
        listenerId = fake.startedThreads[0].id;
    }
    // A later start's arguments and its request, as it would leave them.
    void Request(const std::vector<std::string>& arguments, unsigned replyThread) {
        // Writes the arguments straight into the shared area, as a later start would before
        // posting.
        ASSERT_TRUE(PackInstanceArguments(List(arguments), Transport(launcher).block->packedArguments));
        // The wParam names the thread to answer, and lParam 0 means the request carries no number.
        fake.queues[listenerId].push_back({0xC0DE, replyThread, 0});
    }
    void RunListener() {
        // The listener routine runs on the calling thread under the listener's id, so it reads the
        // listener's queue; the id is set back to 100 afterwards.
        fake.currentThreadId = listenerId;
        EXPECT_EQ(InstanceListener(launcher.instance.transport), 0u);
        fake.currentThreadId = 100;
    }
    std::vector<PostedMessage> AnswersTo(unsigned thread) {
        std::vector<PostedMessage> answers;
        for (const PostedMessage& post : fake.posts) {
            if (post.thread == thread) answers.push_back(post);
        }
        return answers;
    }
    Launcher launcher;
    unsigned listenerId = 0;
};

TEST_F(FirstInstance, ListenerTakesEachRequestsArgumentsAtOnceAndStartsAWorker) {
    Request({"one", "1"}, 201);
    fake.queues[listenerId].push_back({0x0401, 5, 0});  // other messages are dropped
    RunListener();
    Request({"two"}, 202);  // the area is free again: the first request keeps its own copy
    RunListener();
    // Three threads in all: the listener and one worker for each of the two requests.
    ASSERT_EQ(fake.startedThreads.size(), 3u);
    std::vector<std::vector<std::string>> taken;
    std::vector<unsigned> replies;
    for (size_t i = 1; i < fake.startedThreads.size(); ++i) {
        EXPECT_EQ(fake.startedThreads[i].routine, &ServeLaterStart);
        // Each worker's parameter is its own InstanceRequest, holding its copy of the arguments,
        // its reply thread and the shared state.
        auto* request = static_cast<InstanceRequest*>(fake.startedThreads[i].parameter);
        taken.push_back(Strings(request->arguments));
        replies.push_back(static_cast<unsigned>(request->replyTo));
        EXPECT_EQ(request->state, &launcher.instance);
    }
    EXPECT_EQ(taken, (std::vector<std::vector<std::string>>{{"one", "1"}, {"two"}}));
    EXPECT_EQ(replies, (std::vector<unsigned>{201, 202}));
    EXPECT_TRUE(fake.Find(kName + "|taken")->signalled);
    // The gate counts the workers started and not yet finished; the count must be back at 0 once
    // both have answered.
    EXPECT_EQ(launcher.instance.gate.workers, 2);
    // The VM never came: each worker releases its later start with 0 and ends.
    fake.queues[201];
    fake.queues[202];
    // Once the VM is announced gone, every waiting worker answers 0 and ends.
    AnnounceVmGone(launcher);
    for (size_t i = 1; i < fake.startedThreads.size(); ++i) {
        EXPECT_EQ(ServeLaterStart(fake.startedThreads[i].parameter), 0u);
    }
    ASSERT_EQ(AnswersTo(201).size(), 1u);
    EXPECT_EQ(AnswersTo(201)[0].wParam, 0);
    EXPECT_EQ(AnswersTo(201)[0].message, 0xC0DEu);
    EXPECT_EQ(AnswersTo(202).size(), 1u);
    EXPECT_EQ(launcher.instance.gate.workers, 0);
}

// A later start killed after posting lets the next one refill the area
// before the listener read it: the dead start's message must not be served
// with the next one's arguments, nor hand the area on early.
TEST_F(FirstInstance, ARequestWhoseAreaWasRefilledIsSkipped) {
    InstanceBlock& block = *Transport(launcher).block;
    Request({"66"}, 203);
    // The block and the live request agree on number 7.
    block.requestSequence = 7;
    fake.queues[listenerId].back().lParam = 7;
    // The dead start's message carries 6, which no longer matches the block's 7, so it must be
    // dropped unserved.
    fake.queues[listenerId].push_front({0xC0DE, 202, 6});  // the dead start's, posted first
    // An unnumbered request is served with whatever the area holds, so it also receives "66".
    fake.queues[listenerId].push_back({0xC0DE, 201, 0});   // a start that numbers none
    RunListener();
    ASSERT_EQ(fake.startedThreads.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        auto* request = static_cast<InstanceRequest*>(fake.startedThreads[i].parameter);
        EXPECT_EQ(Strings(request->arguments), std::vector<std::string>{"66"});
        EXPECT_NE(request->replyTo, 202) << "served the dead start's message";
    }
    EXPECT_EQ(block.takenSequence, 0u) << "the last one read";
    // Declaring the VM gone lets both workers finish, so the test leaves no worker waiting.
    AnnounceVmGone(launcher);
    for (size_t i = 1; i < 3; ++i) ServeLaterStart(fake.startedThreads[i].parameter);
}

TEST_F(FirstInstance, AnEarlyRequestWaitsUntilTheVmsFateIsKnown) {
    Request({"early"}, 201);
    RunListener();
    fake.queues[201];
    bool decidedWhileWaiting = false;
    // The hook runs while the worker waits, with nothing posted yet, and only then declares the VM
    // gone.
    fake.onWait = [&]() {
        decidedWhileWaiting = fake.posts.empty();
        AnnounceVmGone(launcher);  // the VM failed to start
    };
    ServeLaterStart(fake.startedThreads[1].parameter);
    EXPECT_TRUE(decidedWhileWaiting) << "no answer before the VM's fate was known";
    ASSERT_EQ(AnswersTo(201).size(), 1u);
    EXPECT_EQ(AnswersTo(201)[0].wParam, 0);
}

TEST_F(FirstInstance, GoneIsForGood) {
    AnnounceVmGone(launcher);
    AnnounceVmReady(launcher);
    // Gone is final: a ready announcement that comes after it leaves the state unchanged.
    EXPECT_EQ(launcher.instance.gate.state, VmState::Gone);
}

TEST_F(FirstInstance, TeardownStopsTheListenerThenReleasesEverything) {
    // Teardown posts the quit message to the listener, unmaps the block and closes it once, marks
    // the VM gone for any waiting worker, and clears the transport.
    StopInstanceListener(launcher.instance);
    ASSERT_FALSE(fake.posts.empty());
    EXPECT_EQ(fake.posts.back().thread, listenerId);
    EXPECT_EQ(fake.posts.back().message, win::kQuitMessage);
    EXPECT_EQ(fake.unmapped, std::vector<std::string>{kName});
    EXPECT_EQ(fake.Find(kName)->closes, 1);
    EXPECT_EQ(launcher.instance.gate.state, VmState::Gone);
    EXPECT_EQ(launcher.instance.transport, nullptr) << "released with the listener";
}

// ---- the launch of a later start ------------------------------------------

TEST_F(SingleInstance, LaterStartReadsTwoKeysLoadsNothingAndEndsWithTheAnswer) {
    fake.RunningFirstInstance(700, 0xC0DE);
    // Java and splash settings are present only to show that a later start never reads them.
    fake.Ini()["Java Runtime Environment"]["Main Class"] = "com.example.App";
    fake.Ini()["Display"]["Splash Screen"] = "splash.bmp";
    fake.commandLine = "run.exe doc.txt";
    // The answer 9 is queued at the first wait, as the first instance would send it.
    fake.onWait = [&]() { fake.queues[100].push_back({0xC0DE, 9, 0}); };
    EXPECT_EQ(RunLauncher(nullptr), 9);
    EXPECT_EQ(fake.profileReads,
              (std::vector<std::string>{"Application/Application Type", "Application/Single Instance"}));
    EXPECT_TRUE(fake.loadedLibraries.empty());
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_TRUE(fake.threadStackSizes.empty()) << "no splash and no Java main thread";
    // The later start also unmaps the block before the process ends.
    EXPECT_EQ(fake.unmapped, std::vector<std::string>{kName});
    EXPECT_FALSE(fake.Find(kName + "|lock")->held);
}

TEST_F(SingleInstance, TraceNamesTheRoleAndTheAnswer) {
    fake.environment["KINDLING_TRACE"] = "C:\\trace.txt";
    // StartTrace reads KINDLING_TRACE, so the file named there collects the lines written below.
    StartTrace();
    {
        Launcher first;
        // The first launcher goes out of scope before the later start is faked.
        ASSERT_TRUE(SetUpSingleInstance(first));
    }
    fake.RunningFirstInstance(700, 0xC0DE);
    fake.onWait = [&]() { fake.queues[100].push_back({0xC0DE, 9, 0}); };
    {
        Launcher later;
        ASSERT_TRUE(SetUpSingleInstance(later));
        EXPECT_EQ(AwaitInstanceAnswer(later.instance), 9);
    }
    fake.environment.erase("KINDLING_TRACE");
    // StartTrace is called again with the variable removed, before the trace file's contents are
    // checked.
    StartTrace();
    EXPECT_EQ(fake.appendedFiles["C:\\trace.txt"],
              "single instance: first instance, listening as C:_Apps_Tool_run.exe\r\n"
              "single instance: later start of C:_Apps_Tool_run.exe, waiting for its turn\r\n"
              "single instance: later start of C:_Apps_Tool_run.exe, request posted\r\n"
              "single instance: answer 9\r\n");
}

TEST_F(SingleInstance, LaterStartWhoseRequestCannotBePostedEndsWithMinusOne) {
    fake.RunningFirstInstance(0, 0);  // a first instance that never publishes its listener
    fake.commandLine = "run.exe doc.txt";
    // A request that can never be posted ends the launch with -1, without a message box and
    // without loading any library.
    EXPECT_EQ(RunLauncher(nullptr), -1);
    EXPECT_TRUE(fake.boxes.empty());
    EXPECT_TRUE(fake.loadedLibraries.empty());
}

}  // namespace
