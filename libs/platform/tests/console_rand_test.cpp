#include "platform/console.h"
#include "platform/input.h"
#include "platform/rand15.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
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

// Runs `child` in a forked process whose standard input is an open pipe that
// nothing is written to; its return value is the exit code.
int runWithIdleInput(int (*child)())
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], 0);
        ::_exit(child());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(Console, AClosedOutputPutsOneQuitBeforeTheInputOtherWriteErrorsNone)
{
    EXPECT_EQ(runWithIdleInput([] {
                  auto& in = platform::InputReader::standardInput();
                  platform::outputFailed(ENOSPC);
                  if (in.lineWaiting())
                      return 1;
                  platform::outputFailed(EPIPE);
                  platform::outputFailed(EPIPE);
                  if (in.readLine() != "quit")
                      return 2;
                  return in.lineWaiting() ? 3 : 0;
              }),
              0);
}

TEST(Console, AFailedFlushOfAClosedPipeIsReported)
{
    EXPECT_EQ(runWithIdleInput([] {
                  platform::ignoreBrokenPipe();
                  int out[2];
                  if (::pipe(out) != 0)
                      return 1;
                  ::close(out[0]);
                  ::dup2(out[1], 1);
                  std::fputs("info depth 1\n", stdout);
                  if (platform::flushOutput())
                      return 2;
                  return platform::InputReader::standardInput().readLine() == "quit" ? 0 : 3;
              }),
              0);
}
