#include "tarno_support/timer.h"

#include "platform/clock.h"

namespace tarno_support {

std::int64_t Timer::WallMs()
{
    return platform::wallClockMs();
}

std::int64_t Timer::CpuMs()
{
    return static_cast<std::int64_t>(platform::processCpuMs());
}

void Timer::StartWall()
{
    wallStart_ = WallMs();
}

std::int64_t Timer::ElapsedWall() const
{
    return WallMs() - wallStart_;
}

void Timer::StartCpu()
{
    cpuStart_ = CpuMs();
}

std::int64_t Timer::ElapsedCpu() const
{
    return CpuMs() - cpuStart_;
}

} // namespace tarno_support
