// The tablebase glue without table files: conversions, switches and the root filter's fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "board_checker.h"
#include "search/search.h"
#include "search/tablebase_glue.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

class TablebaseGlueTest : public test::BoardFixture {
protected:
    void TearDown() override
    {
        tablebaseState = TablebaseState{};
        searchMoves.restricted = false;
        searchMoves.moves.count = 0;
        test::BoardFixture::TearDown();
    }
};

TEST_F(TablebaseGlueTest, ScoreAndSquareConversions)
{
    EXPECT_EQ(TablebaseScoreToSearchScore(0, 3), 0);
    EXPECT_EQ(TablebaseScoreToSearchScore(32700, 3), 2 * 32700 - 45536);
    EXPECT_EQ(TablebaseScoreToSearchScore(-32700, 3), -2 * 32700 + 3 + 45532);
    EXPECT_EQ(TablebaseScoreToSearchScore(32766, 0), 20000 - 1); // the quickest win stays below a mate at ply 0
    EXPECT_EQ(EpSquareToTablebaseSquare(MakeSquare(4, 2)), 20);   // e3
    EXPECT_EQ(EpSquareToTablebaseSquare(MakeSquare(3, 5)), 43);   // d6
}

TEST_F(TablebaseGlueTest, NothingIsProbedWithoutTables)
{
    enginetest::ScratchDir empty;
    InitTablebaseAccess(empty.path().string().c_str());
    EXPECT_EQ(tablebaseState.maxPieces, 0);
    Board& b = Set("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    int score = 0;
    EXPECT_FALSE(ProbeBoardTablebase(b, score));
    // The root filter keeps every move when nothing can be probed.
    EXPECT_TRUE(PrepareRootMoves(b, true));
    EXPECT_GT(b.Current().legalCount, 10);
    // A cache of 0 MB is refused and probing stays off.
    tablebaseState.maxPieces = 4;
    AllocTablebaseCache(0);
    EXPECT_EQ(tablebaseState.maxPieces, 0);
}

TEST_F(TablebaseGlueTest, CastlingRightsMeanNoProbe)
{
    tablebaseState.maxPieces = 6;
    Board& b = Set("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    int score = 0;
    EXPECT_FALSE(ProbeBoardTablebase(b, score));
}

TEST_F(TablebaseGlueTest, SearchMovesRestrictTheRoot)
{
    auto search = std::make_unique<PonderSearch>();
    search->NewGame();
    search->ClearSearchMoves(true);
    search->AddSearchMove("e2e4");
    search->AddSearchMove("g1f3");
    EXPECT_TRUE(PrepareRootMoves(search->board, false));
    EXPECT_EQ(search->board.Current().legalCount, 2);
    // A restriction that leaves nothing is ignored.
    search->ClearSearchMoves(true);
    search->AddSearchMove("e7e5");
    PrepareRootMoves(search->board, false);
    EXPECT_EQ(search->board.Current().legalCount, 20);
}

} // namespace
} // namespace tarno

#include "board/placement.h"
#include "eval/king_pawn_king.h"

namespace tarno {
namespace {

// Probes against the tablebase library's generated tables.
class GeneratedTablesTest : public test::BoardFixture {
protected:
    void SetUp() override
    {
        test::BoardFixture::SetUp();
        folder_ = std::string(TARNO_TABLEBASE_TABLES) + "/plain";
        if (!std::filesystem::exists(folder_ + "/kpk.nbw"))
            GTEST_SKIP() << "no generated tables under " << TARNO_TABLEBASE_TABLES
                         << " (build the target tablebase_test_tables)";
        tablebaseState = TablebaseState{};
        tablebaseState.cacheMegabytes = 4;
        testing::internal::CaptureStdout();
        InitTablebaseAccess(folder_.c_str());
        cacheLine_ = testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        tablebaseState = TablebaseState{};
        test::BoardFixture::TearDown();
    }
    std::string folder_;
    std::string cacheLine_;
};

TEST_F(GeneratedTablesTest, RegistrationAndCache)
{
    EXPECT_EQ(tablebaseState.maxPieces, 4);
    EXPECT_EQ(cacheLine_, "Using 4.000 MB cache for TBs\n");
    testing::internal::CaptureStdout();
    InitTablebaseAccess((std::string(TARNO_TABLEBASE_TABLES) + "/compressed").c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(tablebaseState.maxPieces, 4);
    int score = 0;
    EXPECT_TRUE(ProbeBoardTablebase(Set("8/8/8/8/8/2k5/8/KQ6 w - - 0 1"), score));
    EXPECT_GT(score, 19488);
    EXPECT_TRUE(ProbeBoardTablebase(Set("8/8/8/8/8/2k5/8/K6N w - - 0 1"), score)); // a drawn KNK
    EXPECT_EQ(score, 0);
}

TEST_F(GeneratedTablesTest, RootFilter)
{
    Board& won = Set("8/8/8/8/8/2k5/8/KQ6 w - - 0 1");
    EXPECT_TRUE(PrepareRootMoves(won, true));
    EXPECT_EQ(won.Current().legalCount, 1);
    Board& rook = Set("8/8/8/3k4/8/8/8/K6R w - - 0 1");
    EXPECT_TRUE(PrepareRootMoves(rook, true));
    EXPECT_EQ(rook.Current().legalCount, 1);
    // A drawn KRKB: only drawing moves stay, and the search runs without probes.
    Board& drawn = Set("8/8/8/8/8/8/1kb5/R3K3 w - - 0 1");
    int root = 1;
    ASSERT_TRUE(ProbeBoardTablebase(drawn, root));
    ASSERT_EQ(root, 0);
    EXPECT_FALSE(PrepareRootMoves(drawn, true));
    const PlyState& st = drawn.Current();
    ASSERT_GT(st.legalCount, 0);
    for (int i = 0; i < st.legalCount; ++i)
        EXPECT_GE(st.moveScores[i], -1);
}

TEST_F(GeneratedTablesTest, KingAndPawnRulesAgreeWithTheTable)
{
    Board& b = *board;
    int differences = 0, positions = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 64; ++k) {
                for (int d = 0; d < 64; ++d) {
                    for (int p = 8; p < 56; ++p) {
                        if (k == d || k == p || d == p)
                            continue;
                        if (std::abs(k % 8 - d % 8) <= 1 && std::abs(k / 8 - d / 8) <= 1)
                            continue;
                        bool black = colour == 1;
                        // Black's pawn: the same squares turned over.
                        auto sq = [black](int s) { return black ? (7 - s / 8) * 8 + s % 8 : s; };
                        int attackerCode = black ? kBlackKing : kWhiteKing;
                        int defenderCode = black ? kWhiteKing : kBlackKing;
                        int pawnCode = black ? kBlackPawn : kWhitePawn;
                        // The side not to move may not be in check from the pawn.
                        bool pawnSideToMove = (side == 0) != black;
                        int pr = p / 8, pf = p % 8;
                        bool checks = d / 8 == pr + 1 && std::abs(d % 8 - pf) == 1;
                        if (checks && pawnSideToMove)
                            continue;
                        GenPosition gp;
                        gp.squares[sq(k)] = attackerCode;
                        gp.squares[sq(d)] = defenderCode;
                        gp.squares[sq(p)] = pawnCode;
                        gp.whiteToMove = side == 0 ? 1 : 0;
                        PlacePosition(b, gp);
                        int score = 0;
                        if (!ProbeBoardTablebase(b, score))
                            continue;
                        ++positions;
                        int mover = b.whiteToMove ? 1 : -1;
                        bool pawnSideWins = (black ? -1 : 1) * mover * score > 0;
                        // The rules count four stalemates (and their mirrors) as wins.
                        bool stalemate = !pawnSideToMove && ((d == 56 && p == 50 && (k == 40 || k == 41)) ||
                                                             (d == 63 && p == 53 && (k == 47 || k == 46)));
                        int a = MakeSquare(sq(k) % 8, sq(k) / 8), df = MakeSquare(sq(d) % 8, sq(d) / 8);
                        int ps = MakeSquare(sq(p) % 8, sq(p) / 8);
                        bool rules = KingPawnKingBonus(b.whiteToMove != 0, black, a, df, ps) != 0;
                        if (rules != (pawnSideWins || stalemate) && ++differences <= 5)
                            ADD_FAILURE() << "colour " << colour << " side " << side << " K " << k << " D " << d
                                          << " P " << p << ": rules " << rules << " table " << pawnSideWins;
                    }
                }
            }
        }
    }
    EXPECT_GT(positions, 600000);
    EXPECT_EQ(differences, 0);
}

} // namespace
} // namespace tarno
