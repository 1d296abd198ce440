// What single instance needs of Windows: named shared memory, kernel locks
// and events, thread message queues shared between processes, and threads
// seen from outside. The splash takes its readiness event from here too.
#include <windows.h>

#include "platform/platform.h"

namespace os {

Handle CreateSharedMemory(const char* name, unsigned size, bool& existed) {
    // The high size half is 0 and the low half is size; a name already taken opens the existing
    // object, whose size stays as it was made.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    // The call sets ERROR_ALREADY_EXISTS when the name was already taken, which existed reports.
    existed = mapping && GetLastError() != 0;
    return mapping;
}

// A length of 0 maps the whole object.
void* MapSharedMemory(Handle mapping) { return MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0); }

void UnmapSharedMemory(void* view) { UnmapViewOfFile(view); }

void CloseObject(Handle object) { CloseHandle(object); }

// Each process registering the same name gets the same number, so messages posted between
// processes agree.
unsigned RegisterMessageName(const char* name) { return RegisterWindowMessageA(name); }

Handle StartThreadWithId(ThreadRoutine routine, void* parameter, unsigned* id) {
    return StartThread(0, routine, parameter, id);
}

unsigned CurrentThreadId() { return GetCurrentThreadId(); }

void EnsureMessageQueue() {
    MSG message;
    // Peeking creates the calling thread's message queue; PostThreadMessageA to a thread without
    // one fails.
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool PostToThread(unsigned threadId, unsigned message, long long wParam) {
    return PostThreadMessageA(threadId, message, static_cast<WPARAM>(wParam), 0) != FALSE;
}

bool WaitThreadMessage(ThreadMessage& message) {
    MSG got;
    // 0 on WM_QUIT and -1 on error both give false.
    if (GetMessageA(&got, nullptr, 0, 0) <= 0) return false;
    message = {got.message, static_cast<long long>(got.wParam)};
    return true;
}

bool TakeThreadMessage(ThreadMessage& message) {
    MSG got;
    if (!PeekMessageA(&got, nullptr, 0, 0, PM_REMOVE)) return false;
    message = {got.message, static_cast<long long>(got.wParam)};
    return true;
}

Handle OpenThreadById(unsigned threadId) {
    // Query access lets ReadThreadExitCode work, and SYNCHRONIZE lets the handle be waited on.
    return OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, threadId);
}

bool ReadThreadExitCode(Handle thread, unsigned long& code) {
    DWORD exitCode = 0;
    // While the thread still runs, the code reads STILL_ACTIVE, 259.
    if (!GetExitCodeThread(thread, &exitCode)) return false;
    code = exitCode;
    return true;
}

WaitResult WaitForMessageOrObjects(const Handle* objects, int count, unsigned timeoutMs, int& signalled) {
    HANDLE handles[2] = {nullptr, nullptr};
    // n is clamped to 0..2, the size of handles.
    DWORD n = count < 0 ? 0 : count > 2 ? 2 : static_cast<DWORD>(count);
    for (DWORD i = 0; i < n; ++i) handles[i] = objects[i];
    // MWMO_INPUTAVAILABLE: a message already queued wakes the wait too.
    DWORD result = MsgWaitForMultipleObjectsEx(n, handles, timeoutMs, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE,
                                               MWMO_INPUTAVAILABLE);
    // Example with count 2: result 2 is a message, and result 1 means objects[1] was signalled.
    if (result == WAIT_OBJECT_0 + n) return WaitResult::Message;
    if (result < WAIT_OBJECT_0 + n) {
        signalled = static_cast<int>(result - WAIT_OBJECT_0);
        return WaitResult::Signalled;
    }
    // An abandoned mutex is reported as signalled, with its index.
    if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + n) {
        signalled = static_cast<int>(result - WAIT_ABANDONED_0);
        return WaitResult::Signalled;
    }
    if (result == WAIT_TIMEOUT) return WaitResult::TimedOut;
    return WaitResult::Failed;
}

Handle CreateMutexObject(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

LockResult AcquireMutex(Handle mutex, unsigned timeoutMs) {
    switch (WaitForSingleObject(mutex, timeoutMs)) {
        case WAIT_OBJECT_0:
            return LockResult::Acquired;
        // The previous owner ended without releasing; the caller owns the mutex now all the same.
        case WAIT_ABANDONED:
            return LockResult::Abandoned;
        case WAIT_TIMEOUT:
            return LockResult::TimedOut;
        default:
            return LockResult::Failed;
    }
}

void ReleaseMutexObject(Handle mutex) { ReleaseMutex(mutex); }

Handle CreateEventObject(const char* name, bool manualReset) {
    return CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, name);
}

void SignalEvent(Handle event) { SetEvent(event); }

void ClearEvent(Handle event) { ResetEvent(event); }

bool WaitForObject(Handle object, unsigned timeoutMs) {
    // Abandoned, timed-out and failed waits all give false.
    return WaitForSingleObject(object, timeoutMs) == WAIT_OBJECT_0;
}

unsigned long TickCount() { return GetTickCount(); }

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace os
