#pragma once
// Pseudo-random numbers in 0..32767, the range some engines were written for.

#include <cstdint>

namespace platform {

class Rand15 {
public:
    static constexpr int kMax = 32767;

    explicit Rand15(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t seed) { state_ = seed; }

    // Next value in 0..kMax (linear congruential step, high bits returned).
    int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }

private:
    std::uint32_t state_;
};

} // namespace platform
