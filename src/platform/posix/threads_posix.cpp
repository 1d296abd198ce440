// Threads on Linux: pthreads with the stack size asked for. There are no
// window messages, so no thread runs a message loop.
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/os_threads.h"

namespace {

struct PosixThread {
    pthread_t thread;
    os::ThreadRoutine routine;
    void* parameter;
    unsigned long code;
};

void* RunThreadRoutine(void* start) {
    auto* thread = static_cast<PosixThread*>(start);
    thread->code = thread->routine(thread->parameter);
    return nullptr;
}

}  // namespace

namespace os {

// No thread messages here: an identifier would name nothing to post to.
Handle StartThread(unsigned stackSize, ThreadRoutine routine, void* parameter, unsigned* threadId) {
    if (threadId) *threadId = 0;
    auto* thread = static_cast<PosixThread*>(malloc(sizeof(PosixThread)));
    if (!thread) return nullptr;
    thread->routine = routine;
    thread->parameter = parameter;
    thread->code = 0;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize > 0) {
        // Whole pages, and no less than the system's least: otherwise the size is refused.
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = (static_cast<size_t>(stackSize) + page - 1) / page * page;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attributes, size);
    }
    int failed = pthread_create(&thread->thread, &attributes, RunThreadRoutine, thread);
    pthread_attr_destroy(&attributes);
    if (failed) {
        free(thread);
        return nullptr;
    }
    return thread;
}

unsigned long JoinThread(Handle handle) {
    auto* thread = static_cast<PosixThread*>(handle);
    pthread_join(thread->thread, nullptr);
    unsigned long code = thread->code;
    free(thread);
    return code;
}

// No events are made here (the splash waits for no window), so nothing to wait for.
void WaitForEventOrThread(Handle, Handle) {}

// No window messages here: a loop would have nothing to wait for.
void RunMessageLoop() {}

void StopMessageLoopThread(Handle thread, unsigned long) { JoinThread(thread); }

}  // namespace os
