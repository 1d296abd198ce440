// What single-instance mode adds to the shared block: later starts take turns
// with the one area of arguments, and workers wait for the VM's life.
#pragma once

#include "platform/platform.h"

class Launcher;

enum class VmState { Pending, Ready, Gone };

struct InstanceSync {
    // Named after the block, shared by every process of the executable.
    os::Handle startLock = nullptr;  // a later start holds it until the listener took its arguments
    bool startLockHeld = false;
    os::Handle taken = nullptr;      // auto-reset: the listener copied the arguments out of the block
    // The first instance's own.
    os::Handle lock = nullptr;       // guards vmState and workers
    os::Handle decided = nullptr;    // manual-reset: vmState is no longer Pending
    os::Handle idle = nullptr;       // manual-reset: no worker is alive
    VmState vmState = VmState::Pending;
    int workers = 0;
};

// The Java main thread's news for the workers: the VM exists, or it will
// never (again) be there to serve a request. No-ops outside a first instance.
void AnnounceVmReady(Launcher& launcher);
void AnnounceVmGone(Launcher& launcher);

// The first instance's own lock and events; false when one cannot be made.
bool OpenVmGate(InstanceSync& sync);

// Workers, counted from the listener's start of one to its end.
void WorkerStarting(Launcher& launcher);
void WorkerEnded(Launcher& launcher);
// Waits while the VM is still being created; true when a worker may use it.
bool AwaitVm(Launcher& launcher);
// The teardown's last look: returns once no worker is alive.
void AwaitWorkersEnded(Launcher& launcher);
