// The Windows hand-over's system calls.
#include "instance/win32/win32_rendezvous.h"

#include <windows.h>

#include "platform/win32/platform_win32.h"

namespace win {

// CreateFileMappingW reports a mapping that already existed through the last error, so any nonzero
// last error after a successful call counts as `existed`; the existing mapping is then returned
// and keeps its own size.
os::Handle CreateSharedMemory(const char* name, unsigned size, bool& existed) {
    os::win32::WideName wide(name, false);
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, wide.Text());
    existed = mapping && GetLastError() != 0;
    return mapping;
}

// A size of 0 maps the whole mapping, and FILE_MAP_WRITE gives read and write access.
void* MapSharedMemory(os::Handle mapping) { return MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0); }

void UnmapSharedMemory(void* view) { UnmapViewOfFile(view); }

// A name that cannot be made wide gives 0, the same as a failed registration.
unsigned RegisterMessageName(const char* name) {
    os::win32::WideName wide(name, false);
    return wide.Text() ? RegisterWindowMessageW(wide.Text()) : 0;
}

os::Handle StartThreadWithId(os::ThreadRoutine routine, void* parameter, unsigned* id) {
    return os::StartThread(0, routine, parameter, id);
}

unsigned CurrentThreadId() { return GetCurrentThreadId(); }

// Peeking forces the system to create the thread's queue; the WM_USER-only filter with PM_NOREMOVE
// leaves any queued message where it is.
void EnsureMessageQueue() {
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool PostToThread(unsigned threadId, unsigned message, long long wParam, unsigned lParam) {
    return PostThreadMessageA(threadId, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != FALSE;
}

// GetMessageA returns 0 for the quit message and -1 on error, so both end the wait.
bool WaitThreadMessage(ThreadMessage& message) {
    MSG got;
    if (GetMessageA(&got, nullptr, 0, 0) <= 0) return false;
    message = {got.message, static_cast<long long>(got.wParam), static_cast<unsigned>(got.lParam)};
    return true;
}

// The 0, 0 filter takes any message.
bool TakeThreadMessage(ThreadMessage& message) {
    MSG got;
    if (!PeekMessageA(&got, nullptr, 0, 0, PM_REMOVE)) return false;
    message = {got.message, static_cast<long long>(got.wParam), static_cast<unsigned>(got.lParam)};
    return true;
}

os::Handle OpenThreadById(unsigned threadId) {
    return OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, threadId);
}

bool ReadThreadExitCode(os::Handle thread, unsigned long& code) {
    DWORD exitCode = 0;
    if (!GetExitCodeThread(thread, &exitCode)) return false;
    code = exitCode;
    return true;
}

// The turn is the first handle, so when both are signalled at once the wait reports Taken rather
// than Ended; only the mutex can be abandoned, so WAIT_ABANDONED_0 always concerns the turn.
TurnWait AcquireUnlessEnded(os::Handle turn, os::Handle watched, unsigned timeoutMs) {
    HANDLE handles[2] = {turn, watched};
    switch (WaitForMultipleObjects(2, handles, FALSE, timeoutMs)) {
        case WAIT_OBJECT_0:
            return TurnWait::Taken;
        case WAIT_ABANDONED_0:
            return TurnWait::TakenOver;
        case WAIT_OBJECT_0 + 1:
            return TurnWait::Ended;
        case WAIT_TIMEOUT:
            return TurnWait::TimedOut;
        default:
            return TurnWait::Failed;
    }
}

WaitResult WaitForMessageOrObjects(const os::Handle* objects, int count, unsigned timeoutMs, int& signalled) {
    HANDLE handles[2] = {nullptr, nullptr};
    // Count is clamped to 0..2, so a message is reported as WAIT_OBJECT_0 + n; for example, with n
    // = 2 that is WAIT_OBJECT_0 + 2, while WAIT_OBJECT_0 + 1 means the second object.
    DWORD n = count < 0 ? 0 : count > 2 ? 2 : static_cast<DWORD>(count);
    for (DWORD i = 0; i < n; ++i) handles[i] = objects[i];
    // MWMO_INPUTAVAILABLE: a message already queued wakes the wait too.
    DWORD result = MsgWaitForMultipleObjectsEx(n, handles, timeoutMs, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE,
                                               MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0 + n) return WaitResult::Message;
    if (result < WAIT_OBJECT_0 + n) {
        signalled = static_cast<int>(result - WAIT_OBJECT_0);
        return WaitResult::Signalled;
    }
    // An abandoned mutex still counts as signalled, with its index.
    if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + n) {
        signalled = static_cast<int>(result - WAIT_ABANDONED_0);
        return WaitResult::Signalled;
    }
    if (result == WAIT_TIMEOUT) return WaitResult::TimedOut;
    return WaitResult::Failed;
}

}  // namespace win
