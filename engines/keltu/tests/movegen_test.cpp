#include <cstdio>
#include <regex>
#include <string>

#include "fixture.h"
#include "search/perft.h"
#include "search/search.h"
#include "testing/engine_process.h"

namespace keltu::test {
namespace {

using KeltuMovegenTest = KeltuTest;

const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct PerftCase {
    const char* fen;  // empty: start position
    std::vector<std::uint64_t> counts;
};

const PerftCase perftCases[] = {
    {"", {20, 400, 8902, 197281, 4865609}},
    {kiwipete, {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594}},
};

void setUpCase(Board& b, const PerftCase& c) {
    if (*c.fen)
        ASSERT_GE(b.setFromFen(c.fen), 0);
    else
        b.setStartPosition();
}

TEST_F(KeltuMovegenTest, PerftCounts) {
    for (const PerftCase& c : perftCases) {
        setUpCase(board(), c);
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(perft(*state, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

// Checks the generators and the board tests against each other at one node.
void checkNode(SearchState& s, int ply, bool checkIsLegalMove) {
    Board& b = s.board;
    const int c = b.side, e = c ^ 1;
    const bool inCheck = b.attackedBy(b.kingSquare[c], e) != 0;
    const int n = generateAllLegalMoves(s, b, c, ply);
    ASSERT_EQ(b.inCheck, inCheck ? 1 : 0);
    const MoveList legal = quietList(s, ply, n);

    // Legal captures + legal quiets + castling = all legal moves.
    MoveList parts = quietList(s, ply, generateLegalCaptures(s, b, c, ply));
    const MoveList quiets = quietList(s, ply, generateLegalQuiets(s, b, c, ply));
    parts.insert(parts.end(), quiets.begin(), quiets.end());
    for (const auto& m : legal)
        if ((b.squares[m.first] & 7) == KING && std::abs(m.second - m.first) == 2) parts.push_back(m);
    EXPECT_EQ(sorted(parts), sorted(legal));

    // Pseudo-legal captures + quiets filtered by isLegal = legal moves without
    // rook and bishop promotions.
    if (!inCheck) {
        b.inCheck = 0;
        MoveList pseudo = captureList(s, ply, generateCaptures(s, b, c, ply));
        const MoveList q = quietList(s, ply, generateQuiets(s, b, c, ply));
        pseudo.insert(pseudo.end(), q.begin(), q.end());
        MoveList kept;
        for (const auto& m : pseudo)
            if (b.isLegal(m.first, m.second)) kept.push_back(m);
        MoveList expected;
        for (const auto& m : legal) {
            const bool minorPromotion = b.isPromotion(m.first) &&
                                        (promotionType(m.second) == ROOK || promotionType(m.second) == BISHOP);
            if (!minorPromotion) expected.push_back(m);
        }
        EXPECT_EQ(sorted(kept), sorted(expected));
    }

    // Each non-pawn quiet check gives check.
    const MoveList checks = quietList(s, ply, generateQuietChecks(s, b, c, ply));
    for (const auto& m : checks) {
        if ((b.squares[m.first] & 7) == PAWN) continue;
        b.makeMove(m.first, m.second);
        EXPECT_TRUE(b.attackedBy(b.kingSquare[e], c)) << m.first << "-" << m.second;
        b.unmakeMove(m.second, m.first);
    }

    if (checkIsLegalMove) {
        MoveList accepted;
        for (int from = 11; from <= 88; ++from)
            for (int to = 11; to <= 88; ++to)
                if (onBoard[from] && onBoard[to] && b.isLegalMove(from, to)) accepted.emplace_back(from, to);
        MoveList real;
        for (const auto& m : legal) real.emplace_back(m.first, b.realDestination(m.first, m.second));
        std::sort(real.begin(), real.end());
        real.erase(std::unique(real.begin(), real.end()), real.end());
        EXPECT_EQ(accepted, real);
    }

    for (const auto& m : legal) {
        const Board before = b;
        const int dest = b.realDestination(m.first, m.second);
        const int typeAfter = b.isPromotion(m.first) ? promotionType(m.second) : b.squares[m.first] & 7;
        const bool special = ((b.squares[m.first] & 7) == KING && std::abs(dest - m.first) == 2) ||
                             ((b.squares[m.first] & 7) == PAWN && b.squares[dest] == 0 &&
                              fileOf[dest] != fileOf[m.first]);
        const int predicted = b.givesCheck(m.first, dest, typeAfter, b.kingSquare[e]);
        b.makeMove(m.first, m.second);
        const int attacked = b.attackedBy(b.kingSquare[e], c) ? 1 : 0;
        EXPECT_EQ(b.checkedByLastMove(b.kingSquare[e]), attacked);
        if (!special) {
            EXPECT_EQ(predicted, attacked);
        }
        b.unmakeMove(m.second, m.first);
        EXPECT_TRUE(samePosition(b, before));
    }
}

// Checks the nodes down to `depth` plies; their moves reach one ply further.
void walk(SearchState& s, int depth, int ply) {
    checkNode(s, ply, ply < 2);
    if (::testing::Test::HasFailure() || depth == 0) return;
    Board& b = s.board;
    const int n = generateAllLegalMoves(s, b, b.side, ply);
    for (int i = 0; i < n && !::testing::Test::HasFailure(); ++i) {
        const int from = s.moveFrom[ply][i], to = s.moveTo[ply][i];
        b.makeMove(from, to);
        walk(s, depth - 1, ply + 1);
        b.unmakeMove(to, from);
    }
}

TEST_F(KeltuMovegenTest, GeneratorsAndBoardTestsAgreeInPerftTrees) {
    for (const PerftCase& c : perftCases) {
        setUpCase(board(), c);
        SCOPED_TRACE(c.fen);
        walk(*state, 2, 0);
    }
}

TEST_F(KeltuMovegenTest, StartPositionOrder) {
    Board& b = board();
    b.setStartPosition();
    EXPECT_EQ(generateCaptures(*state, b, WHITE, 0), 0);
    const int n = generateQuiets(*state, b, WHITE, 0);
    ASSERT_EQ(n, 20);
    const MoveList m = quietList(*state, 0, n);
    const MoveList knights = {{12, 33}, {12, 31}, {17, 36}, {17, 38}};
    EXPECT_EQ(MoveList(m.begin(), m.begin() + 4), knights);
    for (int i = 4; i < 20; ++i) EXPECT_EQ(state->movePiece[0][i], PAWN);
}

TEST_F(KeltuMovegenTest, PromotionCaptureListAndRookCheck) {
    Board& b = board();
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const int n = generateCaptures(*state, b, WHITE, 0);
    ASSERT_GE(n, 4);
    const MoveList expected = {{sq("b7"), 13}, {sq("b7"), 10}, {sq("b7"), 5}, {sq("b7"), 2}};
    const MoveList got = captureList(*state, 0, n);
    EXPECT_EQ(MoveList(got.begin(), got.begin() + 4), expected);

    setFen("4r1k1/8/8/8/8/8/8/4K3 w - - 0 1");
    b.inCheck = 1;
    const MoveList quiets = quietList(*state, 0, generateLegalQuiets(*state, b, WHITE, 0));
    EXPECT_EQ(std::count(quiets.begin(), quiets.end(), std::make_pair(15, 25)), 0);
    EXPECT_EQ(sorted(quiets), sorted(MoveList{{15, 14}, {15, 16}, {15, 24}, {15, 26}}));
}

TEST_F(KeltuMovegenTest, QuietChecksAndPawnThreats) {
    struct Case {
        const char* fen;
        MoveList expected;
    } cases[] = {
        // The rook checks from a8; the king on e1 blocks the rank.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {{11, 81}}},
        // Knight checks: only squares a knight's jump from e8 count.
        {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", {}},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", {{45, 64}, {45, 66}}},
        // A pawn step that attacks a piece, and a double step that does.
        {"4k3/8/8/8/2n5/8/3P4/4K3 w - - 0 1", {{24, 34}}},
        {"4k3/8/8/2n5/8/8/3P4/4K3 w - - 0 1", {{24, 44}}},
        // A step onto the seventh rank; not onto a square a pawn guards.
        {"4k3/8/4P3/8/8/8/8/4K3 w - - 0 1", {{65, 75}}},
        {"4k3/5p2/8/4P3/8/8/8/4K3 w - - 0 1", {}},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        const int n = generateQuietChecks(*state, board(), board().side, 0);
        EXPECT_EQ(sorted(quietList(*state, 0, n)), sorted(c.expected)) << c.fen;
    }
}

TEST_F(KeltuMovegenTest, CaptureListStopsAtItsSize) {
    Board& b = board();
    // Knights and queens packed among enemy pieces: more captures than the list holds.
    setFen("rrrrrrrr/bNbNbNbN/NqNqNqNq/qQqQqQqQ/QnQnQnQn/8/7k/K7 w - - 0 1");
    EXPECT_EQ(generateCaptures(*state, b, WHITE, 0), captureListSize);
}

TEST_F(KeltuMovegenTest, SearchInCheckScores) {
    SearchState& s = *state;
    Board& b = board();
    // Black to move, mated by the rook on the back rank.
    setFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    s.rootSide = BLACK;
    EXPECT_EQ(searchInCheck(s, 3, 1, -30000, 30000, 0), 3 - 28800);
    s.clearTranspositionTable();
    s.rootSide = WHITE;
    s.mateDistance = 2;
    EXPECT_EQ(searchInCheck(s, 3, 1, -30000, 30000, 0), 3 - 28750);
    s.clearTranspositionTable();
    s.mateDistance = 5;
    EXPECT_EQ(searchInCheck(s, 3, 1, -30000, 30000, 0), 3 - 28800);

    // With moves and the fifty-move counter at 100, a draw.
    setFen("4k3/8/8/8/8/8/8/r3K3 w - - 100 80");
    s.clearTranspositionTable();
    EXPECT_EQ(searchInCheck(s, 1, 1, -30000, 30000, 0), 0);

    // With moves: the best material balance after the replies (the king takes the rook).
    setFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    s.clearTranspositionTable();
    const int score = searchInCheck(s, 1, 1, -30000, 30000, 0);
    EXPECT_EQ(score, 0);
    // The result was stored as exact and is read back.
    const TTEntry& e = s.hash.ttSlot(b.hashKey[0]);
    EXPECT_EQ(e.bound, BOUND_EXACT);
    EXPECT_EQ(e.moveFrom, 15);
    EXPECT_EQ(e.moveTo, 25);
    EXPECT_EQ(searchInCheck(s, 1, 1, -30000, 30000, 0), 0);
}

TEST_F(KeltuMovegenTest, PerftTool) {
    const std::string cmd = enginetest::programPath("keltu_perft") + " 3 " + kiwipete;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_TRUE(std::regex_search(line, std::regex("^perft 3 nodes 97862 time \\d+ nps \\d+\\n$"))) << line;
}

} // namespace
} // namespace keltu::test
