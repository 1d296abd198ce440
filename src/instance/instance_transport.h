// How later starts reach the first instance of the same executable. Each
// platform brings its rendezvous (win32/: the named shared block and thread
// messages; posix/: a lock file and a Unix-domain socket); what either side
// decides is the core's (single_instance.cpp, instance_worker.cpp).
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "platform/platform.h"

struct InstanceState;

// One later start's request inside the first instance; its worker frees it.
struct InstanceRequest {
    InstanceState* state = nullptr;
    StringList arguments;
    long long replyTo = 0;  // the transport's: a thread, a connection
};

enum class JoinResult { Failed, First, Later };
enum class TurnResult {
    Taken,
    TakenOver,   // from a later start that died holding it
    FirstEnded,  // the first instance ended first: Await says with what
    Refused,
};
enum class AwaitResult {
    Answered,     // answer: what the first instance answered
    FirstEnded,   // answer: what its end leaves
    Unreachable,  // the first instance cannot be watched
    Unknown,      // its state cannot be read
};

class InstanceTransport {
public:
    virtual ~InstanceTransport() = default;
    // Opens the rendezvous of the executable at modulePath: the process that
    // opens it first is the first instance. On failure `failed` says what.
    virtual JoinResult Join(const String& modulePath, const char*& failed) = 0;
    // What later starts meet under, for the trace.
    virtual const String& Name() const = 0;

    // First instance: from now on each request is handed to ReceiveLaterStart.
    virtual bool Listen(InstanceState& state, const char*& failed) = 0;
    virtual bool StartWorker(os::ThreadRoutine routine, void* request) = 0;
    virtual void Answer(const InstanceRequest& request, int answer) = 0;
    // The request is done with; one never answered leaves its later start
    // waiting for this instance's end.
    virtual void Finish(InstanceRequest& request) = 0;
    // Returns once no request can come any more.
    virtual void StopListening() = 0;

    // Later start: its turn with the first instance, within timeoutMs.
    virtual TurnResult TakeTurn(unsigned timeoutMs) = 0;
    // The arguments fit the packed area.
    virtual bool HandOver(const StringList& arguments) = 0;
    virtual AwaitResult Await(int& answer) = 0;

    // Coordination is off because `failed` failed (already traced): where
    // the platform has somewhere to say so, it does.
    virtual void TurnedOff(const char*) {}
};

// A rendezvous name for an executable path too long to name one itself:
// "kindling-" and the 64-bit FNV-1a digest of the path's bytes in hex.
String DigestName(const String& modulePath);

// The platform's transport for one launch; null when none can be made.
InstanceTransport* NewInstanceTransport();
