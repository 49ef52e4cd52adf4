#include <algorithm>
#include <cstring>
#include <vector>

#include "fixture.h"
#include "moves/notation.h"
#include "search/picker.h"

namespace bellowin {
namespace {

class Picker : public test::EngineTables {
protected:
    void SetUp() override {
        EngineTables::SetUp();
        clearHistory();
    }
    void TearDown() override { clearHistory(); }

    // A node with its checkers set, as the search prepares it.
    SearchNode nodeFor(Board& b) {
        SearchNode n{};
        n.checkerCount = attackers(b, b.side ^ 1, kingSquare(b, b.side), n.checkers);
        return n;
    }
    std::vector<Move> all(Board& b, int depth, bool pv = false, Move hash = 0, bool* single = nullptr) {
        SearchNode n = nodeFor(b);
        MovePicker p;
        startPicker(p, n, b, depth, pv, hash);
        std::vector<Move> out;
        while (Move m = nextMove(p)) out.push_back(m);
        if (single) *single = p.singleReply;
        return out;
    }
    Move parse(Board& b, const char* text) { return parseCoordinateMove(b, text); }
};

TEST_F(Picker, HashMoveCutoffGeneratesNothingElse) {
    Board b = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SearchNode n = nodeFor(b);
    MovePicker p;
    const Move hash = parse(b, "g1f3");
    startPicker(p, n, b, 8, false, hash);
    EXPECT_EQ(nextMove(p), hash);
    EXPECT_EQ(p.generations, 0);
    // Without the cutoff the rest follows, the hash move not again.
    std::vector<Move> rest;
    while (Move m = nextMove(p)) rest.push_back(m);
    EXPECT_EQ(rest.size(), 19u);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), hash), 0);
    EXPECT_GE(p.generations, 2);
}

TEST_F(Picker, LosingCaptureComesAfterTheQuietMoves) {
    Board b = test::boardOf("6k1/8/3p4/4p3/3Q4/8/8/6K1 w - - 0 1");
    const Move qxe5 = parse(b, "d4e5");
    EXPECT_EQ(see(b, qxe5), 100 - 975);
    const std::vector<Move> order = all(b, 8);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), qxe5);
    Move list[kMaxMoves];
    EXPECT_EQ(static_cast<std::size_t>(generateLegal(b, list) - list), order.size());
}

TEST_F(Picker, ExchangeValues) {
    const struct {
        const char* fen;
        const char* move;
        int value;
    } cases[] = {
        // Capture onto the eighth rank counts the promotion.
        {"r6k/1P6/8/8/8/8/8/7K w - - 0 1", "b7a8q", 500 + 875},
        // A defending pawn on its seventh rank recaptures as a queen.
        {"8/R7/7k/8/8/7K/1p6/n7 w - - 0 1", "a7a1", 325 - 500 - 875},
        // A queen behind the rook backs it up (x-ray).
        {"3r3k/8/8/3p4/8/8/3R4/3Q3K w - - 0 1", "d2d5", 100},
        {"3r3k/8/8/3p4/8/8/3R4/7K w - - 0 1", "d2d5", 100 - 500},
        // En passant, undefended.
        {"7k/8/8/3pP3/8/8/8/7K w - d6 0 1", "e5d6", 100},
        {"7k/8/8/8/8/8/8/R3K2r w - - 0 1", "a1h1", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = test::boardOf(c.fen);
        const Move m = parse(b, c.move);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(see(b, m), c.value);
    }
}

TEST_F(Picker, QuiescenceStages) {
    // Captures (Rxd5), a push-promotion (b8) and quiet checks (Rc8+, Re8+... by the rook on c1).
    Board b = test::boardOf("4k3/1P6/8/3p4/8/8/8/2R1K3 w - - 0 1");
    Move list[kMaxMoves];
    Move* end = generateCaptures(b, list);
    const std::size_t captures = static_cast<std::size_t>(end - list);
    const std::vector<Move> below = all(b, -4);
    EXPECT_EQ(below.size(), captures);
    for (Move m : below) EXPECT_TRUE(movePromotion(m) || b.squares[moveTo(m)] != kEmpty) << moveToText(m);
    const std::vector<Move> atZero = all(b, 0);
    ASSERT_GT(atZero.size(), captures);
    for (std::size_t i = captures; i < atZero.size(); ++i) {
        EXPECT_TRUE(givesCheck(b, atZero[i])) << moveToText(atZero[i]);
        EXPECT_EQ(b.squares[moveTo(atZero[i])], kEmpty);
    }
    EXPECT_NE(std::find(atZero.begin(), atZero.end(), parse(b, "c1c8")), atZero.end());
}

TEST_F(Picker, SingleEvasionSetsTheFlag) {
    const struct {
        const char* fen;
        std::size_t moves;
    } cases[] = {
        {"k7/8/8/8/8/7N/6PP/r6K w - - 0 1", 1},    // only Ng1 blocks
        {"k7/8/8/8/8/2B4N/6PP/r6K w - - 0 1", 3},  // Ng1, Be1, Bxa1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = test::boardOf(c.fen);
        bool single = false;
        const std::vector<Move> moves = all(b, 8, false, 0, &single);
        EXPECT_EQ(moves.size(), c.moves);
        EXPECT_EQ(single, c.moves == 1);
    }
}

TEST_F(Picker, QuietStageSortsTwelveThenKeepsGenerationOrder) {
    Board b = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Move list[kMaxMoves];
    const int n = static_cast<int>(generateQuiet(b, list) - list);
    ASSERT_EQ(n, 20);
    // Scores rise along the generation order.
    for (int i = 0; i < n; ++i) history[pieceIndex(b.squares[moveFrom(list[i])])][toSquare64(moveTo(list[i]))] = i + 1;
    std::vector<Move> expected;
    for (int i = n - 1; i >= n - 12; --i) expected.push_back(list[i]);
    for (int i = 0; i < n - 12; ++i) expected.push_back(list[i]);
    EXPECT_EQ(all(b, 8, false), expected);
    // A PV node sorts every move.
    std::vector<Move> sorted(list, list + n);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(all(b, 8, true), sorted);
}

TEST_F(Picker, KillersAndHistoryCounters) {
    Board b = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move a = parse(b, "g1f3"), c = parse(b, "b1c3");
    SearchNode n{};
    recordCutoff(n, b, a, 40, 30);
    recordCutoff(n, b, c, 40, 19900);
    EXPECT_EQ(n.killer1, c);
    EXPECT_EQ(n.killer2, a);
    EXPECT_TRUE(n.mateKiller);
    const int knight = pieceIndex(8 | kKnight);
    const int f3 = toSquare64(makeSquare(5, 2));
    EXPECT_EQ(history[knight][f3], 1600);
    EXPECT_EQ(historyRate(b, a), 100);
    recordTried(b, a);
    EXPECT_EQ(historyRate(b, a), 50);
    // History halves above 0x3ffff.
    history[knight][f3] = 0x3ffff;
    history[0][0] = 10;
    recordCutoff(n, b, a, 2, 0);
    EXPECT_EQ(history[knight][f3], (0x3ffff + 4) / 2);
    EXPECT_EQ(history[0][0], 5);
    // Tried halves with succeeded when it reaches 0x4000.
    tried[knight][f3] = 0x3fff;
    succeeded[knight][f3] = 100;
    recordTried(b, a);
    EXPECT_EQ(tried[knight][f3], 0x2000);
    EXPECT_EQ(succeeded[knight][f3], 50);
    // Captures are not counted.
    Board cap = test::boardOf("7k/8/8/3p4/4P3/8/8/7K w - - 0 1");
    recordTried(cap, parse(cap, "e4d5"));
    EXPECT_EQ(tried[pieceIndex(8 | kPawn)][toSquare64(makeSquare(3, 4))], 0);
}

}  // namespace
}  // namespace bellowin
