// The program over its standard input and output.
#include <unistd.h>

#include "protocol.h"

namespace dvin {
namespace {

using test::Lines;

class UciTest : public test::ProgramTest {};

TEST_F(UciTest, HandshakeBlock)
{
    start();
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    Lines block = engine.before();
    // The notice lines follow the banner; the block is the last five lines before uciok.
    ASSERT_GE(block.size(), 5u);
    Lines tail(block.end() - 5, block.end());
    EXPECT_EQ(tail, (Lines{"id name Dvin 3.5", "id author The Dvin Authors",
                           "option name Hash type spin default 32 min 1 max 4096",
                           "option name Clear Hash type button", "option name Ponder type check default true"}));
    EXPECT_EQ(block.size(), 5u + 5u);  // five notice lines
}

TEST_F(UciTest, CommandWordsIgnoreCaseAndPrefixes)
{
    start();
    engine.send("ISREADY");
    EXPECT_TRUE(engine.expect("readyok"));
    Lines out = exchange({"ucinewgame", "ucifoo", "debug on", "register later", "stop", "ponderhit", "nonsense"});
    EXPECT_EQ(test::count_prefix(out, "uciok"), 1);  // "ucifoo" prints the block
    engine.send("quitnow");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciTest, EndOfInputQuits)
{
    start();
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciTest, CrLfAndLongLines)
{
    start();
    engine.send("isready\r");
    EXPECT_TRUE(engine.expect("readyok"));
    Lines out = exchange({std::string(10000, 'x'), "position startpos moves " + std::string(6000, ' ') + "e2e4"});
    EXPECT_EQ(test::count_prefix(out, "readyok"), 0);
}

class FatalSetupTest : public test::ProgramTest {};

TEST_F(FatalSetupTest, BrokenBoardsEndTheProcess)
{
    const char* fens[] = {
        "8/8/8/8/8/8/8/7 w",                              // 63 squares
        "4k3/8/8/8/0/8/8/4K3 w",                          // digit 0
        "4k3/8/8/8/9/8/8/4K3 w",                          // digit 9
        "8/8/8/8/8/8/8/4K3 w",                            // no black king
        "4P3/8/8/8/8/4k3/8/4K3 w",                        // white pawn on e8
        "4k2R/8/8/8/8/8/8/4K3 w",                         // Black, not to move, is in check
        "kk6/8/8/8/8/8/8/4K3 w",                          // two black kings
        "4k3/8/8/8/8/8/PPPPPPPP/QQQQKQQQ w",              // promoted queens with every pawn on the board
    };
    for (const char* fen : fens) {
        enginetest::EngineProcess e;
        ASSERT_TRUE(e.start(enginetest::programPath("dvin"), {}, folder.path().string()));
        // Standard error goes to a file of the scratch folder.
        e.send(std::string("position fen ") + fen);
        auto result = e.readUntilExit();
        EXPECT_TRUE(result.exited) << fen;
        EXPECT_EQ(result.code, 255) << fen;
    }
}

TEST_F(FatalSetupTest, TheMessageGoesToStandardError)
{
    std::string err = folder.file("err.txt");
    std::string cmd = "echo 'position fen 8/8/8/8/8/8/8/7 w' | " + enginetest::programPath("dvin") + " >/dev/null 2>" + err;
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(enginetest::ScratchDir::read(err), "info string ERROR: Unknown value in position_set(char *input)\n");
}

class ArgumentsTest : public test::ProgramTest {};

TEST_F(ArgumentsTest, ProfileReadsNoCommands)
{
    for (const char* arg : {"PROFILE", "profilexyz"}) {
        enginetest::EngineProcess e;
        ASSERT_TRUE(e.start(enginetest::programPath("dvin"), {arg}, folder.path().string()));
        e.send("isready");
        auto result = e.readUntilExit(std::chrono::seconds(10));
        EXPECT_TRUE(result.exited) << arg;
        EXPECT_EQ(result.code, 0) << arg;
        for (const std::string& l : result.lines)
            EXPECT_NE(l, "readyok") << arg;
    }
}

TEST_F(ArgumentsTest, TwoArgumentsReadCommands)
{
    start({"profile", "extra"});
    EXPECT_TRUE(engine.send("isready"));
    EXPECT_TRUE(engine.expect("readyok"));
}

} // namespace
} // namespace dvin
