#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/input.h"
#include "wbinout.h"

namespace zebb::test {
namespace {

class WBinoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        out_ = std::tmpfile();
        WBinoutStart(reader_.get(), out_, true);
    }
    void TearDown() override {
        if (fds_[1] >= 0) close(fds_[1]);
        reader_.reset();
        close(fds_[0]);
        LogOn = false;
        if (LogFile) std::fclose(LogFile);
        LogFile = nullptr;
        std::fclose(out_);
        OutputFile = stdout;
    }
    void Send(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Let the reader take the bytes so one read sees them together.
        while (reader_->bytesWaiting() < text.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void CloseInput() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    // Waits for the next line (or the end of input).
    std::string Next() {
        InputLine.clear();
        while (InputLine.empty() && !InputEnded) ReadLineWait();
        return InputLine;
    }
    static std::string ReadFile(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) text += buf;
        return text;
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
    std::FILE* out_ = nullptr;
};

TEST_F(WBinoutTest, SplitAndJoinedReads) {
    Send("pi");
    ReadLineWait();
    EXPECT_EQ(InputLine, "");
    ReadLineWait();
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(PartialLine, "pi");
    Send("ng 3\n");
    EXPECT_EQ(Next(), "ping 3");
    Send("go\nping 1\n");
    EXPECT_EQ(Next(), "go");
    InputLine.clear();
    ReadLine();
    EXPECT_EQ(InputLine, "ping 1");
}

TEST_F(WBinoutTest, CarriageReturnsGoAndALoneLineFeedIsEmpty) {
    Send("a\rb\r\n\n");
    EXPECT_EQ(Next(), "ab");
    InputLine.clear();
    ReadLine();
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(BufferedBytes, 0);
}

TEST_F(WBinoutTest, ReadLineDoesNotWaitAndSeesTheEnd) {
    InputLine.clear();
    ReadLine();
    EXPECT_EQ(InputLine, "");
    EXPECT_FALSE(InputEnded);
    Send("quit");
    CloseInput();
    EXPECT_EQ(Next(), "quit");
    EXPECT_EQ(Next(), "");
    EXPECT_TRUE(InputEnded);
}

TEST_F(WBinoutTest, TrafficLog) {
    LogFileName = ::testing::TempDir() + "zebb_traffic.log";
    LogFile = std::fopen(LogFileName.c_str(), "w");
    ASSERT_NE(LogFile, nullptr);
    LogOn = true;
    Send("ping 7\n");
    EXPECT_EQ(Next(), "ping 7");
    SendLine("pong 7");
    FlushLog();
    EXPECT_EQ(ReadFile(out_), "pong 7\n");
    std::FILE* log = std::fopen(LogFileName.c_str(), "r");
    ASSERT_NE(log, nullptr);
    const std::string text = ReadFile(log);
    std::fclose(log);
    EXPECT_NE(text.find("from WB> ping 7\n"), std::string::npos);
    EXPECT_NE(text.find("into WB< pong 7\n"), std::string::npos);
    std::remove(LogFileName.c_str());
}

} // namespace
} // namespace zebb::test
