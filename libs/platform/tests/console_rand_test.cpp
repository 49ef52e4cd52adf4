#include "platform/console.h"
#include "platform/rand15.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Rand15, StaysInRangeCoversItAndRepeatsForASeed)
{
    platform::Rand15 a(7), b(7);
    int lowest = platform::Rand15::kMax, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int v = a.next();
        ASSERT_EQ(v, b.next());
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::Rand15::kMax);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 10);
    EXPECT_GT(highest, platform::Rand15::kMax - 10);
    platform::Rand15 c(8);
    EXPECT_NE(a.next(), c.next());
}

TEST(Console, WriteToAClosedPipeFailsInsteadOfKillingTheProcess)
{
    platform::ignoreBrokenPipe();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}
