// The tablebase glue without table files: conversions, switches and the root filter's fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "board_checker.h"
#include "search/search.h"
#include "search/tablebase_glue.h"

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
    auto folder = std::filesystem::temp_directory_path() / ("tarno_tb_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    InitTablebaseAccess(folder.string().c_str());
    std::filesystem::remove_all(folder);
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
