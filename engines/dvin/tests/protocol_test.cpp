// The program over its standard input and output.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "protocol.h"
#include "testing/chess_rules.h"

namespace dvin {
namespace {

using test::Lines;

class UciTest : public test::ProgramTest {};

TEST_F(UciTest, HandshakeBlock)
{
    start();
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", test::kWait));
    EXPECT_EQ(engine.before(), (Lines{"id name Dvin 3.5", "id author The Dvin Authors",
                           "option name Hash type spin default 32 min 1 max 4096",
                           "option name Clear Hash type button", "option name Ponder type check default true"}));
    for (const std::string& line : notice)
        EXPECT_FALSE(line.empty());
}

TEST_F(UciTest, CommandWordsIgnoreCaseAndPrefixes)
{
    start();
    engine.send("ISREADY");
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
    Lines out = exchange({"ucinewgame", "ucifoo", "debug on", "register later", "stop", "ponderhit", "nonsense"});
    EXPECT_EQ(test::count_prefix(out, "uciok"), 1);  // "ucifoo" prints the block
    engine.send("quitnow");
    auto result = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciTest, EndOfInputQuits)
{
    start();
    auto result = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciTest, CrLfAndLongLines)
{
    start();
    engine.send("isready\r");
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
    Lines out = exchange({std::string(10000, 'x'), "position startpos moves " + std::string(6000, ' ') + "e2e4"});
    EXPECT_EQ(test::count_prefix(out, "readyok"), 0);
}

class RefusedSetupTest : public test::ProgramTest {};

// A FEN the engine cannot take refuses the position as an illegal move does:
// the engine goes on, and every go answers "bestmove 0000" until a position
// is taken. The moves after such a FEN are not played.
TEST_F(RefusedSetupTest, BrokenBoardsAreRefusedUntilAPositionIsTaken)
{
    const char* fens[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                      // no kings
        "8/8/8/8/8/8/8/7 w",                              // 63 squares
        "4k3/8/8/8/0/8/8/4K3 w",                          // digit 0
        "4k3/8/8/8/9/8/8/4K3 w",                          // digit 9
        "8/8/8/8/8/8/8/4K3 w",                            // no black king
        "4P3/8/8/8/8/4k3/8/4K3 w",                        // white pawn on e8
        "4k2R/8/8/8/8/8/8/4K3 w",                         // Black, not to move, is in check
        "kk6/8/8/8/8/8/8/4K3 w",                          // two black kings
        "4k3/8/8/8/8/8/PPPPPPPP/QQQQKQQQ w",              // promoted queens with every pawn on the board
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                  // side to move neither w nor b
        "4k3/8/8/8/8/8/8/4K3 white",
        "4k3/8/8/8/8/8/4K3 w - - 0 1 moves e1e2",         // seven ranks
    };
    const std::string refused = "info string position refused: Unknown value in position_set(char *input)";
    start();
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        send({std::string("position fen ") + fen, "go depth 4"});
        EXPECT_EQ(bestmove(), "bestmove 0000");
        EXPECT_EQ(test::count_prefix(engine.before(), refused), 1);
        EXPECT_EQ(test::count_prefix(engine.before(), "info string"), 1);
        EXPECT_EQ(test::count_prefix(exchange({"go wtime 60000 btime 60000"}), "bestmove 0000"), 1);
        // An infinite go holds its answer until "stop", a ponder go until "ponderhit".
        send({"go infinite", "isready"});
        ASSERT_TRUE(engine.expect("readyok", test::kWait));
        EXPECT_EQ(test::count_prefix(engine.before(), "bestmove"), 0);
        EXPECT_EQ(test::count_prefix(exchange({"stop"}), "bestmove 0000"), 1);
        send({"go ponder wtime 60000 btime 60000", "isready"});
        ASSERT_TRUE(engine.expect("readyok", test::kWait));
        EXPECT_EQ(test::count_prefix(engine.before(), "bestmove"), 0);
        EXPECT_EQ(test::count_prefix(exchange({"ponderhit"}), "bestmove 0000"), 1);
        send({"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1", "go depth 3"});
        std::string answer = bestmove();
        auto after = enginetest::chess::fromUciPosition("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1");
        ASSERT_TRUE(after);
        EXPECT_TRUE(enginetest::chess::isLegal(*after, answer.substr(9, 4))) << answer;
    }
    engine.send("quit");
    auto result = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(RefusedSetupTest, TheRefusalGoesToStandardOutputOnly)
{
    std::string out = folder.file("out.txt"), err = folder.file("err.txt");
    std::string cmd = "printf 'position fen 8/8/8/8/8/8/8/7 w\\nisready\\n' | " + enginetest::programPath("dvin") + " >" +
                      out + " 2>" + err;
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(enginetest::ScratchDir::read(err), "");
    std::string text = enginetest::ScratchDir::read(out);
    EXPECT_NE(text.find("\ninfo string position refused: Unknown value in position_set(char *input)\nreadyok\n"),
              std::string::npos)
        << text;
}

class ArgumentsTest : public test::ProgramTest {};

TEST_F(ArgumentsTest, TwoArgumentsReadCommands)
{
    start({"profile", "extra"});
    EXPECT_TRUE(engine.send("isready"));
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
}

} // namespace
} // namespace dvin

namespace dvin {
namespace {

using test::Lines;

class PerftCommandTest : public test::ProgramTest {};

TEST_F(PerftCommandTest, CountsThroughTheProgram)
{
    struct Case {
        const char* position;
        std::vector<const char*> counts;
    } cases[] = {
        {"startpos", {"20", "400", "8902", "197281", "4865609"}},
        {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {"48", "2039", "97862", "4085603"}},
        {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {"14", "191", "2812", "43238", "674624"}},
        {"fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {"6", "264", "9467", "422333"}},
        {"fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {"44", "1486", "62379", "2103487"}},
    };
    start();
    for (const Case& c : cases) {
        engine.send(std::string("position ") + c.position);
        for (std::size_t d = 1; d <= c.counts.size(); ++d) {
            engine.send("perft " + std::to_string(d));
            auto line = engine.expectMatch("Perft " + std::to_string(d) + ":" + c.counts[d - 1] +
                                               " ; completed in [0-9]+\\.[0-9]{6} seconds\\.",
                                           enginetest::scaled(std::chrono::seconds(60)));
            EXPECT_TRUE(line) << c.position << " depth " << d;
        }
    }
    Lines out = exchange({"perft", "perft 0", "perft x"});
    EXPECT_EQ(test::count_prefix(out, "Perft 0:1 ; completed in "), 3);
}

const Lines start_board = {
    "",
    "   +---+---+---+---+---+---+---+---+",
    " 8 | *R| *N| *B| *Q| *K| *B| *N| *R|",
    "   +---+---+---+---+---+---+---+---+",
    " 7 | *P| *P| *P| *P| *P| *P| *P| *P|",
    "   +---+---+---+---+---+---+---+---+",
    " 6 |   |   |   |   |   |   |   |   |",
    "   +---+---+---+---+---+---+---+---+",
    " 5 |   |   |   |   |   |   |   |   |",
    "   +---+---+---+---+---+---+---+---+",
    " 4 |   |   |   |   |   |   |   |   |",
    "   +---+---+---+---+---+---+---+---+",
    " 3 |   |   |   |   |   |   |   |   |",
    "   +---+---+---+---+---+---+---+---+",
    " 2 | P | P | P | P | P | P | P | P |",
    "   +---+---+---+---+---+---+---+---+",
    " 1 | R | N | B | Q | K | B | N | R |",
    "   +---+---+---+---+---+---+---+---+",
    ".    a   b   c   d   e   f   g   h",
    "Flags : 240",
    "White to move.",
};

TEST_F(PerftCommandTest, ShowDrawsTheBoard)
{
    start();
    EXPECT_EQ(exchange({"position startpos", "show"}), start_board);
    EXPECT_EQ(exchange({"perft 4", "show"}).size(), start_board.size() + 1);
    engine.send("show");
    for (const std::string& l : start_board)
        EXPECT_TRUE(engine.expect(l, test::kWait)) << l;
    Lines after = exchange({"position startpos moves e2e4", "show"});
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2], "Flags : 252");
    EXPECT_EQ(after.back(), "Black to move.");
    EXPECT_EQ(after[10], " 4 |   |   |   |   | P |   |   |   |");
}

TEST_F(PerftCommandTest, IllegalMovesEndTheMoveList)
{
    start();
    Lines out = exchange({"position startpos moves e2e4 e2e4 e7e5", "show"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "info string illegal move e2e4");
    EXPECT_EQ(out.back(), "Black to move.");
    EXPECT_EQ(out[out.size() - 2], "Flags : 252");

    out = exchange({"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves z9a1 a3a4 e1e3", "show"});
    EXPECT_EQ(out[0], "info string illegal move z9a1");
    EXPECT_EQ(out.back(), "White to move.");

    for (const char* word : {"e7e8", "e7e8Q"}) {
        out = exchange({std::string("position fen 8/4P3/8/8/8/8/k7/4K3 w - - moves ") + word, "show"});
        EXPECT_EQ(out[0], std::string("info string illegal move ") + word);
    }
    out = exchange({"position fen 8/4P3/8/8/8/8/k7/4K3 w - - moves e7e8q", "show"});
    EXPECT_EQ(out[2], " 8 |   |   |   |   | Q |   |   |   |");
    EXPECT_EQ(out.back(), "Black to move.");
}

} // namespace
} // namespace dvin

namespace dvin {
namespace {

class OptionsTest : public test::ProgramTest {};

TEST_F(OptionsTest, HashOptionsPrintNothing)
{
    start();
    EXPECT_TRUE(exchange({"setoption name Hash value 1", "setoption name Clear Hash", "ucinewgame",
                          "setoption name Hash value 0", "setoption name Hash value -3",
                          "setoption name Hash value", "setoption name Hash value 32"})
                    .empty());
}

} // namespace
} // namespace dvin
