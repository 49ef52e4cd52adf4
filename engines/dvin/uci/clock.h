#pragma once
// Clock readings for timers: seconds and milliseconds of a monotonic clock.

#include <cstdint>

namespace dvin {

struct ClockStamp {
    std::int64_t seconds;
    std::uint16_t millis;
};

struct Timer {
    ClockStamp start;
    ClockStamp latest;
};

void clock_now(ClockStamp& stamp);
// Seconds from start to latest; 0.0001 when not positive.
double clock_elapsed(const Timer& timer);
// Stores the current time as the latest reading.
void timer_update(Timer& timer);
// Elapsed whole milliseconds (from clock_elapsed).
int timer_elapsedMs(const Timer& timer);

} // namespace dvin
