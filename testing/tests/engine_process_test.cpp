#include "testing/engine_process.h"

#include <csignal>
#include <sys/wait.h>
#include <filesystem>
#include <gtest/gtest-spi.h>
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

TEST(TimeScale, TheEnvironmentValueIsANumberOfAtLeastOne)
{
    struct Case {
        const char* text;
        double scale;
    } cases[] = {{nullptr, 1}, {"", 1}, {"2", 2}, {"2.5", 2.5}, {"1", 1}, {"0.5", 1}, {"0", 1},
                 {"-3", 1}, {"two", 1}, {"3x", 1}, {"inf", 1}, {"nan", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(enginetest::timeScaleFrom(c.text), c.scale) << (c.text ? c.text : "(unset)");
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

TEST(XboardFailurePhrase, FindsEachPhraseXBoardTakesForAFailedStart)
{
    const struct {
        const char* line;
        bool commentsAnnounced;
        const char* phrase;
    } cases[] = {
        {"Engame tables  : not found", false, "not found"},
        {"Engame tables  : not found", true, "not found"},
        {"WARNING: Nessary.ini not found, create new", false, "not found"},
        {"open book.bin: No such file or directory", false, "No such file"},
        {"log: Permission denied", false, "Permission denied"},
        {"hash: can't alloc 64 MB", false, "can't alloc"},
        {"ics: unknown host", false, "unknown host"},
        // XBoard reads a "#" comment like any other line until "feature debug=1".
        {"# Engame tables  : not found", false, "not found"},
        {"# Engame tables  : not found", true, nullptr},
        {"#not found", true, nullptr},
        {" # not found", true, "not found"},
        {"Error (file 'Pelgrave.ini' not found): protover", false, nullptr},
        {"Error: book not found", false, "not found"},
        {"Not Found", false, nullptr},
        {"move e2e4", false, nullptr},
    };
    for (const auto& c : cases) {
        const char* found = enginetest::xboardFailurePhrase(c.line, c.commentsAnnounced);
        EXPECT_EQ(found ? std::string(found) : "", c.phrase ? std::string(c.phrase) : "")
            << c.line << (c.commentsAnnounced ? " (comments announced)" : "");
    }
}

// /bin/cat prints every line it is sent back unchanged.
TEST(EngineProcess, AFailurePhraseReadInAnXBoardSessionFailsTheTestNamingTheLine)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("xboard");
    EXPECT_TRUE(p.xboardSession());
    EXPECT_EQ(p.readLine(), "xboard");
    p.send("Engame tables  : not found");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"Engame tables  : not found\"");
    p.send("# Engame tables  : not found");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"# Engame tables  : not found\"");
    p.send("feature done=0 debug=1");
    p.send("# Engame tables  : not found");
    EXPECT_EQ(p.expect("# Engame tables  : not found"), "# Engame tables  : not found");
    p.send("WARNING: Nessary.ini not found, create new");
    p.send("move e2e4");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.expect("move e2e4"), "move e2e4"), "Nessary.ini not found");
}

TEST(EngineProcess, AnXBoardSessionStartsWithAnXboardArgumentOrLineAndEndsWithUci)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo(), {"-xboard"}));
    EXPECT_TRUE(p.xboardSession());
    p.send("No such file");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "echo: No such file");

    ASSERT_TRUE(p.start("/bin/cat"));
    EXPECT_FALSE(p.xboardSession());
    p.send("Engame tables  : not found"); // a UCI or console session keeps such texts
    EXPECT_EQ(p.readLine(), "Engame tables  : not found");
    p.send("xboard");
    p.send("uci");
    p.send("info string book.bin not found");
    EXPECT_EQ(p.expect("info string book.bin not found"), "info string book.bin not found");
    EXPECT_FALSE(p.xboardSession());
    p.send("feature done=0"); // after "uci" a feature line changes nothing
    p.send("open: Permission denied");
    EXPECT_EQ(p.expect("open: Permission denied"), "open: Permission denied");
    p.setXboardSession(true);
    p.send("Permission denied");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "Permission denied");
}

TEST(EngineProcess, AFeatureLineReadStartsAnXBoardSessionWhenNoProtocolWasChosen)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("feature done=0");
    EXPECT_EQ(p.readLine(), "feature done=0");
    EXPECT_TRUE(p.xboardSession());
    p.send("WARNING: Nessary.ini not found, create new");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"WARNING: Nessary.ini not found, create new\"");
}

} // namespace
