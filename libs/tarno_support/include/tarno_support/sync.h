#pragma once
// Locks, events and sleeping for the engine's search threads.

#include <cstdint>

#include "platform/sync.h"

namespace tarno_support {

// Mutual exclusion; the owner may enter again (each Enter needs a Leave).
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { section_.enter(); }
    void Leave() { section_.leave(); }

private:
    platform::RecursiveCriticalSection section_;
};

// A waitable signal. Manual reset: stays set and releases every waiter until
// Reset. Automatic reset: each wake-up clears it, so one Set releases one wait.
// Failures of the system throw InternalError("EventObject", ...).
class Event {
public:
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Blocks until signalled; returns 0, the wait result of a signalled event.
    std::int32_t Wait();

private:
    platform::Event event_;
};

// Blocks the calling thread for ms milliseconds; 0 or less returns at once.
void SleepMilliseconds(std::int32_t ms);

} // namespace tarno_support
