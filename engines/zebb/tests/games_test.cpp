// Two engine processes play each other; every move is checked legal by the
// generator in the test.
#include <sstream>

#include "engine_fixture.h"
#include "program.h"

namespace zebb::test {
namespace {

class GamesTest : public Engine {
protected:
    static std::string Word(const std::string& line, int n) {
        std::istringstream in(line);
        std::string w;
        for (int i = 0; i <= n && (in >> w); ++i) {
        }
        return w;
    }
    // Plays `move` on the test's board; false when it is not legal here.
    bool Accept(const std::string& move) {
        const MoveRec m = FindLegalMove(move);
        return m.from != 0 && PlayGameMove(m);
    }
    bool Over() { return LegalMoveCount == 0 || GameResult != 0; }
};

TEST_F(GamesTest, TwoProcessesOverXboard) {
    Program engines[2];
    for (Program& e : engines) {
        e.send({"xboard", "protover 2"});
        e.until("feature done=1");
        e.send({"new", "sd 3"});
    }
    ASSERT_TRUE(Load(InitialFen));
    engines[0].send({"go"});
    std::string game;
    int plies = 0;
    for (; plies < 80 && !Over(); ++plies) {
        Program& mover = engines[plies % 2];
        const Lines lines = mover.until("move ");
        const std::string move = Word(lines.back(), 1);
        ASSERT_TRUE(Accept(move)) << lines.back() << " after" << game;
        game += " " + move;
        if (!Over()) engines[(plies + 1) % 2].send({move});
    }
    EXPECT_TRUE(plies == 80 || Over()) << game;
    for (Program& e : engines) {
        e.send({"quit"});
        EXPECT_EQ(e.process.readUntilExit(Wait).code, 0);
    }
}

TEST_F(GamesTest, TwoProcessesOverUci) {
    Program engines[2];
    for (Program& e : engines) {
        e.send({"uci"});
        e.until("uciok");
        e.send({"setoption name Hash value 16", "isready"});
        e.until("readyok");
    }
    UciMode = true;
    ASSERT_TRUE(Load(InitialFen));
    std::string moves;
    int plies = 0;
    for (; plies < 80 && !Over(); ++plies) {
        Program& mover = engines[plies % 2];
        mover.send({"position startpos" + (moves.empty() ? "" : " moves" + moves), "go depth 3"});
        const Lines lines = mover.until("bestmove");
        const std::string move = Word(lines.back(), 1);
        ASSERT_TRUE(Accept(move)) << lines.back() << " after" << moves;
        moves += " " + move;
    }
    EXPECT_TRUE(plies == 80 || Over()) << moves;
    for (Program& e : engines) {
        e.send({"quit"});
        EXPECT_EQ(e.process.readUntilExit(Wait).code, 0);
    }
}

} // namespace
} // namespace zebb::test
