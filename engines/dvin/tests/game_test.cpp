// Two engines play over UCI; malformed input never breaks the engine.
#include <regex>
#include <sstream>

#include "fixture.h"
#include "moves/movegen.h"
#include "protocol.h"

namespace dvin {
namespace {

using test::Lines;

std::vector<std::string> legal_texts(Position& p)
{
    Move list[MOVE_LIST_SIZE];
    int n = movegen_legalMoves(p, list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(move_toText(list[i]));
    return out;
}

// Every move of a printed principal variation is legal from the root.
void check_pvs(const Lines& lines, const Position& root, const std::string& where)
{
    static Position p;
    for (const std::string& line : lines) {
        std::size_t at = line.find(" pv ");
        if (line.rfind("info ", 0) != 0 || at == std::string::npos)
            continue;
        p = root;
        std::istringstream words(line.substr(at + 4));
        std::string w;
        while (words >> w) {
            std::vector<std::string> legal = legal_texts(p);
            ASSERT_NE(std::find(legal.begin(), legal.end(), w), legal.end()) << where << ": " << line;
            makeMove(p, move_fromText(w.c_str(), p));
        }
    }
}

bool insufficient(const Position& p)
{
    const int* c = p.piece_count;
    int pawnsHeavy = c[0] + c[1] + c[6] + c[7] + c[8] + c[9];
    int minors = c[2] + c[3] + c[4] + c[5];
    return pawnsHeavy == 0 && minors <= 1;
}

class GameTest : public test::EngineTest {
protected:
    enginetest::ScratchDir folder;
};

TEST_F(GameTest, TwoEnginesPlayLegalMoves)
{
    enginetest::EngineProcess white, black;
    ASSERT_TRUE(white.start(enginetest::programPath("dvin"), {}, folder.path().string()));
    ASSERT_TRUE(black.start(enginetest::programPath("dvin"), {}, folder.path().string()));
    enginetest::EngineProcess* players[2] = {&white, &black};
    for (auto* p : players) {
        p->send("uci");
        ASSERT_TRUE(p->expect("uciok"));
        p->send("setoption name Hash value 8");
        p->send("ucinewgame");
    }
    std::string moves;
    int plies = 0;
    bool over = false;
    for (; plies < 100 && !over; ++plies) {
        std::vector<std::string> legal = legal_texts(g_position);
        enginetest::EngineProcess& mover = *players[plies % 2];
        mover.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
        mover.send(plies % 4 < 2 ? "go movetime 60" : "go wtime 3000 btime 3000 winc 50 binc 50");
        auto line = mover.expectPrefix("bestmove ", test::kWait);
        ASSERT_TRUE(line) << "no answer at ply " << plies;
        check_pvs(mover.before(), g_position, "ply " + std::to_string(plies));
        std::string move = line->substr(9);
        if (legal.empty()) {
            EXPECT_EQ(move, "0000");
            break;
        }
        ASSERT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << "ply " << plies << ":" << moves << " " << move;
        makeMove(g_position, move_fromText(move.c_str(), g_position));
        moves += " " + move;
        over = insufficient(g_position) || g_position.state[g_position.ply].fifty_count >= 100;
    }
    EXPECT_TRUE(plies >= 80 || over || legal_texts(g_position).empty()) << moves;
    for (auto* p : players) {
        p->send("quit");
        EXPECT_EQ(p->readUntilExit(test::kWait).code, 0);
    }
}

class RobustnessTest : public test::ProgramTest {};

TEST_F(RobustnessTest, MalformedInputNeverBreaksTheEngine)
{
    start();
    const Lines junk = {
        std::string(5000, 'x'),
        "",
        "   ",
        "isready\r",
        "go wtime",
        "go depth",
        "setoption",
        "setoption name",
        "setoption name Hash value",
        "setoption name Hash value abc",
        "position",
        "position startpos moves",
        "position startpos moves e2e4 zz e7e5",
        "position moves e2e4 e7e5",
        "position startpos moves " + std::string(5000, 'a'),
        "perft",
        "perft -3",
        "show\r",
        "unknown words here",
        "go depth 2 foo",
        "go movetime 50",
    };
    send(junk);
    // "go wtime" (no time: depth 4), "go depth" (no depth: no iteration), "go depth 2 foo", "go movetime 50"
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(engine.expectPrefix("bestmove ", test::kWait)) << i;
    engine.expectPrefix("tree_nodes ", test::kWait);
    EXPECT_EQ(exchange({}).size(), 0u);
    // Lines during a search: the new board ends the infinite search, and they
    // run in order after its bestmove (the refused board's search has no move).
    engine.send("position startpos");
    engine.send("go infinite");
    send({"position fen 8/8/8/8/8/8/8/8 w", "go depth 1", "setoption name Hash value 2", "ucinewgame", "perft 5", "isready"});
    EXPECT_TRUE(engine.expect("readyok", enginetest::scaled(std::chrono::seconds(60))));
    Lines answers;
    for (const std::string& l : engine.before())
        if (l.rfind("bestmove", 0) == 0 || l.rfind("info string", 0) == 0)
            answers.push_back(l);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0], "bestmove 0000");
    EXPECT_EQ(answers[1], "info string position refused: Unknown value in position_set(char *input)");
    EXPECT_EQ(answers[2], "bestmove 0000");
    Lines out = exchange({"position startpos", "go depth 3"}, test::kWait);
    EXPECT_EQ(test::count_prefix(out, "bestmove"), 1);

    EXPECT_EQ(exchange({"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w"}),
              Lines{"info string position refused: Unknown value in position_set(char *input)"});
    engine.send("quit");
    auto result = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

} // namespace
} // namespace dvin
