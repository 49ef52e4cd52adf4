#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "io/input.h"

namespace bellowin {
namespace {

// Scripted reads: each entry is what one read returns; an empty entry fails.
class ScriptSource : public ByteSource {
public:
    explicit ScriptSource(std::deque<std::string> reads) : reads_(std::move(reads)) {}
    int read(char* buffer, int size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (reads_.empty()) return 0;
        std::string r = reads_.front();
        reads_.pop_front();
        if (r.empty()) return 0;
        const int n = static_cast<int>(r.size()) < size ? static_cast<int>(r.size()) : size;
        r.copy(buffer, static_cast<std::size_t>(n));
        return n;
    }
    std::size_t available() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_.empty() ? 0 : reads_.front().size();
    }

private:
    std::mutex mutex_;
    std::deque<std::string> reads_;
};

class InputTest : public ::testing::Test {
protected:
    void TearDown() override { resetInput(); }
    void start(InputMode mode, std::deque<std::string> reads) {
        resetInput();
        initInput(mode, std::make_unique<ScriptSource>(std::move(reads)));
    }
    std::string line() {
        char buffer[kLineSize];
        int n = readLine(buffer);
        return n < 0 ? "<end>" : std::string(buffer, static_cast<std::size_t>(n));
    }
};

TEST_F(InputTest, PipeSplitsOneWriteIntoLinesAndJoinsSplitLines) {
    start(kInputPipe, {"uci\nisready\n", "posi", "tion startpos\n"});
    EXPECT_TRUE(inputPending());
    EXPECT_EQ(line(), "uci\n");
    EXPECT_TRUE(inputPending());
    EXPECT_EQ(line(), "isready\n");
    EXPECT_EQ(line(), "position startpos\n");
    EXPECT_FALSE(inputPending());
    EXPECT_EQ(line(), "<end>");
}

TEST_F(InputTest, FileGivesOneLinePerRead) {
    start(kInputFile, {"a\nb\nc\n"});
    EXPECT_EQ(line(), "a\n");
    EXPECT_EQ(line(), "b\n");
    EXPECT_EQ(line(), "c\n");
    EXPECT_EQ(line(), "<end>");
}

TEST_F(InputTest, HighAndNulBytesAreDropped) {
    start(kInputPipe, {std::string("go\x80\0x\n", 6)});
    EXPECT_EQ(line(), "gox\n");
}

TEST_F(InputTest, ConsoleQueueKeepsEightAndDropsTheNinth) {
    std::deque<std::string> reads;
    for (int i = 1; i <= 9; ++i) reads.push_back("line" + std::to_string(i) + "\n");
    reads.push_back("");  // failed read: dropped too while the queue is full
    start(kInputConsole, reads);
    while (consoleQueueCount() < 8) std::this_thread::yield();
    // Let the reader finish its remaining reads against the full queue.
    for (int i = 0; i < 200 && consoleQueueCount() == 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(line(), "line" + std::to_string(i) + "\n");
    EXPECT_EQ(consoleQueueCount(), 0);
}

TEST_F(InputTest, ConsoleGivesEachLineOfARead) {
    start(kInputConsole, {"stop\nisready\n", "posi", "tion startpos\ngo", " depth 2\n", "quit", ""});
    for (const char* expected : {"stop\n", "isready\n", "position startpos\n", "go depth 2\n", "quit", "<end>"})
        EXPECT_EQ(line(), expected);
}

TEST_F(InputTest, ConsoleFailedReadEndsInput) {
    start(kInputConsole, {"uci\n", ""});
    EXPECT_EQ(line(), "uci\n");
    EXPECT_EQ(line(), "<end>");
}

TEST(Tokens, ScannerSkipsSeparatorsAndComparesExactly) {
    TokenCursor t("  go\tdepth 5\r\n");
    EXPECT_TRUE(t.equals("go"));
    EXPECT_FALSE(t.equals("g"));
    t.next();
    char word[4];
    t.copy(sizeof word, word);
    EXPECT_STREQ(word, "dep");
    t.next();
    EXPECT_TRUE(t.equals("5"));
    t.next();
    EXPECT_FALSE(t.hasToken());
}

TEST(Tokens, ParseInt) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"  -12", true, -12}, {"--5", true, 5}, {"12abc", false, 12}, {"", false, 0}, {"7\r\n", true, 7}};
    for (const auto& c : cases) {
        int value = 99;
        EXPECT_EQ(parseInt(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace bellowin
