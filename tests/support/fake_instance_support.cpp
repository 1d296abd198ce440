// The fake's single-instance objects: shared memory, mutexes and events as
// FakeObjects, thread queues, and a clock that moves only when paused.
#include "support/fake_platform.h"

#include <string.h>

namespace {

// The system's limit on an object's name.
bool NameTooLong(const char* name) { return name && strlen(name) >= 260; }

// A named object is found or made through Named, with existed telling whether Find saw it
// beforehand. An unnamed object is always new and is appended to objects.
FakeObject& NewObject(const std::string& kind, const char* name, bool& existed) {
    existed = name && Fake().Find(name);
    if (name) return Fake().Named(kind, name);
    Fake().objects.emplace_back();
    Fake().objects.back().kind = kind;
    return Fake().objects.back();
}

// Handles here are object addresses, so the cast holds only for handles made by this fake's object
// functions.
FakeObject& ObjectOf(os::Handle handle) { return *static_cast<FakeObject*>(handle); }

// A handle that matches a FakeThread's address in threads counts as signalled once its exitCode is
// no longer kStillActive; other handles use their signalled flag. The first signalled index wins,
// and an auto-reset event is cleared as it is reported, so the next wait does not see it again.
bool AnySignalled(const os::Handle* objects, int count, int& signalled) {
    for (int i = 0; i < count; ++i) {
        FakeObject* object = static_cast<FakeObject*>(objects[i]);
        auto thread = Fake().threads.end();
        for (auto it = Fake().threads.begin(); it != Fake().threads.end(); ++it) {
            if (static_cast<void*>(&it->second) == objects[i]) thread = it;
        }
        bool isSignalled = thread != Fake().threads.end() ? thread->second.exitCode != win::kStillActive
                                                           : object->signalled;
        if (isSignalled) {
            if (thread == Fake().threads.end() && !object->manualReset) object->signalled = false;
            signalled = i;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace win {

using os::Handle;
using os::ThreadRoutine;

Handle CreateSharedMemory(const char* name, unsigned size, bool& existed) {
    // Fails when sharedMemoryFails is set or the name is 260 characters or more. Each create
    // resizes the buffer to the requested size and counts one more open.
    if (Fake().sharedMemoryFails || NameTooLong(name)) return nullptr;
    FakeObject& memory = NewObject("memory", name, existed);
    memory.memory.resize(size);
    ++memory.opens;
    return &memory;
}

void* MapSharedMemory(Handle mapping) {
    if (Fake().mapFails) return nullptr;
    // The view is the buffer's first byte, which is how UnmapSharedMemory finds the object again.
    return &ObjectOf(mapping).memory[0];
}

void UnmapSharedMemory(void* view) {
    // Records the name of each object whose buffer starts at view.
    for (FakeObject& object : Fake().objects) {
        if (!object.memory.empty() && view == &object.memory[0]) Fake().unmapped.push_back(object.name);
    }
}

// Every name registers the same message number, registeredMessage.
unsigned RegisterMessageName(const char*) { return Fake().registeredMessage; }

// The routine is recorded, not run. Ids come from nextThreadId in rising order, and the handle is
// the new FakeThread's address in threads.
Handle StartThreadWithId(ThreadRoutine routine, void* parameter, unsigned* id) {
    if (Fake().threadWithIdFails) return nullptr;
    unsigned newId = Fake().nextThreadId++;
    if (id) *id = newId;
    Fake().startedThreads.push_back({routine, parameter, newId});
    Fake().threads[newId].id = newId;
    return &Fake().threads[newId];
}

unsigned CurrentThreadId() { return Fake().currentThreadId; }

// Indexing creates an empty queue for the current thread, and PostToThread needs that queue before
// it will deliver.
void EnsureMessageQueue() { Fake().queues[Fake().currentThreadId]; }

bool PostToThread(unsigned threadId, unsigned message, long long wParam, unsigned lParam) {
    // A started thread stands for a listener, which ends on the quit message.
    auto thread = Fake().threads.find(threadId);
    // A quit posted to a started thread is recorded and sets that thread's exit code to 0 without
    // queueing anything, so waits on the thread then see it as ended.
    if (message == kQuitMessage && thread != Fake().threads.end()) {
        Fake().posts.push_back({threadId, message, wParam, lParam});
        thread->second.exitCode = 0;
        return true;
    }
    // Any other post needs an existing queue. postFailures makes that many posts fail, unrecorded,
    // before posts succeed again, and onPost sees each post before it is queued.
    auto queue = Fake().queues.find(threadId);
    if (queue == Fake().queues.end()) return false;
    if (Fake().postFailures > 0) {
        --Fake().postFailures;
        return false;
    }
    Fake().posts.push_back({threadId, message, wParam, lParam});
    if (Fake().onPost) Fake().onPost(Fake().posts.back());
    queue->second.push_back({message, wParam, lParam});
    return true;
}

// Returns false both for an empty queue and for a quit message, which it still removes.
bool WaitThreadMessage(ThreadMessage& message) {
    if (!TakeThreadMessage(message)) return false;  // an empty queue stands for the end
    return message.message != kQuitMessage;
}

bool TakeThreadMessage(ThreadMessage& message) {
    // Reads the current thread's queue, creating it when absent; an empty queue gives false.
    auto& queue = Fake().queues[Fake().currentThreadId];
    if (queue.empty()) return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

Handle OpenThreadById(unsigned threadId) {
    auto thread = Fake().threads.find(threadId);
    return thread == Fake().threads.end() ? nullptr : &thread->second;
}

bool ReadThreadExitCode(Handle thread, unsigned long& code) {
    auto* fake = static_cast<FakeThread*>(thread);
    if (fake->queryFails) return false;
    code = fake->exitCode;
    return true;
}

// Tries twice. Each round first reports Ended if the watched thread has an exit code, then tries
// the mutex without waiting, mapping Acquired to Taken and Abandoned to TakenOver. Between rounds
// onWait lets the test change state, and a second miss gives TimedOut. The timeout argument is
// ignored.
TurnWait AcquireUnlessEnded(Handle turn, Handle watched, unsigned) {
    ++Fake().waits;
    for (int round = 0; round < 2; ++round) {
        if (static_cast<FakeThread*>(watched)->exitCode != kStillActive) return TurnWait::Ended;
        switch (os::AcquireMutex(turn, 0)) {
            case os::LockResult::Acquired:
                return TurnWait::Taken;
            case os::LockResult::Abandoned:
                return TurnWait::TakenOver;
            default:
                break;
        }
        if (round == 0 && Fake().onWait) Fake().onWait();
    }
    return TurnWait::TimedOut;
}

WaitResult WaitForMessageOrObjects(const Handle* objects, int count, unsigned, int& signalled) {
    ++Fake().waits;
    for (int round = 0; round < 2; ++round) {
        // The queue is checked before the objects, so a message wins when both are ready. After
        // onWait and a second empty round the test fails, since a real wait would block.
        if (!Fake().queues[Fake().currentThreadId].empty()) return WaitResult::Message;
        if (AnySignalled(objects, count, signalled)) return WaitResult::Signalled;
        if (round == 0 && Fake().onWait) Fake().onWait();
    }
    ADD_FAILURE() << "a wait that would block for ever";
    return WaitResult::Failed;
}

}  // namespace win

namespace os {

// Closing only counts the close, and the object stays in objects. Closing the splash ready event
// records "close signal".
void CloseObject(Handle object) {
    for (FakeObject& candidate : Fake().objects) {
        if (&candidate != object) continue;
        ++candidate.closes;
        if (candidate.splashReady) Fake().splashCalls.push_back("close signal");
    }
}

Handle CreateMutexObject(const char* name) {
    if (Fake().mutexFails || NameTooLong(name)) return nullptr;
    bool existed = false;
    FakeObject& mutex = NewObject("mutex", name, existed);
    ++mutex.opens;
    return &mutex;
}

LockResult AcquireMutex(Handle mutex, unsigned) {
    FakeObject& object = ObjectOf(mutex);
    // heldByOther times out however long the wait. An abandoned mutex is taken and reported as
    // Abandoned once, and as Acquired after that.
    if (object.heldByOther) return LockResult::TimedOut;
    object.held = true;
    if (object.abandoned) {
        object.abandoned = false;
        return LockResult::Abandoned;
    }
    return LockResult::Acquired;
}

void ReleaseMutexObject(Handle mutex) { ObjectOf(mutex).held = false; }

Handle CreateEventObject(const char* name, bool manualReset) {
    if (NameTooLong(name)) return nullptr;
    bool existed = false;
    FakeObject& event = NewObject("event", name, existed);
    // Only the first creation sets manualReset, so a later open of the same name keeps the
    // original kind.
    if (!existed) event.manualReset = manualReset;
    ++event.opens;
    // The first unnamed event created while splashEventDue is set becomes the splash ready event
    // and records "signal". The flag is cleared, so later events stay plain.
    if (!name && Fake().splashEventDue) {
        Fake().splashEventDue = false;
        event.splashReady = true;
        Fake().splashCalls.push_back("signal");
    }
    return &event;
}

void SignalEvent(Handle event) {
    ObjectOf(event).signalled = true;
    if (ObjectOf(event).splashReady) Fake().splashCalls.push_back("raise");
}

void ClearEvent(Handle event) { ObjectOf(event).signalled = false; }

// Checks, runs onWait once, then checks again. Unlike WaitForMessageOrObjects, it returns false
// instead of failing the test, and it ignores the timeout.
bool WaitForObject(Handle object, unsigned) {
    int signalled = 0;
    Handle objects[1] = {object};
    if (AnySignalled(objects, 1, signalled)) return true;
    if (Fake().onWait) Fake().onWait();
    return AnySignalled(objects, 1, signalled);
}

// The clock moves only through Pause.
unsigned long TickCount() { return Fake().now; }

// Each pause is recorded and added to now before onPause runs, so onPause sees the advanced clock.
void Pause(unsigned milliseconds) {
    Fake().pauses.push_back(milliseconds);
    Fake().now += milliseconds;
    if (Fake().onPause) Fake().onPause();
}

}  // namespace os
