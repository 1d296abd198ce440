// The fake's threads: a thread runs to its end when started, and the splash's
// wait, message loop and stop are recorded.
#include "support/fake_platform.h"

namespace os {

// A thread runs to its end when started; joining hands back its exit code.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned* threadId) {
    if (threadId) *threadId = 42;
    Fake().threadStackSizes.push_back(stackSize);
    if (Fake().threadStartFails) return nullptr;
    static unsigned long exitCode;
    exitCode = routine(parameter);
    return &exitCode;
}

unsigned long JoinThread(Handle thread) { return *static_cast<unsigned long*>(thread); }

void WaitForEventOrThread(Handle, Handle) { Fake().splashCalls.push_back("wait"); }

void RunMessageLoop() { Fake().splashCalls.push_back("loop"); }

void StopMessageLoopThread(Handle, unsigned long threadId) {
    Fake().splashCalls.push_back("stop " + std::to_string(threadId));
}

}  // namespace os
