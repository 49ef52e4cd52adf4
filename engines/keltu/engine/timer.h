#pragma once
// Centisecond timer on the monotonic platform clock.

#include <cstdint>

#include "platform/clock.h"

namespace keltu {

class Timer {
public:
    Timer() : start_(platform::monotonicMs()) {}
    void restart() { start_ = platform::monotonicMs(); }
    std::int64_t elapsed() const {
        return static_cast<std::int64_t>(platform::monotonicMs() - start_) / 10;
    }
    std::uint64_t startMs() const { return start_; }

private:
    std::uint64_t start_;
};

} // namespace keltu
