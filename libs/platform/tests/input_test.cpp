#include "platform/input.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The wait for input that only bounds a failure, in milliseconds.
const int kWait = static_cast<int>(enginetest::defaultTimeout().count());

// A pipe whose read end feeds an InputReader.
class PipeInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
    }
    void TearDown() override
    {
        closeWriteEnd();
        reader_.reset();
        ::close(fds_[0]);
    }
    void write(const std::string& text)
    {
        ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }
    platform::InputReader& reader() { return *reader_; }

private:
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
};

TEST_F(PipeInput, SecondOfTwoLinesInOneWriteIsSeenAsWaiting)
{
    write("uci\nisready\n");
    EXPECT_EQ(reader().readLine(), "uci");
    EXPECT_TRUE(reader().lineWaiting());
    EXPECT_EQ(reader().bytesWaiting(), 8u);
    EXPECT_EQ(reader().readLine(), "isready");
    EXPECT_FALSE(reader().lineWaiting());
    EXPECT_EQ(reader().bytesWaiting(), 0u);
}

TEST_F(PipeInput, LineWaitingSeesBytesJustWritten)
{
    write("go\n");
    EXPECT_TRUE(reader().lineWaiting());
}

TEST_F(PipeInput, PartialLineIsNotALineButCountsAsBytes)
{
    write("posi");
    EXPECT_FALSE(reader().lineWaiting());
    EXPECT_EQ(reader().bytesWaiting(), 4u);
    write("tion startpos\r\n");
    EXPECT_EQ(reader().readLine(), "position startpos");
}

TEST_F(PipeInput, CarriageReturnLineEndsAreStripped)
{
    write("a\r\nb\n\r\n");
    EXPECT_EQ(reader().readLine(), "a");
    EXPECT_EQ(reader().readLine(), "b");
    EXPECT_EQ(reader().readLine(), "");
}

TEST_F(PipeInput, EndOfInputIsReportedAndNeverSpunOn)
{
    write("last");
    closeWriteEnd();
    EXPECT_EQ(reader().readLine(), "last"); // unterminated last line still arrives
    EXPECT_EQ(reader().readLine(), std::nullopt);
    EXPECT_EQ(reader().readLine(), std::nullopt);
    EXPECT_TRUE(reader().atEnd());
    EXPECT_FALSE(reader().lineWaiting());
    EXPECT_EQ(reader().readSome(10), "");
    EXPECT_EQ(reader().readError(), 0);
}

TEST(InputReaderErrors, AFailedReadEndsTheInputWithItsErrorNumber)
{
    // A folder opens but cannot be read.
    int fd = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    {
        platform::InputReader reader(fd);
        EXPECT_EQ(reader.readSome(10), "");
        EXPECT_EQ(reader.readLine(), std::nullopt);
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(reader.readError(), EISDIR);
    }
    ::close(fd);
}

TEST_F(PipeInput, ReadSomeReturnsWhatIsThereUpToTheLimit)
{
    write("abcdef");
    // Let the reader thread take the bytes so the limit is what cuts.
    ASSERT_EQ(reader().bytesWaiting(), 6u);
    EXPECT_EQ(reader().readSome(4), "abcd");
    EXPECT_EQ(reader().readSome(4), "ef");
}

TEST_F(PipeInput, BlockingReadWakesWhenALineArrives)
{
    auto line = std::async(std::launch::async, [&] { return reader().readLine(); });
    EXPECT_EQ(line.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    write("stop\n");
    EXPECT_EQ(line.get(), "stop");
}

TEST_F(PipeInput, WaitForInputEndsOnBytesOnWakeOnEndAndOnTimeout)
{
    EXPECT_FALSE(reader().waitForInput(20));
    auto waiting = std::async(std::launch::async, [&] { return reader().waitForInput(kWait); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reader().wake();
    EXPECT_TRUE(waiting.get());
    // A wake before the wait is kept for it, and used up by it.
    reader().wake();
    EXPECT_TRUE(reader().waitForInput(kWait));
    EXPECT_FALSE(reader().waitForInput(20));
    write("go");
    EXPECT_TRUE(reader().waitForInput(kWait));
    EXPECT_EQ(reader().bytesWaiting(), 2u) << "waiting reads nothing";
    EXPECT_EQ(reader().readSome(10), "go");
    closeWriteEnd();
    EXPECT_TRUE(reader().waitForInput(kWait));
    EXPECT_TRUE(reader().atEnd());
}

TEST_F(PipeInput, ReadLineForTimesOutWithoutALine)
{
    EXPECT_EQ(reader().readLineFor(20), std::nullopt);
    write("quit\n");
    EXPECT_EQ(reader().readLineFor(kWait), "quit");
}

TEST_F(PipeInput, LinePutFirstComesBeforeWaitingLinesAtALineStart)
{
    write("go\nstop\n");
    ASSERT_EQ(reader().bytesWaiting(), 8u);
    reader().putFirst("quit");
    EXPECT_EQ(reader().readLine(), "quit");
    EXPECT_EQ(reader().readLine(), "go");
    // Part of a line handed out: the line put first follows the rest of it.
    write("position startpos\n");
    ASSERT_EQ(reader().bytesWaiting(), 23u);
    EXPECT_EQ(reader().readSome(10), "stop\nposit");
    reader().putFirst("quit");
    EXPECT_EQ(reader().readSome(100), "ion startpos\nquit\n");
    // The rest not yet there: a line end closes the part first.
    write("isr");
    ASSERT_EQ(reader().bytesWaiting(), 3u);
    EXPECT_EQ(reader().readSome(2), "is");
    reader().putFirst("quit");
    EXPECT_EQ(reader().readSome(100), "r\nquit\n");
}

TEST_F(PipeInput, LinePutFirstWakesABlockedReadAndOutlastsTheEndOfInput)
{
    auto line = std::async(std::launch::async, [&] { return reader().readLine(); });
    EXPECT_EQ(line.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    reader().putFirst("quit");
    EXPECT_EQ(line.get(), "quit");
    closeWriteEnd();
    ASSERT_TRUE(reader().waitForInput(kWait));
    ASSERT_TRUE(reader().atEnd());
    reader().putFirst("quit");
    EXPECT_TRUE(reader().lineWaiting());
    EXPECT_EQ(reader().readLine(), "quit");
    EXPECT_EQ(reader().readLine(), std::nullopt);
}

TEST_F(PipeInput, PollerThreadAndReaderThreadShareTheInput)
{
    // One thread reads lines while another keeps polling, as an engine's
    // reader thread and search thread do.
    std::atomic<bool> done{false};
    std::thread poller([&] {
        while (!done.load())
            (void)reader().lineWaiting();
    });
    std::string all;
    for (int i = 0; i < 200; ++i)
        write("line " + std::to_string(i) + "\n");
    for (int i = 0; i < 200; ++i) {
        auto line = reader().readLine();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, "line " + std::to_string(i));
    }
    done = true;
    poller.join();
}

TEST_F(PipeInput, LongLinesArriveWhole)
{
    std::string longLine(100000, 'x');
    std::thread writer([&] { write(longLine + "\n"); });
    EXPECT_EQ(reader().readLine(), longLine);
    writer.join();
}

} // namespace
