// Single instance: a later start of the same executable hands its arguments
// to the running first instance and ends with its answer. The decisions live
// here; how the two processes meet is the platform's transport.
#pragma once

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "instance/instance_transport.h"
#include "state/instance_state.h"

struct LaunchState;

// False only when the configuration path cannot be formed or a later start's
// hand-over fails; any other failure turns coordination off.
bool SetUpSingleInstance(LaunchState& launcher);
// The rest of the set-up once coordination is wanted, through `transport`
// (taken over: released with the state): the first instance listens, a later
// start hands its arguments over.
bool JoinInstance(InstanceState& state, InstanceTransport* transport, const String& modulePath,
                  const StringList& arguments);
// A later start's exit code: the running instance's answer.
int AwaitInstanceAnswer(InstanceState& state);
// The teardown: stops the listener, releases waiting workers, closes all.
void StopInstanceListener(InstanceState& state);

// The first instance's side (instance_worker.cpp). The transport hands each
// request's packed area here; false when no worker could take it.
bool ReceiveLaterStart(InstanceState& state, const char* packedArea, long long replyTo);
// A worker's thread routine, given its InstanceRequest; ends with 0.
unsigned long ServeLaterStart(void* request);

// How long a later start waits for its turn with the first instance.
constexpr unsigned kStartLockWaitMs = 30000;
