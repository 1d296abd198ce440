// The core's decisions, against a transport that records what it was asked.
#include "instance/single_instance.h"

#include <string>
#include <vector>

#include "instance/instance_arguments.h"
#include "instance/instance_sync.h"
#include "launcher/launcher.h"
#include "support/fake_platform.h"

namespace {

// Holds what the fake transport returns from each call, the log of the calls it records, and the
// requests handed to workers it started.
struct Script {
    JoinResult joined = JoinResult::First;
    bool listens = true, startsWorkers = true, handsOver = true;
    TurnResult turn = TurnResult::Taken;
    AwaitResult awaited = AwaitResult::Answered;
    int answer = 0;
    std::vector<std::string> calls;
    std::vector<InstanceRequest*> workers;
};

// Each override logs its call or returns the scripted result. Join and Listen also name the step
// in failed, which the core traces when it turns coordination off. The destructor logs "released",
// so the log shows when the core lets the transport go.
class FakeTransport : public InstanceTransport {
public:
    explicit FakeTransport(Script& script) : script(script) {}
    ~FakeTransport() override { script.calls.push_back("released"); }
    JoinResult Join(const String&, const char*& failed) override {
        failed = "joining";
        return script.joined;
    }
    const String& Name() const override { return name; }
    bool Listen(InstanceState&, const char*& failed) override {
        failed = "listening";
        return script.listens;
    }
    // Only a started worker's request is kept, so it can be served later as that worker would
    // serve it.
    bool StartWorker(os::ThreadRoutine, void* request) override {
        if (script.startsWorkers) script.workers.push_back(static_cast<InstanceRequest*>(request));
        return script.startsWorkers;
    }
    void Answer(const InstanceRequest&, int answer) override { script.calls.push_back("answer " + std::to_string(answer)); }
    void Finish(InstanceRequest&) override { script.calls.push_back("finish"); }
    void StopListening() override { script.calls.push_back("stop"); }
    TurnResult TakeTurn(unsigned) override {
        script.calls.push_back("turn");
        return script.turn;
    }
    bool HandOver(const StringList&) override {
        script.calls.push_back("hand over");
        return script.handsOver;
    }
    AwaitResult Await(int& answer) override {
        answer = script.answer;
        return script.awaited;
    }
    void TurnedOff(const char* failed) override { script.calls.push_back(std::string("off: ") + failed); }

private:
    Script& script;
    String name = "the rendezvous";
};

class InstanceCore : public WithFakeSystem {
protected:
    // Turns single instance on and gives JoinInstance a new FakeTransport, whose release then
    // shows up in script.calls.
    bool Join(const std::vector<const char*>& arguments = {}) {
        state.singleInstance = true;
        StringList list;
        for (const char* argument : arguments) list.Append(argument);
        return JoinInstance(state, new FakeTransport(script), "/apps/run", list);
    }
    Script script;
    InstanceState state;
};

TEST_F(InstanceCore, AFailedSetUpTurnsCoordinationOffAndReleasesTheTransport) {
    struct Case {
        const char* name;
        // Each case breaks one step of the set-up: the join, the events behind the gate through
        // fake.mutexFails, or the listen.
        void (*fail)(Script&, FakeSystem&);
        const char* traced;
    };
    const Case cases[] = {
        {"join", [](Script& s, FakeSystem&) { s.joined = JoinResult::Failed; }, "joining"},
        {"the gate", [](Script&, FakeSystem& f) { f.mutexFails = true; }, "making its events"},
        {"listen", [](Script& s, FakeSystem&) { s.listens = false; }, "listening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        // With the trace variable naming a file, the core's trace lines are collected in
        // fake.appendedFiles under that path.
        fake.environment["KINDLING_TRACE"] = "C:\\trace.txt";
        StartTrace();
        script = Script();
        state = InstanceState();
        c.fail(script, fake);
        // Join still returns true: the start goes on alone, with coordination off, no
        // first-instance role and no transport kept.
        EXPECT_TRUE(Join());
        EXPECT_FALSE(state.singleInstance);
        EXPECT_FALSE(state.isFirstInstance);
        EXPECT_EQ(state.transport, nullptr);
        // Told why before it goes, so that the platform can say so.
        EXPECT_EQ(script.calls, (std::vector<std::string>{std::string("off: ") + c.traced, "released"}));
        // The trace line names the failed step and ends in CRLF.
        EXPECT_EQ(fake.appendedFiles["C:\\trace.txt"], std::string("single instance: off, ") + c.traced + " failed\r\n");
    }
}

TEST_F(InstanceCore, ALaterStartHandsOverOnlyWhatFitsAndOnlyInItsTurn) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        TurnResult turn;
        bool handsOver;
        bool result;
        std::vector<std::string> calls;
    };
    const std::string tooLong(1039, 'z');
    const Case cases[] = {
        {"its turn", {"a"}, TurnResult::Taken, true, true, {"turn", "hand over"}},
        {"a dead start's turn", {"a"}, TurnResult::TakenOver, true, true, {"turn", "hand over"}},
        {"no turn", {"a"}, TurnResult::Refused, true, false, {"turn"}},
        // Its answer is then what the first instance's end leaves.
        {"the first instance ended while it waited", {"a"}, TurnResult::FirstEnded, true, true, {"turn"}},
        {"nobody listens", {"a"}, TurnResult::Taken, false, false, {"turn", "hand over"}},
        {"too long: nobody is contacted", {tooLong.c_str()}, TurnResult::Taken, true, false, {}},
    };
    // The 1039 'z' characters and their NULs need 1041 bytes, so that start is refused before any
    // transport call and Join returns false. Refused gets no hand-over, and a failed HandOver
    // returns false after both calls. FirstEnded returns true without a hand-over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = Script();
        state = InstanceState();
        script.joined = JoinResult::Later;
        script.turn = c.turn;
        script.handsOver = c.handsOver;
        EXPECT_EQ(Join(c.arguments), c.result);
        EXPECT_TRUE(state.singleInstance);
        EXPECT_FALSE(state.isFirstInstance);
        EXPECT_EQ(script.calls, c.calls);
        // Each round ends with StopInstanceListener before the script and state are reset.
        StopInstanceListener(state);
    }
}

TEST_F(InstanceCore, TheLaterStartsExitCodeIsTheAnswerOrWhatTheFirstsEndLeaves) {
    struct Case {
        AwaitResult awaited;
        int answer, exitCode;
    };
    // Answered passes the answer on, even -1, and FirstEnded also returns the answer it got.
    // Unreachable gives 0 and Unknown gives -1, whatever the answer was.
    const Case cases[] = {
        {AwaitResult::Answered, 7, 7},      {AwaitResult::Answered, -1, -1}, {AwaitResult::FirstEnded, 3, 3},
        {AwaitResult::Unreachable, 9, 0}, {AwaitResult::Unknown, 9, -1},
    };
    for (const Case& c : cases) {
        script = Script();
        state = InstanceState();
        script.joined = JoinResult::Later;
        ASSERT_TRUE(Join());
        script.awaited = c.awaited;
        script.answer = c.answer;
        EXPECT_EQ(AwaitInstanceAnswer(state), c.exitCode) << static_cast<int>(c.awaited);
        StopInstanceListener(state);
    }
}

TEST_F(InstanceCore, RequestsWithoutAVmAreAnsweredWithZeroAndTheTeardownStopsFirst) {
    ASSERT_TRUE(Join());
    ASSERT_TRUE(state.isFirstInstance);
    // The area starts with "doc.txt", and the rest of it is zero.
    char area[kPackedArgumentsSize] = "doc.txt";
    // The reply targets 201 and 202 are kept in each request as replyTo, and each accepted start
    // counts one worker on the gate.
    ASSERT_TRUE(ReceiveLaterStart(state, area, 201));
    ASSERT_TRUE(ReceiveLaterStart(state, area, 202));
    ASSERT_EQ(script.workers.size(), 2u);
    EXPECT_EQ(script.workers[0]->replyTo, 201);
    EXPECT_EQ(state.gate.workers, 2);
    // A worker that no transport thread could take is no worker.
    script.startsWorkers = false;
    // When no worker can be started, the start is refused and the worker count stays at 2.
    EXPECT_FALSE(ReceiveLaterStart(state, area, 203));
    EXPECT_EQ(state.gate.workers, 2);

    // The teardown stops the listener, releases the workers still waiting for
    // a VM, and lets the transport go only once they have ended.
    fake.onWait = [&]() {
        // When the teardown waits, each kept request is served as its thread would serve it, and
        // each returns 0 because no VM was started.
        for (InstanceRequest* request : script.workers) EXPECT_EQ(ServeLaterStart(request), 0u);
        script.workers.clear();
    };
    StopInstanceListener(state);
    // The listener stops first, each waiting worker is answered 0 and finished, and the transport
    // is released last, once the wait is over.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"stop", "answer 0", "finish", "answer 0", "finish", "released"}));
    EXPECT_EQ(state.gate.workers, 0);
    EXPECT_EQ(state.transport, nullptr);
}

}  // namespace
