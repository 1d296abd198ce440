#include "instance/single_instance.h"

#include <string.h>

#include "config/configuration.h"
#include "instance/instance_sync.h"
#include "launcher/launcher.h"
#include "launcher/trace.h"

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

void ReleaseStartLock(InstanceSync& sync) {
    if (!sync.startLockHeld) return;
    os::ReleaseMutexObject(sync.startLock);
    sync.startLockHeld = false;
}

void CloseIfOpen(os::Handle& handle) {
    if (handle) os::CloseObject(handle);
    handle = nullptr;
}

void ReleaseInstanceObjects(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    ReleaseStartLock(sync);
    CloseIfOpen(sync.startLock);
    CloseIfOpen(sync.taken);
    CloseIfOpen(sync.lock);
    CloseIfOpen(sync.decided);
    CloseIfOpen(sync.idle);
    if (launcher.instanceBlock) os::UnmapSharedMemory(launcher.instanceBlock);
    launcher.instanceBlock = nullptr;
    CloseIfOpen(launcher.instanceMapping);
}

// A failed set-up runs the application as an unrelated instance. What it
// had opened goes at once: a mapping kept open would make later processes
// take this one for a first instance that never listens.
bool TurnCoordinationOff(Launcher& launcher, const char* failed) {
    Trace("single instance: off, %s failed", failed);
    ReleaseInstanceObjects(launcher);
    launcher.singleInstance = false;
    launcher.isFirstInstance = false;
    return true;
}

bool StartListening(Launcher& launcher, const String& name) {
    InstanceSync& sync = launcher.instanceSync;
    unsigned message = os::RegisterMessageName(name.c_str());
    if (message == 0) return TurnCoordinationOff(launcher, "registering the message");
    launcher.instanceBlock->messageId = message;
    sync.taken = os::CreateEventObject(SyncObjectName(name, "taken").c_str(), false);
    if (!sync.taken || !OpenVmGate(sync)) return TurnCoordinationOff(launcher, "making its events");
    launcher.instanceListener =
        os::StartThreadWithId(InstanceListener, &launcher, &launcher.instanceBlock->listenerThreadId);
    if (!launcher.instanceListener) return TurnCoordinationOff(launcher, "starting the listener");
    Trace("single instance: first instance, listening as %s", name.c_str());
    return true;
}

// Later starts take turns: the area holds one request's arguments at a time.
// A start that died holding the turn leaves it abandoned, which is taken over.
bool TakeTurn(Launcher& launcher, const String& name) {
    InstanceSync& sync = launcher.instanceSync;
    sync.startLock = os::CreateMutexObject(SyncObjectName(name, "lock").c_str());
    sync.taken = os::CreateEventObject(SyncObjectName(name, "taken").c_str(), false);
    if (!sync.startLock || !sync.taken) return false;
    os::LockResult turn = os::AcquireMutex(sync.startLock, kStartLockWaitMs);
    if (turn == os::LockResult::Abandoned) Trace("single instance: the turn of a later start that died taken over");
    if (turn != os::LockResult::Acquired && turn != os::LockResult::Abandoned) {
        Trace("single instance: later start, no turn with the shared area");
        return false;
    }
    sync.startLockHeld = true;
    // A signal left over from a start that gave up must not end this one's turn.
    os::ClearEvent(sync.taken);
    return true;
}

bool HandArgumentsOver(Launcher& launcher, const String& name) {
    if (!InstanceArgumentsFit(launcher.arguments)) {
        Trace("single instance: later start, the arguments take more than %d bytes", kPackedArgumentsSize);
        return false;
    }
    // The answer may come before the wait begins: the queue must exist first.
    os::EnsureMessageQueue();
    if (!TakeTurn(launcher, name)) return false;
    if (!PackInstanceArguments(launcher.arguments, launcher.instanceBlock->packedArguments)) return false;
    bool posted = PostInstanceRequest(launcher);
    Trace("single instance: later start of %s, %s", name.c_str(), posted ? "request posted" : "no listener to post to");
    return posted;
}

int AnswerOf(const os::ThreadMessage& message) { return static_cast<int>(message.wParam); }

}  // namespace

bool SetUpSingleInstance(Launcher& launcher) {
    String iniPath;
    if (!GetIniPath(launcher, iniPath)) return false;
    if (ReadIniValue(iniPath, ini::kApplicationSection, ini::kApplicationType) == "service") {
        Trace("single instance: off (Application Type=service)");
        return true;
    }
    launcher.singleInstance = ReadIniValue(iniPath, ini::kApplicationSection, ini::kSingleInstance) == "yes";
    if (!launcher.singleInstance) return true;

    String modulePath;
    unsigned long error = 0;
    if (!os::ModuleFileName(modulePath, error)) return TurnCoordinationOff(launcher, "reading the module path");
    return JoinInstance(launcher, InstanceObjectName(modulePath));
}

bool JoinInstance(Launcher& launcher, const String& name) {
    bool existed = false;
    launcher.instanceMapping = os::CreateSharedMemory(name.c_str(), sizeof(InstanceBlock), existed);
    if (!launcher.instanceMapping) return TurnCoordinationOff(launcher, "creating the shared block");
    launcher.isFirstInstance = !existed;
    launcher.instanceBlock = static_cast<InstanceBlock*>(os::MapSharedMemory(launcher.instanceMapping));
    if (!launcher.instanceBlock) return TurnCoordinationOff(launcher, "mapping the shared block");
    if (launcher.isFirstInstance) return StartListening(launcher, name);
    return HandArgumentsOver(launcher, name);
}

String InstanceObjectName(const String& modulePath) {
    String name = modulePath;
    name.Replace('\\', '_');
    return name;
}

bool PostInstanceRequest(Launcher& launcher) {
    const InstanceBlock& block = *launcher.instanceBlock;
    unsigned self = os::CurrentThreadId();
    // A first instance started a moment ago may not have published its
    // listener, or the listener its queue: two files opened at once must both arrive.
    unsigned long began = os::TickCount();
    for (;;) {
        unsigned listener = ReadShared(block.listenerThreadId);
        unsigned message = ReadShared(block.messageId);
        if (listener && message && os::PostToThread(listener, message, self)) return true;
        if (os::TickCount() - began >= kPostRetryMs) return false;
        os::Pause(kPostRetryPauseMs);
    }
}

int AwaitInstanceAnswer(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    unsigned messageId = ReadShared(launcher.instanceBlock->messageId);
    os::Handle listener = os::OpenThreadById(ReadShared(launcher.instanceBlock->listenerThreadId));
    if (!listener) {
        Trace("single instance: the listener cannot be opened");
        return 0;
    }
    int answer = -1;
    for (;;) {
        os::ThreadMessage message;
        bool answered = false;
        while (os::TakeThreadMessage(message)) {
            if (message.message == messageId) {
                answer = AnswerOf(message);
                answered = true;
                break;
            }
        }
        if (answered) break;
        unsigned long code = 0;
        if (!os::ReadThreadExitCode(listener, code)) break;  // -1: the listener's state is unknown
        if (code != os::kStillActive) {
            answer = static_cast<int>(code);
            break;
        }
        // Wake for the answer, the listener's end, or the listener taking
        // the arguments, which hands the area to the next later start.
        os::Handle objects[2] = {listener, sync.taken};
        int count = sync.startLockHeld ? 2 : 1;
        int signalled = -1;
        os::WaitResult woke = os::WaitForMessageOrObjects(objects, count, os::kWaitForever, signalled);
        if (woke == os::WaitResult::Failed) break;
        if (woke == os::WaitResult::Signalled && signalled == 1) ReleaseStartLock(sync);
    }
    os::CloseObject(listener);
    ReleaseStartLock(sync);
    Trace("single instance: answer %d", answer);
    return answer;
}

void StopInstanceListener(Launcher& launcher) {
    if (!launcher.singleInstance) return;
    if (launcher.isFirstInstance && launcher.instanceListener) {
        unsigned listenerId = launcher.instanceBlock->listenerThreadId;
        unsigned long code = os::kStillActive;
        do {
            os::PostToThread(listenerId, os::kQuitMessage, 0);
            if (!os::ReadThreadExitCode(launcher.instanceListener, code)) break;
        } while (code == os::kStillActive);
        os::CloseObject(launcher.instanceListener);
        launcher.instanceListener = nullptr;
        // Requests still waiting for a VM are released, and no worker may
        // outlive the launcher it points to.
        AnnounceVmGone(launcher);
        AwaitWorkersEnded(launcher);
    }
    ReleaseInstanceObjects(launcher);
}
