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

// Posts the later start's request, retrying while the first instance is
// still starting its listener; false when it never could.
bool PostRequest(const InstanceBlock& block) {
    unsigned self = win::CurrentThreadId();
    // A first instance started a moment ago may not have published its
    // listener, or the listener its queue: two files opened at once must both arrive.
    unsigned long began = os::TickCount();
    for (;;) {
        unsigned listener = ReadShared(block.listenerThreadId);
        unsigned message = ReadShared(block.messageId);
        if (listener && message && win::PostToThread(listener, message, self)) return true;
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
    return existed ? JoinResult::Later : JoinResult::First;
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
    while (win::WaitThreadMessage(message)) {
        if (message.message != transport.messageId) continue;
        ReceiveLaterStart(*transport.state, transport.block->packedArguments, message.wParam);
        // The area is free for the next later start once it has been read.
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
    os::LockResult turn = os::AcquireMutex(startLock, timeoutMs);
    if (turn != os::LockResult::Acquired && turn != os::LockResult::Abandoned) return TurnResult::Refused;
    startLockHeld = true;
    // A signal left over from a start that gave up must not end this one's turn.
    os::ClearEvent(taken);
    return turn == os::LockResult::Abandoned ? TurnResult::TakenOver : TurnResult::Taken;
}

bool Win32Transport::HandOver(const StringList& arguments) {
    // The answer may come before the wait begins: the queue must exist first.
    win::EnsureMessageQueue();
    return PackInstanceArguments(arguments, block->packedArguments) && PostRequest(*block);
}

AwaitResult Win32Transport::Await(int& answer) {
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
        if (woke == win::WaitResult::Signalled && signalled == 1) ReleaseTurn(*this);
    }
    os::CloseObject(first);
    ReleaseTurn(*this);
    return result;
}
