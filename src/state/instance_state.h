// A launch's single-instance part: whether coordination is on, this
// process's role, the VM's life as the workers see it, and the transport.
#pragma once

#include "framework/kstring.h"
#include "platform/platform.h"

struct JavaVM_;
class InstanceTransport;

enum class VmState { Pending, Ready, Gone };

// The first instance's own lock and events, guarding what workers read.
struct VmGate {
    os::Handle lock = nullptr;     // guards the fields below
    os::Handle decided = nullptr;  // manual-reset: state is no longer Pending
    os::Handle idle = nullptr;     // manual-reset: no worker is alive
    VmState state = VmState::Pending;
    int workers = 0;
    JavaVM_* javaVm = nullptr;          // with Ready: the VM and the class to serve from,
    const String* mainClass = nullptr;  // which stays as it is from then on
};

struct InstanceState {
    bool singleInstance = false;
    bool isFirstInstance = false;
    InstanceTransport* transport = nullptr;  // while coordination is on
    VmGate gate;                             // a first instance's
};
