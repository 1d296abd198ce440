// The seam between the launch logic and the operating system, one header per
// concern; each platform implements every one of them (win32/, posix/), and
// the native tests put an in-memory fake behind them. Include the header of
// the concern you use; this one gathers them.
#pragma once

#include "platform/os_files.h"
#include "platform/os_process.h"
#include "platform/os_registry.h"
#include "platform/os_rules.h"
#include "platform/os_text.h"
#include "platform/os_threads.h"
#include "platform/os_types.h"

namespace os {

// Single instance: named shared memory, kernel locks and events, thread
// message queues shared between processes, and threads seen from outside.
// Thread identifiers are 32-bit on every platform, as the shared block keeps them.
constexpr unsigned kQuitMessage = 0x0012;      // WM_QUIT
constexpr unsigned long kStillActive = 259;    // a running thread's exit code
constexpr unsigned kWaitForever = 0xFFFFFFFFu;
// A paging-file-backed mapping of `size` bytes; `existed` when another
// process made it first. Null on failure.
Handle CreateSharedMemory(const char* name, unsigned size, bool& existed);
// The whole mapping, writable; null on failure.
void* MapSharedMemory(Handle mapping);
void UnmapSharedMemory(void* view);
void CloseObject(Handle object);
// The number of the registered window message of that name; 0 on failure.
unsigned RegisterMessageName(const char* name);
// A thread with the default stack size whose identifier is stored in *id
// by the creation itself; null on failure.
Handle StartThreadWithId(ThreadRoutine routine, void* parameter, unsigned* id);
unsigned CurrentThreadId();
// Gives the calling thread its message queue, so a post before its first
// wait is kept.
void EnsureMessageQueue();
// A thread message with lParam 0; false when the thread has no queue.
bool PostToThread(unsigned threadId, unsigned message, long long wParam);
struct ThreadMessage {
    unsigned message;
    long long wParam;
};
// Blocks for the calling thread's next message; false on the quit message or an error.
bool WaitThreadMessage(ThreadMessage& message);
// Removes the next message if there is one, whatever its number.
bool TakeThreadMessage(ThreadMessage& message);
// Opened for reading the exit code and waiting; null when it cannot be opened.
Handle OpenThreadById(unsigned threadId);
// False when the query itself fails; kStillActive while the thread runs.
bool ReadThreadExitCode(Handle thread, unsigned long& code);
enum class WaitResult { Message, Signalled, TimedOut, Failed };
// Until a message is posted to the calling thread, one of `count` (at most 2)
// objects is signalled (its index in `signalled`), or the time is up.
WaitResult WaitForMessageOrObjects(const Handle* objects, int count, unsigned timeoutMs, int& signalled);
// A mutex (unnamed when name is null) that a process dying with it does not keep for ever.
Handle CreateMutexObject(const char* name);
enum class LockResult { Acquired, Abandoned, TimedOut, Failed };
LockResult AcquireMutex(Handle mutex, unsigned timeoutMs);
void ReleaseMutexObject(Handle mutex);
// An event (unnamed when name is null); auto-reset unless manualReset.
Handle CreateEventObject(const char* name, bool manualReset);
void SignalEvent(Handle event);
void ClearEvent(Handle event);
// True when the object is signalled within the time.
bool WaitForObject(Handle object, unsigned timeoutMs);
unsigned long TickCount();
void Pause(unsigned milliseconds);

}  // namespace os
