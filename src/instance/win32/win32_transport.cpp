#include "instance/win32/win32_transport.h"

#include "instance/single_instance.h"
#include "instance/win32/win32_rendezvous.h"
#include "state/trace.h"

namespace {

// The other processes' objects share the block's name; '|' never occurs in a path.
String SyncObjectName(const String& name, const char* suffix) {
    String full = name;
    full += '|';
    full += suffix;
    return full;
}

// Fields another process writes: read afresh every time.
unsigned ReadShared(const unsigned int& field) { return *static_cast<const volatile unsigned int*>(&field); }

void CloseIfOpen(os::Handle& handle) {
    if (handle) os::CloseObject(handle);
    handle = nullptr;
}

void ReleaseTurn(Win32Transport& transport) {
    if (!transport.startLockHeld) return;
    os::ReleaseMutexObject(transport.startLock);
    transport.startLockHeld = false;
}

enum class Watch { Running, Ended, Unknown };

// The first instance's listener as the block names it now, watched from
// here on; Unknown while a first instance still starting has published
// none. Ended leaves the exit code in the transport.
Watch WatchListener(Win32Transport& transport) {
    unsigned id = ReadShared(transport.block->listenerThreadId);
    if (id == 0) return Watch::Unknown;
    if (!transport.watched || id != transport.watchedId) {
        CloseIfOpen(transport.watched);
        transport.watched = win::OpenThreadById(id);
        transport.watchedId = id;
    }
    unsigned long code = win::kStillActive;
    // A listener that cannot be opened any more is gone with its process.
    if (transport.watched && !win::ReadThreadExitCode(transport.watched, code)) return Watch::Unknown;
    if (transport.watched && code == win::kStillActive) return Watch::Running;
    transport.firstEnded = true;
    transport.firstExitCode = transport.watched ? code : 0;
    return Watch::Ended;
}

// Posts the later start's request, retrying while the first instance is
// still starting its listener; false when it never could. A listener that
// ended will never take it: that end is then the answer.
bool PostRequest(Win32Transport& transport) {
    const InstanceBlock& block = *transport.block;
    unsigned self = win::CurrentThreadId();
    // A first instance started a moment ago may not have published its
    // listener, or the listener its queue: two files opened at once must both arrive.
    unsigned long began = os::TickCount();
    for (;;) {
        unsigned listener = ReadShared(block.listenerThreadId);
        unsigned message = ReadShared(block.messageId);
        if (listener && message && win::PostToThread(listener, message, self, transport.sequence)) return true;
        if (listener && WatchListener(transport) == Watch::Ended) return true;
        if (os::TickCount() - began >= kPostRetryMs) return false;
        os::Pause(kPostRetryPauseMs);
    }
}

}  // namespace

InstanceTransport* NewInstanceTransport() { return new Win32Transport(); }

String InstanceObjectName(const String& modulePath) {
    String name = modulePath;
    name.Replace('\\', '_');
    // An object's name holds at most MAX_PATH - 1 characters, the longest
    // suffix included: a longer path is named by a digest, so coordination
    // stays on. A path that fits keeps its name, so builds agree on it.
    const int kLongestName = 259 - static_cast<int>(sizeof "|taken" - 1);
    return name.Length() <= kLongestName ? name : DigestName(modulePath);
}

Win32Transport::~Win32Transport() {
    ReleaseTurn(*this);
    if (firstLockHeld) os::ReleaseMutexObject(firstLock);
    CloseIfOpen(firstLock);
    CloseIfOpen(watched);
    CloseIfOpen(startLock);
    CloseIfOpen(taken);
    if (block) win::UnmapSharedMemory(block);
    block = nullptr;
    CloseIfOpen(mapping);
}

JoinResult Win32Transport::Join(const String& modulePath, const char*& failed) {
    name = InstanceObjectName(modulePath);
    bool existed = false;
    mapping = win::CreateSharedMemory(name.c_str(), sizeof(InstanceBlock), existed);
    failed = "creating the shared block";
    if (!mapping) return JoinResult::Failed;
    block = static_cast<InstanceBlock*>(win::MapSharedMemory(mapping));
    failed = "mapping the shared block";
    if (!block) return JoinResult::Failed;
    (void)existed;  // the block outlives a first instance while its later starts hold it
    firstLock = os::CreateMutexObject(SyncObjectName(name, "first").c_str());
    failed = "making its lock";
    if (!firstLock) return JoinResult::Failed;
    os::LockResult owner = os::AcquireMutex(firstLock, 0);
    if (owner == os::LockResult::TimedOut) {
        // Held from now on, so an end that comes before the turn still has its exit code.
        WatchListener(*this);
        return JoinResult::Later;
    }
    failed = "taking its lock";
    if (owner == os::LockResult::Failed) return JoinResult::Failed;
    firstLockHeld = true;
    // Left by an instance that died: no later start may post to its listener.
    block->listenerThreadId = 0;
    return JoinResult::First;
}

bool Win32Transport::Listen(InstanceState& owner, const char*& failed) {
    state = &owner;
    messageId = win::RegisterMessageName(name.c_str());
    failed = "registering the message";
    if (messageId == 0) return false;
    block->messageId = messageId;
    taken = os::CreateEventObject(SyncObjectName(name, "taken").c_str(), false);
    failed = "making its events";
    if (!taken) return false;
    listener = win::StartThreadWithId(InstanceListener, this, &block->listenerThreadId);
    failed = "starting the listener";
    return listener != nullptr;
}

unsigned long InstanceListener(void* parameter) {
    auto& transport = *static_cast<Win32Transport*>(parameter);
    win::ThreadMessage message;
    InstanceBlock& block = *transport.block;
    while (win::WaitThreadMessage(message)) {
        if (message.message != transport.messageId) continue;
        // A start that died after posting lets the next one refill the area
        // before it was read: that request went with its start.
        if (message.lParam != 0 && message.lParam != ReadShared(block.requestSequence)) {
            Trace("single instance: a request its start no longer waits for skipped");
            continue;
        }
        ReceiveLaterStart(*transport.state, block.packedArguments, message.wParam);
        // The area is free for the next later start once it has been read.
        *static_cast<volatile unsigned int*>(&block.takenSequence) = message.lParam;
        os::SignalEvent(transport.taken);
    }
    return 0;
}

bool Win32Transport::StartWorker(os::ThreadRoutine routine, void* request) {
    os::Handle worker = win::StartThreadWithId(routine, request, nullptr);
    if (!worker) return false;
    os::CloseObject(worker);
    return true;
}

void Win32Transport::Answer(const InstanceRequest& request, int answer) {
    win::PostToThread(static_cast<unsigned>(request.replyTo), messageId, answer);
}

void Win32Transport::StopListening() {
    if (!listener) return;
    unsigned listenerId = block->listenerThreadId;
    unsigned long code = win::kStillActive;
    do {
        win::PostToThread(listenerId, win::kQuitMessage, 0);
        if (!win::ReadThreadExitCode(listener, code)) break;
    } while (code == win::kStillActive);
    CloseIfOpen(listener);
}

TurnResult Win32Transport::TakeTurn(unsigned timeoutMs) {
    startLock = os::CreateMutexObject(SyncObjectName(name, "lock").c_str());
    taken = os::CreateEventObject(SyncObjectName(name, "taken").c_str(), false);
    if (!startLock || !taken) return TurnResult::Refused;
    // The wait ends with the first instance's listener too: a first instance
    // that died must not keep its later starts for the whole bound.
    unsigned long began = os::TickCount();
    win::TurnWait turn = win::TurnWait::Failed;
    for (;;) {
        Watch first = WatchListener(*this);
        if (first == Watch::Ended) return TurnResult::FirstEnded;
        unsigned long spent = os::TickCount() - began;
        unsigned left = spent >= timeoutMs ? 0 : static_cast<unsigned>(timeoutMs - spent);
        if (first == Watch::Running) {
            turn = win::AcquireUnlessEnded(startLock, watched, left);
        } else {
            os::LockResult got = os::AcquireMutex(startLock, left);
            turn = got == os::LockResult::Acquired   ? win::TurnWait::Taken
                   : got == os::LockResult::Abandoned ? win::TurnWait::TakenOver
                                                      : win::TurnWait::TimedOut;
        }
        // A listener the block no longer names was an earlier instance's:
        // the one that took its place is watched next.
        if (turn != win::TurnWait::Ended || ReadShared(block->listenerThreadId) == watchedId) break;
    }
    if (turn == win::TurnWait::Ended) {
        firstEnded = true;
        win::ReadThreadExitCode(watched, firstExitCode);
        return TurnResult::FirstEnded;
    }
    if (turn != win::TurnWait::Taken && turn != win::TurnWait::TakenOver) return TurnResult::Refused;
    startLockHeld = true;
    // A signal left over from a start that gave up must not end this one's turn.
    os::ClearEvent(taken);
    return turn == win::TurnWait::TakenOver ? TurnResult::TakenOver : TurnResult::Taken;
}

bool Win32Transport::HandOver(const StringList& arguments) {
    // The answer may come before the wait begins: the queue must exist first.
    win::EnsureMessageQueue();
    if (!PackInstanceArguments(arguments, block->packedArguments)) return false;
    // Numbered, so the listener can tell this request from one whose start
    // died after posting; 0 is no number.
    sequence = ReadShared(block->requestSequence) + 1;
    if (sequence == 0) sequence = 1;
    *static_cast<volatile unsigned int*>(&block->requestSequence) = sequence;
    return PostRequest(*this);
}

AwaitResult Win32Transport::Await(int& answer) {
    if (firstEnded) {
        answer = static_cast<int>(firstExitCode);
        return AwaitResult::FirstEnded;
    }
    unsigned message = ReadShared(block->messageId);
    os::Handle first = win::OpenThreadById(ReadShared(block->listenerThreadId));
    if (!first) return AwaitResult::Unreachable;
    AwaitResult result = AwaitResult::Unknown;
    for (;;) {
        win::ThreadMessage got;
        bool answered = false;
        while (win::TakeThreadMessage(got)) {
            if (got.message == message) {
                answer = static_cast<int>(got.wParam);
                answered = true;
                break;
            }
        }
        if (answered) {
            result = AwaitResult::Answered;
            break;
        }
        unsigned long code = 0;
        if (!win::ReadThreadExitCode(first, code)) break;
        if (code != win::kStillActive) {
            answer = static_cast<int>(code);
            result = AwaitResult::FirstEnded;
            break;
        }
        // Wake for the answer, the listener's end, or the listener taking
        // the arguments, which hands the area to the next later start.
        os::Handle objects[2] = {first, taken};
        int signalled = -1;
        win::WaitResult woke = win::WaitForMessageOrObjects(objects, startLockHeld ? 2 : 1, os::kWaitForever, signalled);
        if (woke == win::WaitResult::Failed) break;
        // Only this request's reading frees the area; a signal for another
        // start's is not this one's.
        if (woke == win::WaitResult::Signalled && signalled == 1 &&
            (sequence == 0 || ReadShared(block->takenSequence) == sequence)) {
            ReleaseTurn(*this);
        }
    }
    os::CloseObject(first);
    ReleaseTurn(*this);
    return result;
}
