// Threads, and the message loop of a thread that owns a window.
#pragma once

#include "platform/os_types.h"

namespace os {

// The routine's result is the thread's exit code.
using ThreadRoutine = unsigned long (*)(void* parameter);
// A new thread with that stack size (0: the executable's default), or null.
// With threadId, the creation itself stores the thread's identifier there,
// before the thread runs.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned* threadId = nullptr);
// Waits without limit for the thread, closes its handle, returns its exit code.
unsigned long JoinThread(Handle thread);
// Returns once the event is signalled or the thread has ended.
void WaitForEventOrThread(Handle event, Handle thread);

// Threads that run a message loop (the splash window's).
// The calling thread's message loop: retrieve, translate, dispatch until WM_QUIT.
void RunMessageLoop();
// Posts WM_QUIT to the thread until it has ended, then closes its handle.
void StopMessageLoopThread(Handle thread, unsigned long threadId);

}  // namespace os
