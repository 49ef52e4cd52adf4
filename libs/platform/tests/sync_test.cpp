#include "platform/sync.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using platform::Event;

TEST(Event, AutomaticResetReleasesExactlyOneWaiterPerSet)
{
    Event event(Event::Reset::Automatic);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.waitFor(1000))
                ++released;
        });
    platform::sleepMs(50);
    event.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_FALSE(event.isSet()); // the released waiter consumed the signal
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet)
{
    Event event(Event::Reset::Manual);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.waitFor(static_cast<int>(enginetest::defaultTimeout().count())))
                ++released;
        });
    platform::sleepMs(20);
    event.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.isSet());
    event.reset();
    EXPECT_FALSE(event.waitFor(10));
}

TEST(Event, WaitTimesOutWhenNotSetAndPassesWhenInitiallySet)
{
    Event unset(Event::Reset::Automatic);
    EXPECT_FALSE(unset.waitFor(10));
    Event set(Event::Reset::Automatic, true);
    EXPECT_TRUE(set.waitFor(0));
    EXPECT_FALSE(set.waitFor(0));
}

TEST(RecursiveCriticalSection, OwnerMayEnterAgainOthersMayNot)
{
    platform::RecursiveCriticalSection cs;
    cs.enter();
    EXPECT_TRUE(cs.tryEnter());
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = cs.tryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    cs.leave();
    cs.leave();
    std::thread after([&] {
        otherGotIt = cs.tryEnter();
        if (otherGotIt)
            cs.leave();
    });
    after.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(SpinLock, KeepsCountersExactUnderContention)
{
    platform::SpinLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}

} // namespace
