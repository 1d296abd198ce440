// Kernel locks and events on Windows, named ones shared between processes.
#include <windows.h>

#include "platform/os_sync.h"
#include "platform/win32/platform_win32.h"

namespace os {

void CloseObject(Handle object) { CloseHandle(object); }

// A null name gives an unnamed mutex, and so does a name that cannot be converted, because Text()
// is then null.
Handle CreateMutexObject(const char* name) {
    win32::WideName wide(name, false);
    // The mutex starts unowned, so the creator must still take it with AcquireMutex.
    return CreateMutexW(nullptr, FALSE, wide.Text());
}

LockResult AcquireMutex(Handle mutex, unsigned timeoutMs) {
    switch (WaitForSingleObject(mutex, timeoutMs)) {
        case WAIT_OBJECT_0:
            return LockResult::Acquired;
        // The last owner ended without releasing it; the caller owns it now all the same.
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
    win32::WideName wide(name, false);
    // The event starts unsignaled; a manual-reset one stays signaled until ClearEvent.
    return CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, wide.Text());
}

void SignalEvent(Handle event) { SetEvent(event); }

void ClearEvent(Handle event) { ResetEvent(event); }

bool WaitForObject(Handle object, unsigned timeoutMs) {
    // A timeout, an abandoned mutex and a failed wait all give false.
    return WaitForSingleObject(object, timeoutMs) == WAIT_OBJECT_0;
}

// The count wraps after about 49.7 days, so compare differences, not values.
unsigned long TickCount() { return GetTickCount(); }

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace os
