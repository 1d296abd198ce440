// The first instance's VM as its workers see it: not yet, up, or gone; and
// the workers, counted so that none outlives the launch.
#pragma once

#include "state/instance_state.h"

struct LaunchState;

// The Java main thread's news for the workers: the VM exists, or it will
// never (again) be there to serve a request. No-ops outside a first instance.
void AnnounceVmReady(LaunchState& launcher);
void AnnounceVmGone(LaunchState& launcher);
void AnnounceVmGone(VmGate& gate);

// The gate's lock and events; false when one cannot be made.
bool OpenVmGate(VmGate& gate);
void CloseVmGate(VmGate& gate);

// Workers, counted from the listener's start of one to its end.
void WorkerStarting(VmGate& gate);
void WorkerEnded(VmGate& gate);
// Waits while the VM is still being created; true, with the VM and the main
// class, when a worker may use it.
bool AwaitVm(VmGate& gate, JavaVM_*& javaVm, const String*& mainClass);
// The teardown's last look: returns once no worker is alive.
void AwaitWorkersEnded(VmGate& gate);
