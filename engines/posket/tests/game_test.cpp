// Two engine processes play over UCI, and the program survives malformed input.
#include <regex>
#include <thread>

#include "fixture.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

using enginetest::EngineProcess;
using ms = std::chrono::milliseconds;

class Game : public PosketTest {};

// Legal moves of the test's own board, as texts.
std::set<std::string> legal_moves()
{
    ply = 0;
    gen();
    return legal_of_list();
}

// The game is over: no legal move, a dead draw, the fifty-move rule or a repetition.
bool game_over()
{
    if (legal_moves().empty() || mat_is_draw() || fifty >= 100) return true;
    int same = 0;
    for (int i = 0; i < hply; ++i) same += hist_dat[i].hash == hash;
    return same >= 2;
}

TEST_F(Game, TwoProcessesPlayALegalGame)
{
    EngineProcess engines[2];
    for (auto& e : engines) {
        ASSERT_TRUE(e.start(enginetest::programPath("posket")));
        e.send("uci");
        ASSERT_TRUE(e.expect("uciok"));
        e.send("ucinewgame");
    }
    init_board(START_FEN);
    std::string moves;
    int clock[2] = {3000, 3000};
    int plies = 0;
    for (; plies < 80 && !game_over(); ++plies) {
        EngineProcess& e = engines[plies % 2];
        e.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        // White searches to depth 3, Black on a short clock.
        if (plies % 2 == 0)
            e.send("go depth 3");
        else
            e.send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc 20 binc 20");
        const auto answer = e.expectPrefix("bestmove ");
        ASSERT_TRUE(answer) << "no bestmove after" << moves;
        const std::string m = answer->substr(9, answer->find(' ', 9) == std::string::npos ? std::string::npos : answer->find(' ', 9) - 9);
        ASSERT_TRUE(legal_moves().count(m)) << *answer << " after" << moves;
        // One bestmove per go: nothing more comes before the next readyok.
        e.send("isready");
        ASSERT_TRUE(e.expect("readyok"));
        for (const auto& l : e.before()) ASSERT_EQ(l.rfind("bestmove", 0), std::string::npos) << l;
        ASSERT_TRUE(play(m));
        moves += " " + m;
    }
    EXPECT_TRUE(plies == 80 || game_over()) << moves;
    for (auto& e : engines) {
        e.send("quit");
        const auto r = e.readUntilExit();
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
    }
}

TEST(Robustness, MalformedInputNeverCrashesOrHangs)
{
    std::string longMoves = "position startpos moves";
    for (int i = 0; i < 500; ++i) longMoves += " g1f3 g8f6 f3g1 f6g8";
    const std::vector<std::string> lines = {
        "position",
        "position fen",
        "position fen ",
        "go wtime",
        "setoption name",
        "setoption name Hash value",
        "setoption",
        std::string(70000, 'x'),
        "position startpos moves " + std::string(70000, 'e'),
        longMoves,
        std::string("\x01\x02\xff\xfe\x7f go \x80", 9),
        std::string("isr\0eady", 8),
        "position startpos moves e2e4\r",
        "",
        "   ",
        "\r",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "position fen pppppppp/pppppppp/pppppppp/8/8/8/8/4K2k w - - 0 1",
        "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2p w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K3",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen 9/9/9/9/9/9/9/9/9/9 w - - 0 1",
        "go depth",
        "go movetime",
        "go depth -5",
        "go nodes",
        "go searchmoves",
        "go depth 1 searchmoves e2e4 e2e4 zz a7a8q",
    };
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("posket")));
    for (const auto& line : lines) {
        p.send(line);
        p.send("stop");
        p.send("isready");
        ASSERT_TRUE(p.expect("readyok")) << line.substr(0, 60);
    }
    // A clock too large and one too small, then stop.
    p.send("position startpos");
    p.send("go wtime 99999999999 btime 1");
    std::this_thread::sleep_for(ms(200));
    p.send("stop");
    EXPECT_TRUE(p.expectPrefix("bestmove "));
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    p.send("quit");
    const auto r = p.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.signal, 0);
}

TEST(Robustness, InputClosedRightAfterGoEndsTheProgram)
{
    for (const char* go : {"go depth 30", "go infinite", "go wtime 99999999999 btime 1"}) {
        EngineProcess p;
        ASSERT_TRUE(p.start(enginetest::programPath("posket")));
        p.send("position startpos");
        p.send(go);
        p.closeInput();
        const auto r = p.readUntilExit();
        EXPECT_TRUE(r.exited) << go;
        EXPECT_EQ(r.signal, 0) << go;
        EXPECT_EQ(r.code, 0) << go;
    }
}

} // namespace
} // namespace posket::test
