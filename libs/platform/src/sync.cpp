#include "platform/sync.h"

#include <chrono>
#include <thread>

namespace platform {

Event::Event(Reset mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}

void Event::set()
{
    std::lock_guard lock(mutex_);
    set_ = true;
    if (mode_ == Reset::Manual)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

void Event::wait()
{
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return set_; });
    if (mode_ == Reset::Automatic)
        set_ = false;
}

bool Event::waitFor(std::int64_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                      [&] { return set_; }))
        return false;
    if (mode_ == Reset::Automatic)
        set_ = false;
    return true;
}

bool Event::isSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

void sleepMs(std::int64_t milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
