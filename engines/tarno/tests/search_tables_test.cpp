// Tables of the tree search: extensions, history, reductions, late-move pruning, child records.
#include <gtest/gtest.h>

#include "board/position_text.h"
#include "board_checker.h"
#include "search/pv_pool.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"

namespace tarno {
namespace {

class SearchTablesTest : public test::BoardFixture {
protected:
    void SetUp() override
    {
        test::BoardFixture::SetUp();
        searchSettings.tuningValues[0] = 6;
        searchSettings.tuningValues[1] = 3;
        BuildReductionTables();
        SetExtensionBases();
    }
};

TEST_F(SearchTablesTest, ReductionTables)
{
    EXPECT_EQ(ReductionTablePV[10][10], 5);
    EXPECT_EQ(ReductionTable[10][10], 9);
    EXPECT_EQ(ReductionTable[0][10], 0);
    EXPECT_EQ(ReductionTable[10][0], 0);
    EXPECT_EQ(ReductionTable[1][1], 0); // ln 1 = 0: v = 0.5 < 1

    Board& b = Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    PlyState st{};
    st.depth = 40;
    st.movesSearched = 10;
    st.nodeKind = kCutNode;
    BoardMove quiet = ParseMove(b, "g1f3");
    b.ply = 1;
    EXPECT_EQ(GetReduction(b, st, quiet), ReductionTable[10][10]);
    b.ply = 0; // the root uses the PV table
    EXPECT_EQ(GetReduction(b, st, quiet), ReductionTablePV[10][10]);
    st.depth = 11;
    EXPECT_EQ(GetReduction(b, st, quiet), 0);
    st.depth = 40;
    st.noReduction = true;
    EXPECT_EQ(GetReduction(b, st, quiet), 0);

    // A tuning value of index 2 changes no table; index 0 rebuilds the PV table.
    auto search = std::make_unique<PonderSearch>();
    search->SetOptimizeValue(2, 1);
    EXPECT_EQ(ReductionTablePV[10][10], 5);
    search->SetOptimizeValue(0, 3);
    EXPECT_EQ(ReductionTablePV[10][10], 9);
    search->SetOptimizeValue(1, 0); // a divisor of 0: no reductions
    EXPECT_EQ(ReductionTable[10][10], 0);
    searchSettings.tuningValues[0] = 6;
    searchSettings.tuningValues[1] = 3;
    BuildReductionTables();
}

TEST_F(SearchTablesTest, ExtensionTable)
{
    EXPECT_EQ(extensions.table[0][1], 4); // check at a PV node
    EXPECT_EQ(extensions.table[1][1], 2);
    EXPECT_EQ(extensions.table[1][4], 0); // single reply alone
    EXPECT_EQ(extensions.table[1][1 | 8], 4); // capped
    EXPECT_EQ(extensions.table[0][16], 2);
}

TEST_F(SearchTablesTest, HistoryAging)
{
    ClearHistoryTable();
    BoardMove m = MakeBoardMove(MakeSquare(6, 0), MakeSquare(5, 2), kWhiteKnight);
    HistoryTable[HistoryIndex(m)] = -1000;
    HistoryTable[5] = 511;
    AgeHistoryTable();
    EXPECT_EQ(HistoryValue(m), -3);
    EXPECT_EQ(HistoryTable[5].load(), 1);
    EXPECT_EQ(HistoryIndex(m), static_cast<int>((m >> 8) & 0x3fff));
}

TEST_F(SearchTablesTest, QuietNonCheckingMoves)
{
    Board& b = Set("4k3/8/8/8/8/8/1P4P1/R3KB1R w K - 0 1");
    EXPECT_TRUE(IsQuietNonCheckingMove(b, ParseMove(b, "g2g3")));
    EXPECT_FALSE(IsQuietNonCheckingMove(b, ParseMove(b, "a1a8")));  // a direct check along the rank
    EXPECT_FALSE(IsQuietNonCheckingMove(b, ParseMove(b, "f1b5")));  // the bishop checks e8
    Board& d = Set("4k3/8/8/8/8/4N3/8/4R1K1 w - - 0 1");
    EXPECT_FALSE(IsQuietNonCheckingMove(d, ParseMove(d, "e3g4"))); // uncovers the rook
    EXPECT_TRUE(IsQuietNonCheckingMove(d, ParseMove(d, "g1g2")));
    Board& p = Set("4k3/8/1P6/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsQuietNonCheckingMove(p, ParseMove(p, "b6b7"))); // to the seventh rank

    Board& q = Set("4k3/8/8/8/8/8/6P1/4K3 w - - 0 1");
    PlyState st{};
    st.latePruningAllowed = true;
    st.depth = 8;
    st.movesSearched = LateMoveCount[2];
    BoardMove g3 = ParseMove(q, "g2g3");
    EXPECT_TRUE(CanPruneLateMove(q, st, g3));
    st.movesSearched -= 1;
    EXPECT_FALSE(CanPruneLateMove(q, st, g3));
    st.movesSearched += 1;
    st.extensionFlags = 4; // single reply
    EXPECT_FALSE(CanPruneLateMove(q, st, g3));
    st.extensionFlags = 0;
    st.hashMove = g3;
    EXPECT_FALSE(CanPruneLateMove(q, st, g3));
    st.hashMove = 0;
    st.depth = 36;
    EXPECT_FALSE(CanPruneLateMove(q, st, g3));
}

TEST_F(SearchTablesTest, ChildRecords)
{
    PlyState parent{}, child{};
    parent.alpha = -30;
    parent.beta = 50;
    parent.childDepth = 12;
    parent.nodeKind = kPvNode;
    child.hashMove = 99;
    child.excludedMove = 7;
    PrepareChildFullWindow(child, parent);
    EXPECT_EQ(child.alpha, -50);
    EXPECT_EQ(child.beta, 30);
    EXPECT_EQ(child.entryAlpha, -50);
    EXPECT_EQ(child.depth, 12);
    EXPECT_EQ(child.nodeKind, kPvNode);
    EXPECT_EQ(child.hashMove, 0u);
    EXPECT_EQ(child.excludedMove, 0u);
    EXPECT_EQ(child.staticEval, -20000);
    EXPECT_TRUE(child.nullMoveAllowed && child.iidAllowed);
    PrepareChildZeroWindow(child, parent);
    EXPECT_EQ(child.alpha, 29);
    EXPECT_EQ(child.beta, 30);
    EXPECT_EQ(child.nodeKind, kCutNode);
    parent.nodeKind = kCutNode;
    PrepareChildZeroWindow(child, parent);
    EXPECT_EQ(child.nodeKind, kAllNode);
    PrepareChildFullWindow(child, parent);
    EXPECT_EQ(child.nodeKind, kAllNode);
    parent.nodeKind = kAllNode;
    PrepareChildFullWindow(child, parent);
    EXPECT_EQ(child.nodeKind, kCutNode);
}

} // namespace
} // namespace tarno
