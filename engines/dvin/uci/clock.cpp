#include "uci/clock.h"

#include "platform/clock.h"

namespace dvin {

void clock_now(ClockStamp& stamp)
{
    std::uint64_t ms = platform::monotonicMs();
    stamp.seconds = std::int64_t(ms / 1000);
    stamp.millis = std::uint16_t(ms % 1000);
}

double clock_elapsed(const Timer& timer)
{
    double d = (double(timer.latest.seconds) + timer.latest.millis / 1000.0) -
               (double(timer.start.seconds) + timer.start.millis / 1000.0);
    return d <= 0 ? 0.0001 : d;
}

void timer_update(Timer& timer) { clock_now(timer.latest); }

int timer_elapsedMs(const Timer& timer)
{
    double ms = clock_elapsed(timer) * 1000.0;
    return ms > 2147483647.0 ? 2147483647 : int(ms);
}

} // namespace dvin
