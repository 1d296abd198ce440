// The seam's locks and events on Linux: within the process only, so a
// named one (shared between processes on Windows) cannot be made.
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include "platform/os_sync.h"
#include "platform/os_threads.h"

namespace os {

namespace {

// Serves as both mutex and event. A mutex uses only the lock. An event keeps signalled under the
// lock and broadcasts changed when it is set.
struct SyncObject {
    bool isEvent;
    bool manualReset;
    bool signalled;
    pthread_mutex_t mutex;
    pthread_cond_t changed;
};

SyncObject* NewSyncObject(const char* name, bool isEvent, bool manualReset) {
    // Only unnamed objects can be made; a name gives null.
    if (name) return nullptr;
    auto* object = static_cast<SyncObject*>(malloc(sizeof(SyncObject)));
    if (!object) return nullptr;
    object->isEvent = isEvent;
    object->manualReset = manualReset;
    object->signalled = false;
    pthread_mutex_init(&object->mutex, nullptr);
    pthread_cond_init(&object->changed, nullptr);
    return object;
}

// An absolute CLOCK_REALTIME time, the clock the timed pthread waits measure against by default.
// Example: now at 5.9 s with 250 ms gives 6.15 s after the nanosecond carry.
timespec Deadline(unsigned timeoutMs) {
    timespec at;
    clock_gettime(CLOCK_REALTIME, &at);
    at.tv_sec += timeoutMs / 1000;
    at.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

}  // namespace

// The object must be neither held nor waited on, since its lock and condition are destroyed and
// the block freed.
void CloseObject(Handle handle) {
    auto* object = static_cast<SyncObject*>(handle);
    pthread_cond_destroy(&object->changed);
    pthread_mutex_destroy(&object->mutex);
    free(object);
}

Handle CreateMutexObject(const char* name) { return NewSyncObject(name, false, false); }

// kWaitForever blocks; any other value waits that many milliseconds and then gives TimedOut. Other
// errors give Failed.
LockResult AcquireMutex(Handle mutex, unsigned timeoutMs) {
    auto* object = static_cast<SyncObject*>(mutex);
    if (timeoutMs == kWaitForever) {
        return pthread_mutex_lock(&object->mutex) == 0 ? LockResult::Acquired : LockResult::Failed;
    }
    timespec until = Deadline(timeoutMs);
    int result = pthread_mutex_timedlock(&object->mutex, &until);
    if (result == 0) return LockResult::Acquired;
    return result == ETIMEDOUT ? LockResult::TimedOut : LockResult::Failed;
}

void ReleaseMutexObject(Handle mutex) { pthread_mutex_unlock(&static_cast<SyncObject*>(mutex)->mutex); }

Handle CreateEventObject(const char* name, bool manualReset) { return NewSyncObject(name, true, manualReset); }

// Broadcast wakes every waiter. For an auto-reset event the first to retake the lock clears
// signalled, and the rest wait again.
void SignalEvent(Handle event) {
    auto* object = static_cast<SyncObject*>(event);
    pthread_mutex_lock(&object->mutex);
    object->signalled = true;
    pthread_cond_broadcast(&object->changed);
    pthread_mutex_unlock(&object->mutex);
}

// Wakes no one; later waits block until the next SignalEvent.
void ClearEvent(Handle event) {
    auto* object = static_cast<SyncObject*>(event);
    pthread_mutex_lock(&object->mutex);
    object->signalled = false;
    pthread_mutex_unlock(&object->mutex);
}

// The loop absorbs spurious wakeups and ends once signalled is set or the wait returns an error
// such as ETIMEDOUT. The result is read after the loop, so a signal arriving at the deadline still
// counts. An auto-reset event is consumed here.
bool WaitForObject(Handle event, unsigned timeoutMs) {
    auto* object = static_cast<SyncObject*>(event);
    timespec until = Deadline(timeoutMs == kWaitForever ? 0 : timeoutMs);
    pthread_mutex_lock(&object->mutex);
    int result = 0;
    while (!object->signalled && result == 0) {
        result = timeoutMs == kWaitForever ? pthread_cond_wait(&object->changed, &object->mutex)
                                           : pthread_cond_timedwait(&object->changed, &object->mutex, &until);
    }
    bool signalled = object->signalled;
    if (signalled && !object->manualReset) object->signalled = false;
    pthread_mutex_unlock(&object->mutex);
    return signalled;
}

// Milliseconds from the monotonic clock, so changes to the wall clock do not move it; the value
// wraps at the width of unsigned long.
unsigned long TickCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long>(now.tv_sec) * 1000UL + static_cast<unsigned long>(now.tv_nsec / 1000000L);
}

// On EINTR nanosleep writes the time left into pause, so each retry sleeps only the rest.
void Pause(unsigned milliseconds) {
    timespec pause = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace os
