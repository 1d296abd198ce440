// The Win32 vocabulary of the Windows hand-over: a named shared block,
// registered thread messages, and threads seen from another process. The
// product implements it on the system (win32_rendezvous.cpp); the unit tests
// on the fake (tests/support).
#pragma once

#include "platform/platform.h"

namespace win {

// Thread identifiers are 32-bit on every platform, as the shared block keeps them.
constexpr unsigned kQuitMessage = 0x0012;    // WM_QUIT
constexpr unsigned long kStillActive = 259;  // a running thread's exit code

// A paging-file-backed mapping of `size` bytes; `existed` when another
// process made it first. Null on failure.
os::Handle CreateSharedMemory(const char* name, unsigned size, bool& existed);
// The whole mapping, writable; null on failure.
void* MapSharedMemory(os::Handle mapping);
void UnmapSharedMemory(void* view);
// The number of the registered window message of that name; 0 on failure.
unsigned RegisterMessageName(const char* name);
// A thread with the default stack size whose identifier is stored in *id
// (when id is not null) once it is made; null on failure.
os::Handle StartThreadWithId(os::ThreadRoutine routine, void* parameter, unsigned* id);
unsigned CurrentThreadId();
// Gives the calling thread its message queue, so a post before its first
// wait is kept.
void EnsureMessageQueue();
// A thread message; false when the thread has no queue.
bool PostToThread(unsigned threadId, unsigned message, long long wParam, unsigned lParam = 0);
struct ThreadMessage {
    unsigned message;
    long long wParam;
    unsigned lParam;
};
// Blocks for the calling thread's next message; false on the quit message or an error.
bool WaitThreadMessage(ThreadMessage& message);
// Removes the next message if there is one, whatever its number.
bool TakeThreadMessage(ThreadMessage& message);
// Opened for reading the exit code and waiting; null when it cannot be opened.
os::Handle OpenThreadById(unsigned threadId);
// False when the query itself fails; kStillActive while the thread runs.
bool ReadThreadExitCode(os::Handle thread, unsigned long& code);
enum class WaitResult { Message, Signalled, TimedOut, Failed };
enum class TurnWait { Taken, TakenOver, Ended, TimedOut, Failed };
// Takes the mutex `turn` within timeoutMs unless `watched`, a thread, ends
// first; TakenOver when its last holder died holding it.
TurnWait AcquireUnlessEnded(os::Handle turn, os::Handle watched, unsigned timeoutMs);
// Until a message is posted to the calling thread, one of `count` (at most 2)
// objects is signalled (its index in `signalled`), or the time is up.
WaitResult WaitForMessageOrObjects(const os::Handle* objects, int count, unsigned timeoutMs, int& signalled);

}  // namespace win
