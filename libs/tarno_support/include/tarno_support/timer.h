#pragma once
// Stopwatch on wall-clock and processor time, in milliseconds.

#include <cstdint>

namespace tarno_support {

// Both starts are 0 until set, so an unstarted timer reports the time since
// the epoch (wall) or since the process started (processor).
class Timer {
public:
    void StartWall();
    std::int64_t ElapsedWall() const;
    void StartCpu();
    std::int64_t ElapsedCpu() const;

    static std::int64_t WallMs(); // milliseconds since 1970
    static std::int64_t CpuMs();  // processor milliseconds of this process

private:
    std::int64_t wallStart_ = 0;
    std::int64_t cpuStart_ = 0;
};

} // namespace tarno_support
