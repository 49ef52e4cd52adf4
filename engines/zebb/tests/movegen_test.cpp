#include <algorithm>

#include "fixture.h"

namespace zebb::test {
namespace {

class MoveGenTest : public Kernel {};

TEST_F(MoveGenTest, InitialOrderIsKnightsThenPawnsSingleBeforeDouble) {
    ASSERT_TRUE(Load(InitialFen));
    const std::vector<std::string> expected = {
        "b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
        "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(RootMoves(), expected);
}

TEST_F(MoveGenTest, CapturesOnlyOnTheSeventhGivesQueenPromotionsOnly) {
    ASSERT_TRUE(Load("1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(RootMoves(true), (std::vector<std::string>{"c7c8q", "c7b8q"}));
    const auto all = RootMoves(false);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.size() == 5; }), 8);
}

TEST_F(MoveGenTest, KnightCheckAllowsKingMovesCapturesAndEnPassantOnly) {
    // Knight on f3 checks the king on e1; it also covers d2 beside the king.
    ASSERT_TRUE(Load("4k3/8/8/8/8/5n2/8/R3K1N1 w - - 0 1"));
    auto moves = RootMoves();
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"e1d1", "e1e2", "e1f1", "e1f2", "g1f3"}));
    EXPECT_EQ(KnightCheckSquare[1], 42);
    // The covered square is refused even though a board test would also refuse it.
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1d2"), 0);
    ASSERT_TRUE(Load("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"));
    moves = RootMoves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), "e4d3"), moves.end());
}

TEST_F(MoveGenTest, FrontierFilterKeepsOnlyChecks) {
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/RN2KB1R w K - 0 1"));
    GenMargin = 100; // the set-up lists the legal moves with no margin
    const auto quiet = RootMoves();
    EXPECT_EQ(std::find(quiet.begin(), quiet.end(), "e1g1"), quiet.end());
    // Quiet knight check.
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1"));
    GenMargin = 100; // the set-up lists the legal moves with no margin
    EXPECT_EQ(RootMoves(), (std::vector<std::string>{}));
    ASSERT_TRUE(Load("4k3/8/8/8/4N3/8/8/4K3 w - - 0 1"));
    GenMargin = 100; // the set-up lists the legal moves with no margin
    auto moves = RootMoves();
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"e4d6", "e4f6"}));
    // A bishop leaving the file uncovers the rook's check.
    ASSERT_TRUE(Load("4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1"));
    GenMargin = 100; // the set-up lists the legal moves with no margin
    moves = RootMoves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), "e4c2"), moves.end());
    // A quiet queen move without check is refused.
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"));
    GenMargin = 100; // the set-up lists the legal moves with no margin
    moves = RootMoves();
    EXPECT_EQ(std::find(moves.begin(), moves.end(), "a1b2"), moves.end());
    EXPECT_NE(std::find(moves.begin(), moves.end(), "a1a8"), moves.end());
}

TEST_F(MoveGenTest, SeeLosesForADefendedRookTakenByTheQueen) {
    // Rook d5 defended by pawns c6 and e6.
    ASSERT_TRUE(Load("n3k3/8/2p1p3/3r4/8/8/3Q4/4K3 w - - 0 1"));
    EXPECT_TRUE(SeeLoses(42, 45));
    ASSERT_TRUE(Load("4k3/8/2p1p3/3n4/4P3/8/8/3RK3 w - - 0 1"));
    EXPECT_FALSE(SeeLoses(54, 45));
}

TEST_F(MoveGenTest, MoveTexts) {
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/1p6/4K3 b - - 0 1"));
    const auto moves = RootMoves();
    EXPECT_NE(std::find(moves.begin(), moves.end(), "b2b1n"), moves.end());
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1"));
    const auto caps = RootMoves();
    EXPECT_NE(std::find(caps.begin(), caps.end(), "b2a1n"), caps.end());
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"));
    const auto std960 = RootMoves();
    EXPECT_NE(std::find(std960.begin(), std960.end(), "e1g1"), std960.end());
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/R4KR1 w KQ - 0 1"));
    EXPECT_TRUE(Chess960FromPosition);
    const auto fromPos = RootMoves();
    EXPECT_NE(std::find(fromPos.begin(), fromPos.end(), "O-O"), fromPos.end());
    EXPECT_NE(std::find(fromPos.begin(), fromPos.end(), "O-O-O"), fromPos.end());
    ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/R4KR1 w GA - 0 1"));
    const auto letters = RootMoves();
    EXPECT_NE(std::find(letters.begin(), letters.end(), "f1g1"), letters.end());
}

TEST_F(MoveGenTest, SortsKeepEqualScoresInOrder) {
    ASSERT_TRUE(Load(InitialFen));
    RootMoves();
    MoveRec* m = LevelMoves();
    const int n = MoveCount[1];
    for (int i = 0; i < n; ++i) m[i].score = 0;
    m[4].score = 5;
    m[9].score = 5;
    m[2].score = 7;
    int list[257];
    for (int i = 1; i <= n; ++i) list[i] = i;
    SortMoves(list, n);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list[2], 5);
    EXPECT_EQ(list[3], 10);
    EXPECT_EQ(list[4], 1);
    for (int i = 1; i <= n; ++i) list[i] = i;
    SortPositive(list);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list[2], 5);
    for (int i = 1; i <= n; ++i) list[i] = i;
    PickBest(list, 1);
    EXPECT_EQ(list[1], 3);
    MoveToFront(list, 1, 4);
    EXPECT_EQ(list[1], 4);
}

} // namespace
} // namespace zebb::test
