// Kernel locks and events, and waits on them (the splash's readiness, single
// instance's workers and the Windows hand-over). Names are for objects shared
// between processes, which only Windows makes; elsewhere a named one cannot
// be made.
#pragma once

#include "platform/os_types.h"

namespace os {

constexpr unsigned kWaitForever = 0xFFFFFFFFu;
void CloseObject(Handle object);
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
