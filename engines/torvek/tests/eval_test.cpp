// Static evaluation: terms on small fixtures, colour symmetry, the caches.
#include <random>

#include "app/settings.h"
#include "eval/evaluate.h"
#include "eval/piece_values.h"
#include "search/statistics.h"
#include "tests/board_fixture.h"

namespace torvek {
namespace {

class EvalTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Settings = EngineSettings{};
        ApplyPieceValues();
        AllocateEvalCache();
        AllocatePawnCache();
        LargestPositionalDifference = 0;
        Stats = SearchStatistics{};
    }
    void TearDown() override
    {
        Settings = EngineSettings{};
        ApplyPieceValues();
        BoardTest::TearDown();
    }
    int PawnScore(const char* fen)
    {
        EXPECT_TRUE(p.SetFen(fen)) << fen;
        PawnCacheEntry entry{};
        EvaluatePawns(p, entry);
        return entry.score;
    }
};

// The colour mirror: board flipped vertically, colours, side to move,
// castling rights and en-passant square exchanged.
void Mirror(const Position& from, Position& to)
{
    for (int s = 0; s < 64; ++s) {
        const int code = from.board[s];
        to.board[FlipSquare[s]] = code == Empty ? Empty : (IsWhitePiece(code) ? code + 1 : code - 1);
    }
    to.side = from.side ^ 1;
    to.castling = ((from.castling & 0x30) << 2) | ((from.castling & 0xc0) >> 2);
    to.enPassant = from.enPassant == NoSquare ? NoSquare : FlipSquare[from.enPassant];
    to.fifty = from.fifty;
    for (int c = 0; c < 2; ++c) {
        const int k = from.initialKing[c];
        to.initialKing[c ^ 1] = k < 0 ? -1 : FlipSquare[k];
        to.castled[c ^ 1] = from.castled[c];
        for (int r = 0; r < 2; ++r) {
            const int rook = from.castleRook[2 * c + r];
            to.castleRook[2 * (c ^ 1) + r] = rook < 0 ? -1 : FlipSquare[rook];
        }
    }
    to.undoCount = 0;
    to.RebuildFromBoard();
    to.key = to.ComputeKey();
    to.pawnKey = to.ComputePawnKey();
}

TEST_F(EvalTest, StartPositionIsLevel)
{
    EXPECT_EQ(Evaluate(p, -32767, 32767), 0);
    p.side = BlackSide;
    p.key = p.ComputeKey();
    EXPECT_EQ(Evaluate(p, -32767, 32767), 0);
}

TEST_F(EvalTest, Terms)
{
    struct Case {
        const char* name;
        const char* fen;
        int (*term)(const Position&);
        int expected;
    } cases[] = {
        {"bishop a7 shut in by a defended pawn", "4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", TrappedBishopTerms, -180},
        {"bishop a7 beside an undefended pawn", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", TrappedBishopTerms, 0},
        {"black bishop h2", "4k3/8/8/8/8/6P1/5P1b/4K3 w - - 0 1", TrappedBishopTerms, 180},
        {"bishop pair, 16 pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", BishopTerms, 7},
        {"bishop pair, 4 pawns", "4k3/pp6/8/8/8/8/PP6/2B1KB2 w - - 0 1", BishopTerms, 55},
        {"dark bishop, pawns on dark squares", "4k3/8/8/8/8/8/PP6/2B1K3 w - - 0 1", BishopTerms, -4},
        {"black light bishop", "2b1k3/1p6/8/8/8/8/8/4K3 w - - 0 1", BishopTerms, 4},
        {"rook on the seventh", "4k3/1R6/8/8/8/8/8/4K3 w - - 0 1", SeventhRankTerms, 25},
        {"two rooks on the seventh", "4k3/1RR5/8/8/8/8/8/4K3 w - - 0 1", SeventhRankTerms, 100},
        {"rook and queen", "4k3/1RQ5/8/8/8/8/8/4K3 w - - 0 1", SeventhRankTerms, 100},
        {"king off the last ranks", "8/1R6/4k3/8/8/8/8/4K3 w - - 0 1", SeventhRankTerms, 0},
        {"black rook on the second", "4k3/8/8/8/8/8/1r6/6K1 w - - 0 1", SeventhRankTerms, -25},
        {"queen against rook and knight", "4k3/8/8/8/8/8/8/Q3K1rn w - - 0 1", MaterialImbalance, 30},
        {"two minors for pawns", "4k3/pppp4/8/8/8/8/8/2NBK3 w - - 0 1", MaterialImbalance, 120},
        {"one minor: too little material", "4k3/pp6/8/8/8/8/8/2N1K3 w - - 0 1", MaterialImbalance, 0},
        {"queen against two rooks", "r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1", MaterialImbalance, 60},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen)) << c.name;
        EXPECT_EQ(c.term(p), c.expected) << c.name;
    }
}

TEST_F(EvalTest, PawnStructure)
{
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    } cases[] = {
        // d4: 15, isolated on a half-open file -8 - 8; e6: -11, +8 + 8 for black's isolated pawn.
        {"isolated on a half-open file", "4k3/8/4p3/8/3P4/8/8/4K3 w - - 0 1", (15 - 8 - 8) + (-11 + 8 + 8)},
        // c3: 8, backward on a half-open file -5 - 4; d4: 15; b5: -6 + 16; e5: -15 + 16.
        {"backward on a half-open file", "4k3/8/8/1p2p3/3P4/2P5/8/4K3 w - - 0 1", (8 - 5 - 4) + 15 + 10 + 1},
        // d4 and d3 each -2 doubled besides their isolated -16; e6 as above.
        {"doubled", "4k3/8/4p3/8/3P4/3P4/8/4K3 w - - 0 1", (15 - 16 - 2) + (11 - 16 - 2) + 5},
        // A passed, not isolated pawn: twice its table value and 15 more.
        {"passed pawns", "4k3/8/8/3PP3/8/8/8/4K3 w - - 0 1", 2 * (17 + 2 * 17 + 15)},
    };
    for (const Case& c : cases) {
        const int score = PawnScore(c.fen);
        EXPECT_EQ(score, c.expected) << c.name;
        auto mirror = std::make_unique<Position>();
        Mirror(p, *mirror);
        PawnCacheEntry entry{};
        EvaluatePawns(*mirror, entry);
        EXPECT_EQ(entry.score, -score) << c.name << " mirrored";
    }
}

TEST_F(EvalTest, ColourMirrorsScoreAlike)
{
    std::mt19937 random(7);
    auto mirror = std::make_unique<Position>();
    int compared = 0;
    for (int game = 0; game < 10; ++game) {
        p.NewGameBoard();
        for (int ply = 0; ply < 60; ++ply) {
            Move list[MoveListSize];
            p.GenerateMovesForPosition(list);
            Move legal[MoveListSize];
            int count = 0;
            for (int i = 0; i < p.moveCount; ++i) {
                p.MakeMove(list[i]);
                if (!p.OpponentInCheck()) legal[count++] = list[i];
                p.UnmakeMove();
            }
            if (count == 0) break;
            p.MakeMove(legal[random() % count]);
            Mirror(p, *mirror);
            const int a = Evaluate(p, -32767, 32767);
            const int b = Evaluate(*mirror, -32767, 32767);
            ASSERT_EQ(a, b) << "game " << game << " ply " << ply;
            ++compared;
        }
    }
    EXPECT_GT(compared, 300);
}

TEST_F(EvalTest, CachesHoldWhatWasComputed)
{
    const int first = Evaluate(p, -32767, 32767);
    EXPECT_EQ(Stats.evalHits, 0u);
    EXPECT_EQ(Stats.evalStores, 1u);
    EXPECT_EQ(Evaluate(p, -32767, 32767), first);
    EXPECT_EQ(Stats.evalHits, 1u);
    EXPECT_EQ(Stats.pawnStores, 1u);

    // Another position with the same pawns reuses the pawn entry.
    p.MakeMove(p.ParseMove("g1f3"));
    Evaluate(p, -32767, 32767);
    EXPECT_EQ(Stats.pawnStores, 1u);
    EXPECT_EQ(Stats.pawnHits, 1u);

    const PawnCacheEntry& e = PawnCache.Slot(p.pawnKey);
    EXPECT_EQ(e.key, p.pawnKey);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(e.whiteCount[i], 1);
        EXPECT_EQ(e.blackCount[i], 1);
        EXPECT_EQ(e.whiteRearmost[i], 6);
        EXPECT_EQ(e.blackRearmost[i], 1);
    }
    EXPECT_EQ(e.whiteCount[0] + e.whiteCount[9] + e.blackCount[0] + e.blackCount[9], 0);
    EXPECT_EQ(e.whiteRearmost[0], 1);
    EXPECT_EQ(e.blackRearmost[9], 6);
    EXPECT_EQ(e.whiteAttacks, RowMask[5]);
    EXPECT_EQ(e.blackAttacks, RowMask[2]);
}

TEST_F(EvalTest, LazyRuleAndPieceValues)
{
    // White is a queen up; black to move sees about -900.
    ASSERT_TRUE(p.SetFen("3qk3/8/8/8/8/8/8/2QQK3 b - - 0 1"));
    Settings.LazyEval = true;
    LargestPositionalDifference = 0;
    const int lazy = Evaluate(p, -100, 100);
    EXPECT_LT(lazy, -100);
    EXPECT_EQ(Stats.lazyEvaluations, 1u);
    EXPECT_EQ(Stats.fullEvaluations, 0u);
    EXPECT_EQ(Stats.evalStores, 0u) << "a lazy score is not cached";
    Settings.LazyEval = false;
    const int full = Evaluate(p, -100, 100);
    EXPECT_EQ(Stats.fullEvaluations, 1u);
    EXPECT_GT(LargestPositionalDifference, 0);

    Settings.QueenValue = 950;
    ApplyPieceValues();
    ASSERT_TRUE(p.SetFen("3qk3/8/8/8/8/8/8/2QQK3 b - - 0 1"));
    EvalCache.Clear();
    EXPECT_EQ(Evaluate(p, -32767, 32767), full - 50);
}

} // namespace
} // namespace torvek

namespace torvek {
namespace {

TEST_F(EvalTest, KingSafetyAndMobility)
{
    ASSERT_TRUE(p.SetFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"));
    PawnCacheEntry entry{};
    EvaluatePawns(p, entry);
    EXPECT_EQ(KingSafety(p, entry, false, true), 0);
    p.MakeMove(p.ParseMove("e1g1"));
    EXPECT_EQ(KingSafety(p, entry, false, true), 24) << "castled short, pawns in front";
    p.MakeMove(p.ParseMove("e8c8"));
    EXPECT_EQ(KingSafety(p, entry, true, false), 20) << "castled long, endgame: status only";
    p.UnmakeMove();
    p.MakeMove(p.ParseMove("e8d8"));
    EXPECT_EQ(KingSafety(p, entry, true, false), -7) << "off its square with a pawn on its file";
    // Shelter missing on the king's file: -12 in place of the pawn's 0.
    ASSERT_TRUE(p.SetFen("4k3/pppp1ppp/8/8/8/8/PPP2PPP/4K3 w - - 0 1"));
    EvaluatePawns(p, entry);
    EXPECT_EQ(KingSafety(p, entry, false, true), -12 - 12 + 0);
    // A bishop counts squares not held by its own men nor hit by enemy pawns.
    ASSERT_TRUE(p.SetFen("4k3/8/8/2p5/8/8/8/B3K3 w - - 0 1"));
    EXPECT_EQ(BishopMobility(p, test::Sq("a1")), 3 * 6); // b2 .. h8 but d4, which c5 hits
}

} // namespace
} // namespace torvek
