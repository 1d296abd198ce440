// Threads on Windows, and the message loop of a thread that owns a window.
#include <windows.h>

#include "platform/os_threads.h"

namespace {

struct ThreadStart {
    os::ThreadRoutine routine;
    void* parameter;
};

DWORD WINAPI RunThreadRoutine(void* start) {
    ThreadStart copy = *static_cast<ThreadStart*>(start);
    HeapFree(GetProcessHeap(), 0, start);
    return copy.routine(copy.parameter);
}

}  // namespace

namespace os {

Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned* threadId) {
    auto* start = static_cast<ThreadStart*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart)));
    if (!start) return nullptr;
    *start = {routine, parameter};
    // Reserved, not committed, as the JDK's launcher does: a large -Xss costs
    // address space only, and only a size that space cannot hold fails here.
    DWORD flags = stackSize ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
    static_assert(sizeof(DWORD) == sizeof(unsigned), "thread identifiers are 32-bit");
    HANDLE thread =
        CreateThread(nullptr, stackSize, RunThreadRoutine, start, flags, reinterpret_cast<DWORD*>(threadId));
    if (!thread) HeapFree(GetProcessHeap(), 0, start);
    return thread;
}

unsigned long JoinThread(Handle thread) {
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

void WaitForEventOrThread(Handle event, Handle thread) {
    HANDLE either[2] = {event, thread};
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
}

void RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void StopMessageLoopThread(Handle thread, unsigned long threadId) {
    // A quit posted before the thread has its queue is lost, so it is posted
    // again until the thread has ended; waiting on the thread between posts
    // lets it run instead of spinning, and nothing is posted once it has
    // ended, when its identifier may already belong to another thread.
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(thread, 20) != WAIT_TIMEOUT) break;
    }
    CloseHandle(thread);
}

}  // namespace os
