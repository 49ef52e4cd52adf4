#include "testing/engine_process.h"

#include <csignal>
#include <sys/wait.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using enginetest::EngineProcess;

std::string echo() { return enginetest::programPath("echo_program"); }

TEST(EngineProcess, ExpectReturnsTheMatchingLineAndKeepsTheLinesBefore)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("one");
    p.send("two");
    p.send("three");
    EXPECT_EQ(p.expect("echo: three"), "echo: three");
    EXPECT_EQ(p.before(), (std::vector<std::string>{"echo: one", "echo: two"}));
    p.send("info depth 7");
    auto line = p.expectMatch("echo: info depth [0-9]+");
    EXPECT_EQ(line, "echo: info depth 7");
    p.send("bestmove e2e4");
    EXPECT_EQ(p.expectPrefix("echo: bestmove"), "echo: bestmove e2e4");
}

TEST(EngineProcess, ExpectTimesOutWhenNoLineMatches)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("silent");
    p.send("ping");
    EXPECT_EQ(p.expect("echo: ping", 200ms), std::nullopt);
    EXPECT_TRUE(p.running());
}

TEST(EngineProcess, ExitCodeIsReported)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("hello");
    p.send("exit 3");
    auto result = p.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"echo: hello"}));
    EXPECT_FALSE(p.running());
}

TEST(EngineProcess, ClosingInputEndsAProgramThatReadsToTheEnd)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    auto result = p.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"bye"}));
}

TEST(EngineProcess, AProgramThatDoesNotEndIsKilledAtTheDeadline)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    auto result = p.readUntilExit(200ms);
    EXPECT_FALSE(result.exited);
    EXPECT_FALSE(p.running());
}

TEST(EngineProcess, ArgumentsAndWorkingDirectoryReachTheProgram)
{
    auto dir = std::filesystem::temp_directory_path();
    EngineProcess p;
    ASSERT_TRUE(p.start(echo(), {"-console", "two words"}, dir.string()));
    p.send("args");
    EXPECT_EQ(p.readLine(), "-console");
    EXPECT_EQ(p.readLine(), "two words");
    p.send("pwd");
    EXPECT_EQ(p.readLine(), std::filesystem::canonical(dir).string());
}

TEST(EngineProcess, MissingProgramFailsToStart)
{
    EngineProcess p;
    EXPECT_FALSE(p.start("/nonexistent/engine"));
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.send("uci"));
}

TEST(EngineProcess, DestructorEndsAChildThatIgnoresEndOfInput)
{
    {
        EngineProcess p;
        ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    }
    // Killed and reaped: this process has no child left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(EngineProcess, SendFailsOnceTheChildIsGone)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("exit 0");
    p.readUntilExit();
    EXPECT_FALSE(p.send("uci"));
}

} // namespace
