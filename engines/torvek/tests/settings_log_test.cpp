// The initialisation file, the log files and the input and output routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/console_io.h"
#include "app/log_file.h"
#include "app/settings.h"
#include "board/position.h"
#include "eval/piece_values.h"
#include "platform/input.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        Settings = EngineSettings{};
        GameVariant = VariantNormal;
        ApplyPieceValues();
    }
    test::ScratchFolder scratch;
};

TEST_F(SettingsTest, IniLines)
{
    const std::string longLine = std::string(5000, 'x') + "\nHashMB: 9\n";
    struct Case {
        const char* text;
        std::function<bool()> holds;
    } cases[] = {
        {"HashMB: 64\n", [] { return Settings.HashMB == 64; }},
        {"HashMB: 0\n", [] { return Settings.HashMB == 1; }},
        {"HashMB: 1025\n", [] { return Settings.HashMB == 1; }},
        {"HashMB: many\n", [] { return Settings.HashMB == 1; }},
        {"HashMB:64\n", [] { return Settings.HashMB == 1; }},
        {"HashMB:\t32\r\n", [] { return Settings.HashMB == 32; }},
        {"EHashMB: 512\n", [] { return Settings.EHashMB == 512; }},
        {"EHashMB: 513\n", [] { return Settings.EHashMB == 1; }},
        {"PHashMB: 65\n", [] { return Settings.PHashMB == 1; }},
        {"PHashMB: 8\n", [] { return Settings.PHashMB == 8; }},
        {"EGTBCacheMB: 4\n", [] { return Settings.EGTBCacheMB == 4194304; }},
        {"EGTBCacheMB: 0\n", [] { return Settings.EGTBCacheMB == 1048576; }},
        {"EGTBCacheMB: 5000\n", [] { return Settings.EGTBCacheMB == 1048576; }},
        {"CreateLog: TRUE\n", [] { return Settings.CreateLog; }},
        {"CreateLog: True\n", [] { return Settings.CreateLog; }},
        {"CreateLog: yes\n", [] { return !Settings.CreateLog; }},
        {"Resign: 1\n", [] { return !Settings.Resign; }},
        {"NullMove: false\nIID: false\n", [] { return !Settings.NullMove && !Settings.IID; }},
        {"CheckExtension: 50\n", [] { return Settings.CheckExtension == 8; }},
        {"CheckExtension: 33\n", [] { return Settings.CheckExtension == 5; }},
        {"NullMoveMin: -50\n", [] { return Settings.NullMoveMin == -8; }},
        {"MateThreatExtension: 100\n", [] { return Settings.MateThreatExtension == 16; }},
        {"OPNBookFile: Books/Main.BIN\n", [] { return Settings.OPNBookFile == "Books/Main.BIN"; }},
        {"LogFolder: MyLogs\\\n", [] { return Settings.LogFolder == "MyLogs\\"; }},
        {"EGTBDir: /data/TB extra words\n", [] { return Settings.EGTBDir == "/data/TB"; }},
        {"Variant: FRC\n", [] { return GameVariant == VariantFischerRandom; }},
        {"Variant: nocastle\n", [] { return GameVariant == VariantNoCastle; }},
        {"Variant: normal\n", [] { return GameVariant == VariantNormal; }},
        {"; HashMB: 5\n[HashMB: 6]\nhashmb: 7\n", [] { return Settings.HashMB == 1; }},
        {"QueenValue: 950\n", [] { return Settings.QueenValue == 950 && PieceValue[WhiteQueen] == 950; }},
        {"ResignValue: -500\nAspirationWindow: 50\n",
         [] { return Settings.ResignValue == -500 && Settings.AspirationWindow == 50; }},
        {"HashMB: 2\nHashMB: 3\n", [] { return Settings.HashMB == 3; }},
        {longLine.c_str(), [] { return Settings.HashMB == 1; }}, // reading stops at a too long line
    };
    for (const Case& c : cases) {
        Reset();
        WriteFile("torvek.ini", c.text);
        ReadIniFile();
        EXPECT_TRUE(c.holds()) << c.text;
    }
    Reset();
    fs::remove("torvek.ini");
    ReadIniFile(); // a missing file changes nothing
    EXPECT_EQ(Settings.HashMB, 1u);
}

class LogTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        SetOutputSink([this](const std::string& text) { output += text; });
    }
    void TearDown() override
    {
        SetOutputSink(nullptr);
        SetActiveLog(nullptr);
        SettingsTest::TearDown();
    }
    std::string output;
};

TEST_F(LogTest, NumberedFiles)
{
    Settings.CreateLog = true;
    {
        LogFile log;
        log.Open();
        EXPECT_TRUE(log.enabled());
        log.Open(); // already open: nothing more
    }
    ASSERT_TRUE(fs::exists("logs/log00000.txt"));
    EXPECT_FALSE(fs::exists("logs/log00001.txt"));
    const std::string header = ReadFile("logs/log00000.txt");
    EXPECT_EQ(header.substr(0, 29), "+---------------------------\n");
    EXPECT_NE(header.find("\n+ Torvek 4.0.3 LogFile\n+ Info: Beta\n+ "), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 31), "\n+---------------------------\n\n");
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 6);
    {
        LogFile log;
        log.Open();
    }
    EXPECT_TRUE(fs::exists("logs/log00001.txt"));
    fs::remove("logs/log00000.txt");
    {
        LogFile log;
        log.Open();
    }
    EXPECT_TRUE(fs::exists("logs/log00000.txt"));
    EXPECT_FALSE(fs::exists("logs/log00002.txt"));

    Settings.LogFolder = "deep\\er\\logs\\";
    {
        LogFile log;
        log.Open();
    }
    EXPECT_TRUE(fs::exists("deep/er/logs/log00000.txt"));

    Settings.LogFolder = "mylogs";
    {
        LogFile log;
        log.Open();
    }
    EXPECT_TRUE(fs::exists("mylogslog00000.txt"));
    EXPECT_FALSE(fs::exists("mylogs"));
    EXPECT_EQ(output, "");
}

TEST_F(LogTest, SingleFileAndLoggedLines)
{
    Settings.CreateLog = true;
    Settings.LogInSingleFile = true;
    for (int run = 0; run < 2; ++run) {
        LogFile log;
        log.Open();
        ASSERT_TRUE(log.enabled());
        SetActiveLog(&log);
        Print("sent %d\n", run);
        LogOnly("note %s\n", "here");
        EchoToLog("received %s%n\n");
        SetActiveLog(nullptr);
    }
    EXPECT_EQ(ReadFile("torveklog.txt"),
              "sent 0\n## note here\nreceived %s%n\nsent 1\n## note here\nreceived %s%n\n");
    EXPECT_EQ(output, "sent 0\nsent 1\n");
    Settings.CreateLog = false;
    LogFile off;
    off.Open();
    EXPECT_FALSE(off.enabled());
}

TEST_F(LogTest, FolderThatCannotBeMade)
{
    Settings.CreateLog = true;
    WriteFile("blocker", "a file where a folder should be");
    Settings.LogFolder = "blocker\\sub\\";
    LogFile log;
    log.Open();
    EXPECT_FALSE(log.enabled());
    EXPECT_EQ(output, "Error creating directory!\nI can't create a log file!\n");
}

// Input from a pipe the test writes into.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        SetInputReader(reader_.get());
        SetLineHandler([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        SetLineHandler(nullptr);
        SetInputReader(nullptr);
        if (fds_[1] >= 0) ::close(fds_[1]);
        reader_.reset();
        ::close(fds_[0]);
    }
    void Send(const std::string& text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
    void CloseInput()
    {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // Polls until `count` lines were handled (or a generous deadline passes).
    void PollFor(std::size_t count)
    {
        for (int i = 0; i < 5000 && lines.size() < count; ++i)
            if (!PollInput()) ::usleep(1000);
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
    std::vector<std::string> lines;
};

TEST(SplitWords, Cases)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"go  wtime   100\n", {"go", "wtime", "100"}},
        {"quit \n", {"quit", ""}},
        {"\n", {""}},
        {"  position startpos\n", {"position", "startpos"}},
        {"a\tb\n", {"a\tb"}},
        {"uci", {"uci"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitWords(c.text), c.words) << c.text;
}

TEST_F(InputTest, LinesAsRead)
{
    EXPECT_FALSE(PollInput());
    Send("isready\nposition startpos\r\nhalf");
    PollFor(2);
    ASSERT_EQ(lines, (std::vector<std::string>{"isready\n", "position startpos\n"}));
    EXPECT_FALSE(PollInput()) << "half a line is not read";
    Send(" a line\n");
    PollFor(3);
    EXPECT_EQ(lines.back(), "half a line\n");
    Send(std::string(10000, 'x') + "\n");
    PollFor(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], std::string(10000, 'x') + "\n") << "a long line is handled whole";
    CloseInput();
    PollFor(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "quit\n") << "the end of input ends as quit";
    EXPECT_FALSE(ReadInputLine().has_value());
}

} // namespace
} // namespace torvek
