// Two engines play a game over UCI; malformed input never breaks the engine.
#include <gmock/gmock.h>

#include "fixture.h"
#include "moves/move_text.h"
#include "protocol.h"

namespace sabeline {
namespace {

using test::Lines;

// The legal moves of the in-process board, as text.
std::vector<std::string> legal_moves()
{
    Move list[MOVE_LIST_SIZE];
    int n = gen_all(list);
    std::vector<std::string> moves;
    for (int i = 0; i < n; ++i) {
        make_move(list[i]);
        if (!left_in_check())
            moves.push_back(move_text(list[i]));
        unmake_move();
    }
    return moves;
}

class GameTest : public test::ProgramTest {
protected:
    void SetUp() override { test::reset_engine_state(); }
};

TEST_F(GameTest, TwoEnginesPlayLegalMoves)
{
    start();
    enginetest::EngineProcess black;
    ASSERT_TRUE(black.start(enginetest::programPath("sabeline"), {}, folder.path().string()));
    enginetest::EngineProcess* players[2] = {&engine, &black};
    for (auto* p : players) {
        p->send("uci");
        ASSERT_TRUE(p->expect("uciok"));
        p->send("ucinewgame");
    }
    std::string moves;
    int plies = 0;
    for (; plies < 90; ++plies) {
        std::vector<std::string> legal = legal_moves();
        if (insufficient_material())
            break;
        enginetest::EngineProcess& mover = *players[plies % 2];
        mover.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
        mover.send("go wtime 1000 btime 1000 winc 20 binc 20");
        auto line = mover.expectPrefix("bestmove ", std::chrono::seconds(10));
        ASSERT_TRUE(line) << "no answer at ply " << plies;
        std::string move = line->substr(9, line->find(' ', 9) == std::string::npos ? std::string::npos : line->find(' ', 9) - 9);
        if (legal.empty()) {
            EXPECT_EQ(move, "0000");
            break;
        }
        ASSERT_THAT(legal, ::testing::Contains(move)) << "illegal move at ply " << plies << ":" << moves;
        Move m = text_to_move(move.c_str());
        make_move(m);
        moves += " " + move;
    }
    EXPECT_TRUE(plies >= 80 || legal_moves().empty() || insufficient_material()) << moves;
    for (auto* p : players) {
        p->send("quit");
        EXPECT_EQ(p->readUntilExit().code, 0);
    }
}

TEST_F(GameTest, MalformedInputNeverBreaksTheEngine)
{
    start();
    const Lines junk = {
        std::string(5000, 'x'),
        "",
        "   ",
        "isready\r",
        "setoption",
        "setoption name",
        "setoption value 7",
        "setoption name Hash",
        "setoption name MultiPV value",
        "setoption name Nothing value 3",
        "position startpos moves " + std::string(5000, 'a'),
        "position startpos moves e2e4 zz e7e5 e2 h9h9 e1e1 0000",
        "position",
        "go foo bar depth 2 baz",
        "perft x",
        "pretty ",
        "pretty zzzzzzzz",
        "move ",
        "adn material , , ,",
        "alphabeta x",
        std::string(70000, 'y'),
    };
    send(junk);
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok", std::chrono::seconds(20)));
    EXPECT_TRUE(engine.expect("readyok", std::chrono::seconds(20)));
    EXPECT_EQ(test::count_prefix(engine.before(), "bestmove"), 1);
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok"));

    engine.send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
    auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(log_text(), "parse_fen(): bad FEN (pos=45)\n");
}

} // namespace
} // namespace sabeline
