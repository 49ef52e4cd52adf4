#pragma once
// Counting semaphore with a maximum count: a release that would pass the maximum
// is refused and changes nothing.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pelgrave {

class Semaphor {
public:
    Semaphor(int anfang, int maximum) : anzahl_(anfang), maximum_(maximum) {}
    Semaphor(const Semaphor&) = delete;
    Semaphor& operator=(const Semaphor&) = delete;

    // Adds `n` tokens; false (and nothing added) when that would pass the maximum.
    bool Freigeben(int n = 1)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (n < 0 || anzahl_ + n > maximum_)
                return false;
            anzahl_ += n;
        }
        if (n == 1)
            cv_.notify_one();
        else
            cv_.notify_all();
        return true;
    }
    // Takes one token, waiting without time limit.
    void Warten()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return anzahl_ > 0; });
        --anzahl_;
    }
    bool Versuchen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (anzahl_ == 0)
            return false;
        --anzahl_;
        return true;
    }
    int Anzahl() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return anzahl_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int anzahl_;
    const int maximum_;
};

} // namespace pelgrave
