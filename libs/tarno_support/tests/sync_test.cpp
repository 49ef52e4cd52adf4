#include "tarno_support/sync.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarno_support/timer.h"

namespace {

using tarno_support::CriticalSection;
using tarno_support::Event;

// Lets other threads run; a blocked waiter stays blocked however long this takes.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(Event, AutomaticResetSetTwiceReleasesOneWait)
{
    Event event(false, false);
    event.Set();
    event.Set();
    EXPECT_EQ(event.Wait(), 0);

    std::atomic<bool> released{false};
    std::thread waiter([&] {
        event.Wait();
        released = true;
    });
    Pause();
    EXPECT_FALSE(released.load()); // the second wait blocks
    event.Set();
    waiter.join();
    EXPECT_TRUE(released.load());
}

TEST(Event, ManualResetReleasesAllUntilReset)
{
    Event event(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            event.Wait();
            ++released;
        });
    Pause();
    EXPECT_EQ(released.load(), 0);
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 4);
    event.Wait(); // still set
    event.Reset();

    std::atomic<bool> late{false};
    std::thread waiter([&] {
        event.Wait();
        late = true;
    });
    Pause();
    EXPECT_FALSE(late.load());
    event.Set();
    waiter.join();
}

TEST(Event, InitiallySet)
{
    Event event(false, true);
    EXPECT_EQ(event.Wait(), 0);
}

TEST(CriticalSection, OwnerMayReenterAndOthersWait)
{
    CriticalSection section;
    section.Enter();
    section.Enter();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.Enter();
        entered = true;
        section.Leave();
    });
    section.Leave();
    Pause();
    EXPECT_FALSE(entered.load()); // one level still held
    section.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(SleepMilliseconds, ZeroReturnsAndPositiveWaits)
{
    tarno_support::SleepMilliseconds(0);
    tarno_support::SleepMilliseconds(-5);
    tarno_support::Timer timer;
    timer.StartWall();
    tarno_support::SleepMilliseconds(20);
    EXPECT_GE(timer.ElapsedWall(), 19);
}

TEST(Timer, StartsAtZeroAndMeasuresFromStart)
{
    tarno_support::Timer timer;
    EXPECT_GT(timer.ElapsedWall(), std::int64_t{1500000000000}); // since 1970
    timer.StartWall();
    std::int64_t wall = timer.ElapsedWall();
    EXPECT_GE(wall, 0);
    EXPECT_LT(wall, 60000);

    timer.StartCpu();
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < 20000000; ++i)
        sink = sink + i;
    EXPECT_GE(timer.ElapsedCpu(), 0);
    EXPECT_GE(tarno_support::Timer().ElapsedCpu(), timer.ElapsedCpu());
}

} // namespace
