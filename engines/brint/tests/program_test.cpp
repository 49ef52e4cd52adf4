// The real program: start-up, command table, help, main loop and "brint.ini".
#include <gtest/gtest.h>

#include "test_support.h"

namespace brint::test {
namespace {

TEST(Program, HelpListsTheCommandsOfNormalMode)
{
    Program brint;
    ASSERT_TRUE(brint.started);
    const Lines expected = {
        "Brint Help: Command list for normal mode.",
        "Type help [command] for information.",
        "",
        "               bk             draw           exit           hash           ",
        "help           isready        khash          new            perft          ",
        "phash          ping           pvprint        quit           sd             ",
        "setboard       setoption      sleep          solve          st             ",
        "stop           uci            xboard         ",
    };
    EXPECT_EQ(brint.answer("help"), expected);
    EXPECT_EQ(brint.answer("help sleep"),
              (Lines{"Command: sleep", "", "Modes: XBOARD XBOARD_ANALYSIS NORMAL UCI",
                     "Causes the engine to pause for N seconds.", "Example: sleep 50", ""}));
    EXPECT_EQ(brint.answer("help perft"),
              (Lines{"Command: perft", "", "Modes: XBOARD  NORMAL ",
                     "Does minimax search; computes number of legal games.", ""}));
    EXPECT_EQ(brint.answer("help go"), expected);
}

TEST(Program, HelpInXboardMode)
{
    Program brint;
    EXPECT_EQ(brint.answer("xboard"), (Lines{"", ""}));
    const Lines list = brint.answer("help");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], "Brint Help: Command list for XBoard/Winboard mode.");
    EXPECT_EQ(brint.answer("help go"),
              (Lines{"Command: go", "", "Modes: XBOARD   ",
                     "Commands engine to search (and play moves) from the current position.", ""}));
}

TEST(Program, RepliesOfTheConsoleCommands)
{
    Program brint;
    struct Case {
        const char* line;
        Lines reply;
    };
    const Case cases[] = {
        {"foo", {"No command \"foo\""}},
        {"go", {"No command \"go\""}},
        {"", {"Not implemented yet."}},
        {"solve", {"Not implemented yet."}},
        {"bk", {"Book not yet available."}},
        {"sd x", {"Couldn't set max depth. The highest possible value is 99."}},
        {"st 12345678", {"That's a little too much time :) Do \"st inf\" for an infinite search."}},
        {"st x", {"Error in parse_time()."}},
        {"st 5", {}},
        {"sleep -5", {}},
        {"pvprint", {}},
        {"draw", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brint.answer(c.line), c.reply) << c.line;
    EXPECT_EQ(brint.answer("ping 5"), (Lines{"pong 5", ""}));
}

TEST(Program, LinesInOneWriteAndLineEnds)
{
    Program brint;
    brint.send("ping 1\nping 2");
    EXPECT_FALSE(brint.until("pong 1").empty());
    EXPECT_FALSE(brint.until("pong 2").empty());
    brint.send("ping 3\r");
    EXPECT_FALSE(brint.until("pong 3").empty());
    brint.send(std::string(40000, 'z'));
    brint.send("ping 4");
    EXPECT_FALSE(brint.until("pong 4").empty());
    brint.send(std::string(100000, 'z'));
    brint.send("ping 5");
    EXPECT_FALSE(brint.until("pong 5").empty());
}

TEST(Program, QuitAndExitEndWithCodeZero)
{
    for (const char* word : {"quit", "exit"}) {
        Program brint;
        brint.send(word);
        const driver::ExitResult result = brint.engine.readUntilExit();
        EXPECT_TRUE(result.exited) << word;
        EXPECT_EQ(result.code, 0) << word;
        EXPECT_TRUE(result.lines.empty()) << word;
    }
}

TEST(Program, EndOfInputRunsHeldLinesThenEnds)
{
    Program brint;
    brint.send("ping 9");
    const driver::ExitResult result = brint.engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, (Lines{"pong 9", "", "PeekNamedPipe:Broken pipe"}));
}

TEST(Program, OptionsFileSettingsAreLogged)
{
    struct Case {
        const char* line;
        const char* log; // the text logged, line ends included
    };
    const Case cases[] = {
        {"hash 128M", "set_option(): hash = 134217728 (128M)\nhash_reallocate(): Allocated transposition table: 128M\n"},
        {"   khash 16M  # c", "set_option(): khash = 16777216 (16M)\n"},
        {"foo 1", "set_option: unknown option foo\n"},
        {"hash 8M", "set_option(): value 8388608 out of range [16777216,2147483647] for option hash\n"},
        {"hash 2048M", "set_option(): value -2147483648 out of range [16777216,2147483647] for option hash\n"},
        {"eval_pawn_scoring 50", "set_option(): eval_pawn_scoring = 50 \n"},
        {"threads 17", "set_option(): value 17 out of range [1,16] for option threads\n"},
        {"kibitz true", "set_option(): kibitz = 1 \n"},
        {"kibitz 1", ""},
        {"# only a comment", ""},
        {"Singular_Extension_in_Check_Min_Depth 5", "set_option(): singular_extension_in_check_min_depth = 5 \n"},
        {"hash x", "set_option(): couldn't scan integer for option hash from buffer \"x\""}, // no line end
    };
    std::string ini, expected;
    for (const Case& c : cases) {
        ini += std::string(c.line) + "\r\n";
        expected += c.log;
    }
    expected += "game_start_thread(0): spawning worker thread!\n"
                "hash_reallocate(): Allocated pawn hash table: 1024K\n"
                "hash_reallocate(): Allocated king hash table: 16M\n"
                "worker_cpu(): CPU0 starting.\n"
                "game_stop_thread(): stopping CPU0\n"
                "worker_cpu(): CPU0 exiting.\n";
    Program brint(ini);
    brint.answer("quit");
    brint.engine.readUntilExit();
    EXPECT_EQ(brint.folder.read("brint_log.txt"), expected);
}

TEST(Program, WithoutOptionsFileTheDefaultsAreUsedAndTheLogStartsEmpty)
{
    const std::string missing = "parse_options_file(): couldn't open brint.ini, using defaults.";
    Scratch folder;
    folder.write("brint_log.txt", "old text\n");
    driver::EngineProcess engine;
    ASSERT_TRUE(engine.start(driver::programPath("brint"), {}, folder.path.string()));
    engine.send("ping 1");
    ASSERT_TRUE(engine.expect("pong 1"));
    EXPECT_EQ(folder.read_lines("brint_log.txt"),
              concat({{missing}, kWorkerStartLog, {"hash_reallocate(): Allocated transposition table: 64M"}}));
}

} // namespace
} // namespace brint::test

namespace brint::test {
namespace {

TEST(Program, SetboardErrorsAreRepliedAndLogged)
{
    const struct {
        const char* fen;
        Lines reply;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", {"Couldn't parse fen: Empty file/buffer"}},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", {"Couldn't parse fen: FEN string incomplete"}},
        {"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1", {"Couldn't parse fen: Board segment of fen notation has errors.", ""}},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", {"Couldn't parse fen: Board segment of fen notation has errors.", ""}},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", {"Couldn't parse fen: Board segment of fen notation has errors.", ""}},
        {"tarvelund", {}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}},
    };
    Program brint;
    Lines logged;
    for (const auto& c : cases) {
        EXPECT_EQ(brint.answer(std::string("setboard ") + c.fen), c.reply) << c.fen;
        if (!c.reply.empty())
            logged.insert(logged.end(), c.reply.begin(), c.reply.end());
    }
    brint.answer("xboard");
    for (const auto& c : cases) {
        Lines reply = c.reply;
        if (!reply.empty())
            reply[0] = "telluser " + reply[0];
        EXPECT_EQ(brint.answer(std::string("setboard ") + c.fen), reply) << c.fen;
        if (!c.reply.empty())
            logged.insert(logged.end(), c.reply.begin(), c.reply.end());
    }
    Lines log = brint.folder.read_lines("brint_log.txt");
    ASSERT_FALSE(log.empty());
    log.erase(log.begin(), log.begin() + 2 + static_cast<long>(kWorkerStartLog.size())); // start-up lines
    EXPECT_EQ(log, logged);
}

} // namespace
} // namespace brint::test
