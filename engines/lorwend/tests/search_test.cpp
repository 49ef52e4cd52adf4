// Search below the root: draws, mates, the transposition table, the null
// move and quiescence.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <cstring>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "egtb/tablebase_glue.h"
#include "search/search.h"
#include "search/search_state.h"
#include "test_util.h"

namespace lorwend {
namespace {

using test::FromFen;

// A small table and cleared search state for each test.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        table_.assign(1u << 14, HashEntry{});
        HashTable.entries = table_.data();
        HashTable.hashBytes = static_cast<std::uint32_t>(table_.size() * sizeof(HashEntry));
        HashTable.hashMask = static_cast<std::uint32_t>(table_.size() - 1);
        std::memset(KillerMoves, 0, sizeof KillerMoves);
        std::memset(HashMoves, 0, sizeof HashMoves);
        std::memset(PvText, 0, sizeof PvText);
        Stats = SearchStats{};
        Stats.softDeadline = INT_MAX;
        Stats.hardDeadline = INT_MAX;
        stopFlag = 0;
        ponderState = NotPondering;
        MaxTablebaseMen = 0;
    }
    void TearDown() override { HashTable = TranspositionTable{}; }

    void SetIteration(unsigned depth) {
        Stats.iterationDepth = depth;
        Stats.extensionCap = 8 * depth;
    }

    const HashEntry* EntryOf(const PositionRecord& p) const {
        const HashEntry& e = HashTable.entries[static_cast<std::uint32_t>(p.key) & HashTable.hashMask];
        if (e.keyLow != static_cast<std::uint32_t>(p.key) || e.keyHigh != static_cast<std::uint32_t>(p.key >> 32))
            return nullptr;
        return &e;
    }

    std::vector<HashEntry> table_;
};

// A quiet move word without the check bit, for the move that led to a node.
constexpr MoveWord QuietMove = 12 | 20 << 8 | WhiteKnight << 16;

TEST_F(SearchTest, MateInOneScores32499AtTheRoot) {
    PositionRecord& p = FromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    SetIteration(2);
    MoveWord list[MoveListSize];
    const int count = GenerateLegalMoves(p, list);
    int best = -Infinity;
    MoveWord bestMove = 0;
    for (int i = 0; i < count; ++i) {
        const SavedState saved = SaveState(p);
        MakeMove(p, list[i], 1);
        const int score = -SearchNode(p, -Infinity, Infinity, 1, 2, list[i], 0);
        UnmakeMove(p, list[i], saved);
        if (score > best) best = score, bestMove = list[i];
    }
    EXPECT_EQ(best, 32499);
    char text[7];
    MoveToText(bestMove, text);
    EXPECT_STREQ(text, "d1d8  ");
}

TEST_F(SearchTest, StoreRules) {
    struct Case {
        int depth;
        std::uint16_t bound;
        int score;
        bool stored;
        int storedScore, storedDepth;
        std::uint16_t storedBound;
    } cases[] = {
        {3, ExactBound, 50, true, 50, 3, ExactBound},
        {3, ExactBound, 32497, true, 32000, 128, LowerBound},
        {3, LowerBound, 32497, true, 32000, 128, LowerBound},
        {3, UpperBound, 32497, false, 0, 0, 0},
        {3, ExactBound, -32497, true, -32000, 128, UpperBound},
        {3, UpperBound, -32497, true, -32000, 128, UpperBound},
        {3, LowerBound, -32497, false, 0, 0, 0},
    };
    const std::uint64_t key = 0x123456789abcdef0ull;
    for (const Case& c : cases) {
        table_.assign(table_.size(), HashEntry{});
        StoreHashEntry(key, c.depth, c.bound, c.score, 77);
        const HashEntry& e = HashTable.entries[static_cast<std::uint32_t>(key) & HashTable.hashMask];
        EXPECT_EQ(e.keyLow != 0, c.stored) << c.score;
        if (!c.stored) continue;
        EXPECT_EQ(e.keyHigh, 0x12345678u);
        EXPECT_EQ(e.score, c.storedScore);
        EXPECT_EQ(e.depthBound & 0xfff, c.storedDepth);
        EXPECT_EQ(e.depthBound & 0x3000, c.storedBound);
        EXPECT_EQ(e.move, 77u);
    }
    // A bound replaces a deeper entry only when at least as deep; an exact result always.
    table_.assign(table_.size(), HashEntry{});
    StoreHashEntry(key, 5, LowerBound, 10, 1);
    StoreHashEntry(key + (1ull << 32), 4, UpperBound, 20, 2);
    EXPECT_EQ(HashTable.entries[static_cast<std::uint32_t>(key) & HashTable.hashMask].move, 1u);
    StoreHashEntry(key + (1ull << 32), 5, UpperBound, 20, 2);
    EXPECT_EQ(HashTable.entries[static_cast<std::uint32_t>(key) & HashTable.hashMask].move, 2u);
    StoreHashEntry(key, 1, ExactBound, 30, 3);
    EXPECT_EQ(HashTable.entries[static_cast<std::uint32_t>(key) & HashTable.hashMask].move, 3u);
}

TEST_F(SearchTest, StoredMateComesBackAs32000) {
    PositionRecord& p = FromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    SetIteration(4);
    const int score = SearchNode(p, -Infinity, Infinity, 2, 4, QuietMove, 0);
    EXPECT_EQ(score, 32500 - 3);  // mate given at ply 2 lands at ply 3
    const HashEntry* e = EntryOf(p);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 32000);
    EXPECT_EQ(e->depthBound, LowerBound | 128);
    // The entry answers any later search whose window it decides.
    Stats.nodes = 0;
    EXPECT_EQ(SearchNode(p, -100, 100, 2, 12, QuietMove, 0), 32000);
    EXPECT_EQ(Stats.nodes, 1u);
}

TEST_F(SearchTest, DrawsByRuleAndRepetition) {
    SetIteration(3);
    const char* const queenUp = "7k/8/8/8/8/8/8/KQ6 w - - 0 1";
    static PositionRecord p;
    p = FromFen(queenUp);
    EXPECT_GT(SearchNode(p, -Infinity, Infinity, 1, 3, QuietMove, 0), 500);

    p = FromFen(queenUp);
    ASSERT_TRUE(test::PlayMoves(p, "b1b2 h8g8 b2b1 g8h8"));
    EXPECT_EQ(SearchNode(p, -Infinity, Infinity, 1, 3, QuietMove, 0), 0);
    // Outside the half-move window the same keys do not count.
    p.halfMoveClock = 3;
    EXPECT_GT(SearchNode(p, -Infinity, Infinity, 1, 3, QuietMove, 0), 500);

    p = FromFen("7k/8/8/8/8/8/8/KQ6 w - - 100 1");
    EXPECT_EQ(SearchNode(p, -Infinity, Infinity, 1, 3, QuietMove, 0), 0);

    p = FromFen("7k/8/8/8/8/8/8/K7 w - - 0 1");
    MaxTablebaseMen = 6;
    Stats.nodes = 0;
    EXPECT_EQ(SearchNode(p, -Infinity, Infinity, 1, 3, QuietMove, 0), 0);
    EXPECT_EQ(Stats.nodes, 1u);
    EXPECT_EQ(Stats.tbHits, 0u);
}

// The null move returns its cut-off without storing; the move loop's cut-off
// stores a lower bound for the node.
TEST_F(SearchTest, NullMoveOnlyWhereAllowed) {
    struct Case {
        const char* fen;
        MoveWord move;
        bool nullMove;
    } cases[] = {
        {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", QuietMove, true},
        {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", 0, false},  // right after a null move
        {"7k/8/8/4RR2/3Q4/2NBN1N1/8/K6r w - - 0 1", QuietMove | MoveGivesCheck, false},  // in check
        {"k7/8/8/8/8/p1p5/P1P5/K7 w - - 0 1", QuietMove, false},  // fewer than 11 moves
    };
    SetIteration(2);
    for (const Case& c : cases) {
        table_.assign(table_.size(), HashEntry{});
        PositionRecord& p = FromFen(c.fen);
        MoveWord list[MoveListSize];
        const int count = GenerateLegalMoves(p, list);
        if (c.move & MoveGivesCheck) {
            ASSERT_GE(count, 11) << c.fen;
        }
        const int score = SearchNode(p, -1000, -999, 1, (c.move & MoveGivesCheck) ? 1 : 2, c.move, 0);
        EXPECT_GE(score, -999) << c.fen;
        const HashEntry* e = EntryOf(p);
        EXPECT_EQ(e == nullptr, c.nullMove) << c.fen;
        if (e) {
            EXPECT_EQ(e->depthBound & 0x3000, LowerBound);
        }
    }
}

// White's only move b7+ is answered by Black's only move Kb8: the two forced
// nodes earn 160 hundredths, one extra ply below them, unless the cap forbids it.
TEST_F(SearchTest, ForcedRepliesEarnAnExtraPly) {
    const char* const fen = "k7/8/KP6/P6r/8/7p/8/8 w - - 0 1";
    MoveWord list[MoveListSize];
    ASSERT_EQ(GenerateLegalMoves(FromFen(fen), list), 1);
    auto search = [&](unsigned cap) {
        table_.assign(table_.size(), HashEntry{});
        std::memset(KillerMoves, 0, sizeof KillerMoves);
        std::memset(HashMoves, 0, sizeof HashMoves);
        Stats.nodes = 0;
        Stats.selDepth = 0;
        Stats.iterationDepth = 3;
        Stats.extensionCap = cap;
        SearchNode(FromFen(fen), -Infinity, Infinity, 1, 3, QuietMove, 0);
        return std::pair(Stats.nodes, Stats.selDepth);
    };
    const auto [cappedNodes, cappedDepth] = search(0);
    const auto [nodes, depth] = search(24);
    EXPECT_GT(nodes, cappedNodes);
    EXPECT_GT(depth, cappedDepth);
}

TEST_F(SearchTest, QuiescenceQuietChecks) {
    // Rd8 mates: 32499 - ply.
    EXPECT_EQ(Quiesce(FromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), -100, Infinity, 3, 0), 32496);
    EXPECT_EQ(Quiesce(FromFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), -100, Infinity, 3, 1), 32496);
    // Rd8+ does not mate: the score stays at alpha, above the stand-pat score.
    EXPECT_EQ(Quiesce(FromFen("6k1/8/8/8/8/8/8/3R2K1 w - - 0 1"), 2000, Infinity, 3, 0), 2000);
    // From the third quiescence ply on only captures are tried: the stand-pat score.
    const int standPat = Quiesce(FromFen("6k1/8/8/8/8/8/8/3R2K1 w - - 0 1"), 2000, Infinity, 3, 2);
    EXPECT_LT(standPat, 2000);
    EXPECT_GT(standPat, 400);
    // In check without a move: mated at this ply.
    EXPECT_EQ(Quiesce(FromFen("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1"), -Infinity, Infinity, 5, 0), 5 - 32500);
}

TEST_F(SearchTest, MoveOrderBucketsAndCaptureSort) {
    // Generation order a, b, c... within buckets reversed; the hash move first.
    const MoveWord quiet1 = 1 | 2 << 8 | WhiteKnight << 16;
    const MoveWord quiet2 = 3 | 4 << 8 | WhiteKnight << 16;
    const MoveWord check = 5 | 6 << 8 | WhiteRook << 16 | MoveGivesCheck;
    const MoveWord pawnTakesQueen = 7 | 8 << 8 | WhitePawn << 16 | BlackQueen << 20;
    const MoveWord queenTakesPawn = 9 | 10 << 8 | WhiteQueen << 16 | BlackPawn << 20;
    const MoveWord knightTakesQueen = 11 | 12 << 8 | WhiteKnight << 16 | BlackQueen << 20;
    const MoveWord promotion = 13 | 14 << 8 | WhitePawn << 16 | WhiteQueen << 24;
    const MoveWord moves[] = {quiet1, queenTakesPawn, check, pawnTakesQueen, quiet2, promotion, knightTakesQueen};
    MoveWord ordered[7];
    OrderMoves(moves, 7, ordered, quiet2, quiet1, 0);
    const MoveWord expected[] = {quiet2, promotion, pawnTakesQueen, knightTakesQueen, queenTakesPawn, quiet1, check};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ordered[i], expected[i]) << i;
    OrderMoves(moves, 7, ordered, 0, 0, 0);
    const MoveWord plain[] = {promotion, pawnTakesQueen, knightTakesQueen, queenTakesPawn, check, quiet2, quiet1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ordered[i], plain[i]) << i;
}

} // namespace
} // namespace lorwend
