#include "instance/instance_sync.h"

#include "state/launch_state.h"

namespace {

// The lock is the process's own and never abandoned; a failed wait on it
// means the handle is gone, and nothing is left to guard.
bool Lock(VmGate& gate) {
    os::LockResult result = os::AcquireMutex(gate.lock, os::kWaitForever);
    return result == os::LockResult::Acquired || result == os::LockResult::Abandoned;
}

void Decide(VmGate& gate, VmState state, JavaVM_* javaVm, const String* mainClass) {
    if (!gate.lock || !Lock(gate)) return;
    // Gone is for good: a VM is created once per process.
    if (gate.state != VmState::Gone) {
        gate.state = state;
        gate.javaVm = javaVm;
        gate.mainClass = mainClass;
    }
    os::SignalEvent(gate.decided);
    os::ReleaseMutexObject(gate.lock);
}

void CloseIfOpen(os::Handle& handle) {
    if (handle) os::CloseObject(handle);
    handle = nullptr;
}

}  // namespace

bool OpenVmGate(VmGate& gate) {
    gate.lock = os::CreateMutexObject(nullptr);
    gate.decided = os::CreateEventObject(nullptr, true);
    gate.idle = os::CreateEventObject(nullptr, true);
    if (!gate.lock || !gate.decided || !gate.idle) return false;
    os::SignalEvent(gate.idle);
    return true;
}

void CloseVmGate(VmGate& gate) {
    CloseIfOpen(gate.lock);
    CloseIfOpen(gate.decided);
    CloseIfOpen(gate.idle);
}

void AnnounceVmReady(LaunchState& launcher) {
    Decide(launcher.instance.gate, VmState::Ready, launcher.vm.javaVm, &launcher.vm.mainClass);
}

void AnnounceVmGone(LaunchState& launcher) { AnnounceVmGone(launcher.instance.gate); }

void AnnounceVmGone(VmGate& gate) { Decide(gate, VmState::Gone, nullptr, nullptr); }

void WorkerStarting(VmGate& gate) {
    if (!Lock(gate)) return;
    if (gate.workers++ == 0) os::ClearEvent(gate.idle);
    os::ReleaseMutexObject(gate.lock);
}

void WorkerEnded(VmGate& gate) {
    if (!Lock(gate)) return;
    if (--gate.workers == 0) os::SignalEvent(gate.idle);
    os::ReleaseMutexObject(gate.lock);
}

bool AwaitVm(VmGate& gate, JavaVM_*& javaVm, const String*& mainClass) {
    if (!os::WaitForObject(gate.decided, os::kWaitForever) || !Lock(gate)) return false;
    bool ready = gate.state == VmState::Ready;
    javaVm = gate.javaVm;
    mainClass = gate.mainClass;
    os::ReleaseMutexObject(gate.lock);
    return ready;
}

void AwaitWorkersEnded(VmGate& gate) {
    if (!gate.idle) return;
    // Released workers end at once. Only one that attached while the VM was
    // shutting down could be stuck; the process must still end.
    constexpr unsigned kWorkersEndMs = 5000;
    if (!os::WaitForObject(gate.idle, kWorkersEndMs)) return;
    // The last worker signals idle while holding the lock: once the lock is
    // had, it has let go of the launch for good.
    if (Lock(gate)) os::ReleaseMutexObject(gate.lock);
}
