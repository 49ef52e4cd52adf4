// Two bellowin processes play each other over UCI; the test's own generator checks every move.
#include <algorithm>
#include <sstream>

#include "board/board.h"
#include "moves/movegen.h"
#include "moves/notation.h"
#include "program.h"

namespace bellowin {
namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The legal move named by `text`, or 0.
Move legal(Board& b, const std::string& text) {
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    char buffer[8];
    for (Move* m = list; m != end; ++m)
        if (text == moveToText(*m, buffer)) return *m;
    return 0;
}

bool drawn(const Board& b, const std::vector<std::uint64_t>& keys) {
    if (b.halfmoveClock >= 100) return true;
    if (std::count(keys.begin(), keys.end(), keys.back()) >= 3) return true;
    const int minorsOnly = b.counts[0] + b.counts[8] <= 3 && !b.counts[kPawn] && !b.counts[8 | kPawn] &&
                           !b.counts[kRook] && !b.counts[8 | kRook] && !b.counts[kQueen] && !b.counts[8 | kQueen];
    return minorsOnly;
}

class Game : public test::ProgramTest {};

TEST_F(Game, TwoEnginesPlayLegalMoves) {
    enginetest::EngineProcess players[2];
    for (auto& p : players) {
        ASSERT_TRUE(p.start(enginetest::programPath("bellowin"), {}, folder.path().string()));
        p.send("uci");
        ASSERT_TRUE(p.expect("uciok", test::kWait));
        p.send("setoption name Hash value 4");
        p.send("ucinewgame");
    }
    Board b;
    clear(b);
    readFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    PositionKeys keys = computeKeys(b);
    std::vector<std::uint64_t> seen{keys.hash};
    std::string moves;
    int plies = 0;
    for (; plies < 80; ++plies) {
        Move list[kMaxMoves];
        if (generateLegal(b, list) == list || drawn(b, seen)) break;
        enginetest::EngineProcess& mover = players[plies % 2];
        mover.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        mover.send("go depth 3");
        const auto line = mover.expectPrefix("bestmove ", test::kWait);
        ASSERT_TRUE(line) << "no answer after" << moves;
        const std::vector<std::string> answer = words(*line);
        ASSERT_GE(answer.size(), 2u);
        // Every printed variation is legal from the position.
        for (const std::string& l : mover.before()) {
            const std::size_t at = l.find(" pv ");
            if (at == std::string::npos) continue;
            Board copyOf;
            copy(copyOf, b);
            PositionKeys k = computeKeys(copyOf);
            for (const std::string& w : words(l.substr(at + 4))) {
                const Move m = legal(copyOf, w);
                ASSERT_NE(m, 0u) << l << " after" << moves;
                UndoRecord undo{copyOf.epSquare, copyOf.halfmoveClock, copyOf.castling, kEmpty, nullptr, nullptr};
                makeMove(k, copyOf, m, undo);
            }
        }
        const Move m = legal(b, answer[1]);
        ASSERT_NE(m, 0u) << *line << " after" << moves;
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, m, undo);
        seen.push_back(keys.hash);
        moves += " " + answer[1];
    }
    Move list[kMaxMoves];
    EXPECT_TRUE(plies >= 80 || generateLegal(b, list) == list || drawn(b, seen)) << moves;
    for (auto& p : players) {
        p.send("quit");
        EXPECT_EQ(p.readUntilExit(test::kWait).code, 0);
    }
}

}  // namespace
}  // namespace bellowin
