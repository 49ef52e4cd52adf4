// Line input over a pipe, output, the log and the string tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "io/io.h"
#include "testing/scratch_dir.h"

namespace sabeline {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        set_input_fd(fds_[0]);
    }
    void TearDown() override
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        set_input_fd(-1);
        ::close(fds_[0]);
    }
    void write_text(const std::string& text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void close_writer()
    {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // input_available may need a moment until the reader has seen the bytes.
    bool becomes_available()
    {
        for (int i = 0; i < 200; ++i) {
            if (input_available())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(InputTest, TwoLinesInOneWriteAreBothReported)
{
    EXPECT_FALSE(input_available());
    write_text("isready\r\nuci\n");
    ASSERT_TRUE(becomes_available());
    char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "isready");
    EXPECT_TRUE(input_available());
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "uci");
    EXPECT_FALSE(input_available());
}

TEST_F(InputTest, HalfALineIsNotReported)
{
    write_text("posi");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(input_available());
    write_text("tion startpos\n");
    ASSERT_TRUE(becomes_available());
    char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "position startpos");
}

TEST_F(InputTest, LongLineArrivesInPieces)
{
    std::string line(70000, 'x');
    line[0] = 'a';
    line[65535] = 'b';
    std::thread writer([&] { write_text(line + "\nnext\n"); });
    static char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).size(), 65535u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_TRUE(input_available());
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).size(), 70000u - 65535u);
    EXPECT_EQ(buffer[0], 'b');
    writer.join();
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "next");
}

TEST_F(InputTest, ClosedInputIsReportedAndTheReadExitsWithZero)
{
    close_writer();
    ASSERT_TRUE(becomes_available());
    char buffer[64];
    EXPECT_EXIT(my_file_read_line(buffer, sizeof buffer), ::testing::ExitedWithCode(0), "");
}

TEST(TextTest, SameTextAndStartsWith)
{
    EXPECT_TRUE(same_text("QUIT", "quit"));
    EXPECT_TRUE(same_text("", ""));
    EXPECT_FALSE(same_text("quit ", "quit"));
    EXPECT_FALSE(same_text("qui", "quit"));
    EXPECT_TRUE(starts_with("gox", "go"));
    EXPECT_FALSE(starts_with("Go depth 1", "go"));
    EXPECT_FALSE(starts_with("g", "go"));
}

std::string read_file(const char* name)
{
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputTest, SendLogsRepliesOnlyWithTheLogOn)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    std::string out;
    output_capture = &out;
    send("id name %s", "x");
    log_enabled = 1;
    send("readyok");
    write_out("direct %d", 5);
    log_enabled = 0;
    output_capture = nullptr;
    EXPECT_EQ(out, "id name x\nreadyok\ndirect 5");
    EXPECT_EQ(read_file(LOG_FILE_NAME), "--> readyok\n");
}

TEST(OutputTest, LongLinesAreCutAtTheBound)
{
    std::string out;
    output_capture = &out;
    std::string text(5000, 'y');
    send("%s", text.c_str());
    output_capture = nullptr;
    EXPECT_EQ(out.size(), 4095u + 1u);
}

TEST(OutputTest, FatalWritesStandardErrorAndTheLogAndExitsWithOne)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    EXPECT_EXIT(fatal("missing %s\n", "wtime"), ::testing::ExitedWithCode(1), "missing wtime");
    EXPECT_EQ(read_file(LOG_FILE_NAME), "missing wtime\n");
}

TEST(TextFileTest, ReadTextLine)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    {
        std::ofstream out("lines.txt", std::ios::binary);
        out << "first\r\nsecond\nlast";
    }
    std::FILE* file = std::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[100];
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "first");
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "second");
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(read_text_line(file, buffer, sizeof buffer), 0);
    std::fclose(file);
}

} // namespace
} // namespace sabeline
