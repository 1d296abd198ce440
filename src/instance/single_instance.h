// Hand-over of a later start's arguments to the running instance.
#pragma once

#include <stddef.h>

#include "framework/kstring.h"
#include "framework/string_list.h"
#include "instance/instance_arguments.h"
#include "platform/platform.h"

class Launcher;

// Shared by every process started from one executable file. Its fields are
// 32-bit in every build, so a 32- and a 64-bit process meet on one layout.
struct InstanceBlock {
    unsigned int listenerThreadId;
    unsigned int messageId;
    char packedArguments[kPackedArgumentsSize];
};
static_assert(sizeof(unsigned int) == 4, "the block's integers are 32-bit");
static_assert(offsetof(InstanceBlock, messageId) == 4, "layout shared with other processes");
static_assert(offsetof(InstanceBlock, packedArguments) == 8, "layout shared with other processes");
static_assert(sizeof(InstanceBlock) == 1048, "layout shared with other processes");

// What the listener hands to a worker; the worker frees it.
struct LaterStartRequest {
    unsigned int replyThreadId;
    Launcher* launcher;
    // Copied when the request arrived: the block is the next later start's
    // as soon as the listener has read it, and is unmapped by the teardown.
    unsigned int messageId;
    StringList arguments;
};

// False only when the configuration path cannot be formed or a later start's
// hand-over fails; any other failure turns coordination off.
bool SetUpSingleInstance(Launcher& launcher);
// The rest of the set-up once coordination is wanted: the block of that name
// makes this process the first instance or a later start.
bool JoinInstance(Launcher& launcher, const String& name);
// The executable's path with every backslash replaced by an underscore.
String InstanceObjectName(const String& modulePath);
// Posts the later start's request, retrying while the first instance is
// still starting its listener; false when it never could.
bool PostInstanceRequest(Launcher& launcher);
// Thread routines; both end with 0.
unsigned long InstanceListener(void* launcher);
unsigned long ServeLaterStart(void* request);
// A later start's exit code: the running instance's answer.
int AwaitInstanceAnswer(Launcher& launcher);
void StopInstanceListener(Launcher& launcher);

// How long a later start tries to reach a listener that is not there yet, and
// waits for its turn with the shared area.
constexpr unsigned kPostRetryMs = 5000;
constexpr unsigned kPostRetryPauseMs = 10;
constexpr unsigned kStartLockWaitMs = 30000;
