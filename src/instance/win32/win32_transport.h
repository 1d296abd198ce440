// The Windows hand-over: a named block shared by every process started from
// one executable file, a registered thread message for request and answer,
// a named lock for the later starts' turns and an event for "arguments taken".
#pragma once

#include <stddef.h>

#include "instance/instance_arguments.h"
#include "instance/instance_transport.h"

// Its fields are 32-bit in every build, so a 32- and a 64-bit process meet on one layout.
struct InstanceBlock {
    unsigned int listenerThreadId;
    unsigned int messageId;
    char packedArguments[kPackedArgumentsSize];
    // Appended, so what earlier builds read stays where it was. A request is
    // posted with its number; 0 stands for a start that numbers none.
    unsigned int requestSequence;  // the request now in the area
    unsigned int takenSequence;    // the request the listener copied out last
};
static_assert(sizeof(unsigned int) == 4, "the block's integers are 32-bit");
static_assert(offsetof(InstanceBlock, messageId) == 4, "layout shared with other processes");
static_assert(offsetof(InstanceBlock, packedArguments) == 8, "layout shared with other processes");
static_assert(offsetof(InstanceBlock, requestSequence) == 1048, "layout shared with other processes");
static_assert(sizeof(InstanceBlock) == 1056, "layout shared with other processes");

// The executable's path with every backslash replaced by an underscore; a
// digest of it when that would pass the length of an object's name.
String InstanceObjectName(const String& modulePath);

class Win32Transport : public InstanceTransport {
public:
    ~Win32Transport() override;
    JoinResult Join(const String& modulePath, const char*& failed) override;
    const String& Name() const override { return name; }
    bool Listen(InstanceState& state, const char*& failed) override;
    bool StartWorker(os::ThreadRoutine routine, void* request) override;
    void Answer(const InstanceRequest& request, int answer) override;
    void Finish(InstanceRequest&) override {}
    void StopListening() override;
    TurnResult TakeTurn(unsigned timeoutMs) override;
    bool HandOver(const StringList& arguments) override;
    AwaitResult Await(int& answer) override;

    String name;
    InstanceBlock* block = nullptr;
    os::Handle mapping = nullptr;
    // Held by the first instance for its life: its owner's end frees it, so
    // the block of an instance that died makes nobody a later start.
    os::Handle firstLock = nullptr;
    bool firstLockHeld = false;
    os::Handle listener = nullptr;
    unsigned messageId = 0;  // the first instance's own copy
    InstanceState* state = nullptr;
    os::Handle startLock = nullptr;  // a later start holds it until the listener took its arguments
    bool startLockHeld = false;
    os::Handle taken = nullptr;  // auto-reset: the listener copied the arguments out of the block
    // A later start's view of the first instance: its listener, watched from
    // the turn on, and what it ended with if it ended before answering.
    os::Handle watched = nullptr;
    unsigned watchedId = 0;
    bool firstEnded = false;
    unsigned long firstExitCode = 0;
    unsigned sequence = 0;  // this later start's request
};

// The listener's thread routine, given the transport; ends with 0.
unsigned long InstanceListener(void* transport);

// How long a later start tries to reach a listener that is not there yet.
constexpr unsigned kPostRetryMs = 5000;
constexpr unsigned kPostRetryPauseMs = 10;
