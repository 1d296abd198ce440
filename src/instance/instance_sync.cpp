#include "instance/instance_sync.h"

#include "launcher/launcher.h"

namespace {

// The lock is the process's own and never abandoned; a failed wait on it
// means the handle is gone, and nothing is left to guard.
bool Lock(InstanceSync& sync) {
    os::LockResult result = os::AcquireMutex(sync.lock, os::kWaitForever);
    return result == os::LockResult::Acquired || result == os::LockResult::Abandoned;
}

void Decide(Launcher& launcher, VmState state) {
    InstanceSync& sync = launcher.instanceSync;
    if (!sync.lock || !Lock(sync)) return;
    // Gone is for good: a VM is created once per process.
    if (sync.vmState != VmState::Gone) sync.vmState = state;
    os::SignalEvent(sync.decided);
    os::ReleaseMutexObject(sync.lock);
}

}  // namespace

bool OpenVmGate(InstanceSync& sync) {
    sync.lock = os::CreateMutexObject(nullptr);
    sync.decided = os::CreateEventObject(nullptr, true);
    sync.idle = os::CreateEventObject(nullptr, true);
    if (!sync.lock || !sync.decided || !sync.idle) return false;
    os::SignalEvent(sync.idle);
    return true;
}

void AnnounceVmReady(Launcher& launcher) { Decide(launcher, VmState::Ready); }

void AnnounceVmGone(Launcher& launcher) { Decide(launcher, VmState::Gone); }

void WorkerStarting(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    if (!Lock(sync)) return;
    if (sync.workers++ == 0) os::ClearEvent(sync.idle);
    os::ReleaseMutexObject(sync.lock);
}

void WorkerEnded(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    if (!Lock(sync)) return;
    if (--sync.workers == 0) os::SignalEvent(sync.idle);
    os::ReleaseMutexObject(sync.lock);
}

bool AwaitVm(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    if (!os::WaitForObject(sync.decided, os::kWaitForever) || !Lock(sync)) return false;
    bool ready = sync.vmState == VmState::Ready;
    os::ReleaseMutexObject(sync.lock);
    return ready;
}

void AwaitWorkersEnded(Launcher& launcher) {
    InstanceSync& sync = launcher.instanceSync;
    if (!sync.idle) return;
    // Released workers end at once. Only one that attached while the VM was
    // shutting down could be stuck; the process must still end.
    constexpr unsigned kWorkersEndMs = 5000;
    if (!os::WaitForObject(sync.idle, kWorkersEndMs)) return;
    // The last worker signals idle while holding the lock: once the lock is
    // had, it has let go of the launcher for good.
    if (Lock(sync)) os::ReleaseMutexObject(sync.lock);
}
