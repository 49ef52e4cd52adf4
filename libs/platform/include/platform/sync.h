#pragma once
// Events, critical sections, spin locks and thread helpers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// A signalled/unsignalled flag that threads wait on.
// Manual reset: stays signalled until reset(); every waiter is released.
// Automatic reset: a successful wait consumes the signal, so one set()
// releases exactly one waiter.
class Event {
public:
    enum class Reset { Manual, Automatic };

    explicit Event(Reset mode, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    void wait();
    // True if the event was signalled within `timeoutMs` milliseconds.
    bool waitFor(std::int64_t timeoutMs);
    // Signalled right now (does not consume an automatic-reset signal).
    bool isSet() const;

private:
    const Reset mode_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};

// A lock the owning thread may take again; enter/leave must pair.
class RecursiveCriticalSection {
public:
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    // BasicLockable, for std::lock_guard and friends.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};

// Busy-wait lock for very short sections; spins with a pause instruction.
class SpinLock {
public:
    void lock()
    {
        while (flag_.exchange(true, std::memory_order_acquire)) {
            while (flag_.load(std::memory_order_relaxed))
                pause();
        }
    }
    bool try_lock() { return !flag_.exchange(true, std::memory_order_acquire); }
    void unlock() { flag_.store(false, std::memory_order_release); }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

private:
    std::atomic<bool> flag_{false};
};

// Thread priorities are not adjusted on this platform.
inline void setThreadPriority(int /*priority*/) {}

void sleepMs(std::int64_t milliseconds);

} // namespace platform
