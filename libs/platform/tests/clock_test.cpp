#include "platform/clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(Clock, MonotonicMillisecondsAdvanceAcrossASleep)
{
    auto start = platform::monotonicMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(platform::monotonicMs() - start, 19u);
}

TEST(Clock, WallClockAgreesWithItselfInSecondsAndMilliseconds)
{
    auto ms = platform::wallClockMs();
    auto s = platform::wallClockSeconds();
    EXPECT_GT(s, 1'600'000'000); // after 2020
    EXPECT_LE(std::abs(ms / 1000 - s), 1);
}

TEST(Clock, ProcessCpuTimeCountsBusyWorkButNotMoreThanWallTime)
{
    auto cpuStart = platform::processCpuMs();
    auto wallStart = platform::monotonicMs();
    volatile unsigned long x = 0;
    while (platform::monotonicMs() - wallStart < 50)
        x = x + 1;
    auto cpu = platform::processCpuMs() - cpuStart;
    auto wall = platform::monotonicMs() - wallStart;
    EXPECT_GT(cpu, 0u);
    EXPECT_LE(cpu, wall + 10);
}
