// The transposition table: sizes, score conversion, replacement, probes.
#include <gtest/gtest.h>

#include <memory>

#include "board/position_text.h"
#include "eval/piece_tables.h"
#include "search/hash_table.h"
#include "search/search.h"

namespace tarno {
namespace {

class HashTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        search_ = std::make_unique<PonderSearch>();
        InitEvaluationTables(search_->board);
        hashTable.Resize(1);
        hashTable.Clear();
        search_->NewGame();
    }
    void TearDown() override { ResetSharedPositionState(); }

    PlyState& Node(int depth, int alpha, int beta, int kind)
    {
        PlyState& st = search_->board.Current();
        st.depth = depth;
        st.alpha = st.entryAlpha = alpha;
        st.beta = beta;
        st.nodeKind = kind;
        st.excludedMove = 0;
        st.hashMove = 0;
        st.mateThreat = false;
        search_->board.CompleteKey();
        return st;
    }
    void Store(int depth, int score, BoardMove move, bool threat = false)
    {
        PlyState& st = Node(depth, -100, 100, kAllNode);
        st.bestScore = score;
        st.bestMove = move;
        st.mateThreat = threat;
        StoreHashEntry(*search_);
    }
    std::int64_t Bucket() { return hashTable.BucketOf(search_->board.Current().fullKeyHigh); }

    std::unique_ptr<PonderSearch> search_;
};

TEST_F(HashTableTest, SizesAndClearing)
{
    EXPECT_EQ(hashTable.SlotCount(), 65536);
    Store(8, 10, 0);
    hashTable.Resize(1);
    EXPECT_NE(hashTable.Slot(Bucket()).data.load(), 0u); // the same size keeps the entries
    hashTable.Resize(2);
    EXPECT_EQ(hashTable.SlotCount(), 131072);
    EXPECT_EQ(hashTable.Slot(Bucket()).data.load(), 0u);
    hashTable.ResizeSlots(7);
    EXPECT_EQ(hashTable.SlotCount(), 6);
    // A key with its top bit set still picks a bucket inside the table.
    EXPECT_LT(hashTable.BucketOf(0xfffffffeu), 6);
    hashTable.Resize(1);
    EXPECT_EQ(search_->GetHashSize(), 1);
}

TEST_F(HashTableTest, MateScoresCountFromTheNode)
{
    EXPECT_EQ(ScoreToHash(19995, 3), 19998);
    EXPECT_EQ(ScoreFromHash(19998, 5), 19993);
    EXPECT_EQ(ScoreToHash(-19995, 3), -19998);
    EXPECT_EQ(ScoreFromHash(-19998, 5), -19993);
    EXPECT_EQ(ScoreToHash(500, 9), 500);
    search_->board.ply = 3;
    Store(8, 19995, 0);
    EXPECT_EQ(HashScore(hashTable.Slot(Bucket()).data.load()), 19998);
    search_->board.ply = 0;
}

TEST_F(HashTableTest, Replacement)
{
    hashTable.NextGeneration();
    Store(40, 10, 0);
    std::int64_t b = Bucket();
    Store(8, 20, 0); // shallower, current generation: the deeper first slot stays
    EXPECT_EQ(HashDepth(hashTable.Slot(b).data.load()), 40);
    EXPECT_EQ(HashDepth(hashTable.Slot(b + 1).data.load()), 8);
    hashTable.NextGeneration(); // the first slot is now old
    Store(4, 30, 0);
    EXPECT_EQ(HashDepth(hashTable.Slot(b).data.load()), 4);
    EXPECT_EQ(HashDepth(hashTable.Slot(b + 1).data.load()), 40); // moved to the second place
    const PlyState& st = search_->board.Current();
    StorePvEntry(st.fullKeyHigh, st.fullKeyLow, 0, 0, 77, -100, 100, 2);
    EXPECT_EQ(HashScore(hashTable.Slot(b).data.load()), 77);
    EXPECT_EQ(HashDepth(hashTable.Slot(b + 1).data.load()), 40);
    EXPECT_GT(hashTable.NewEntries(), 0);
}

TEST_F(HashTableTest, ProbeCutsAndPvNodes)
{
    BoardMove e4 = ParseMove(search_->board, "e2e4");
    Store(16, 150, e4, true); // a lower bound (150 >= beta 100)
    PlyState& st = Node(12, -100, 100, kCutNode);
    EXPECT_TRUE(ProbeHashTable(*search_));
    EXPECT_EQ(st.value, 150);
    EXPECT_EQ(st.hashMove, e4);
    BoardMove pv[4];
    EXPECT_EQ(search_->pv.Read(0, pv, 4), 1);
    EXPECT_EQ(pv[0], e4);
    // A PV node never cuts but takes the move and the threat bit.
    PlyState& pvNode = Node(12, -100, 100, kPvNode);
    EXPECT_FALSE(ProbeHashTable(*search_));
    EXPECT_EQ(pvNode.hashMove, e4);
    EXPECT_TRUE(pvNode.mateThreat);
    // Too shallow for the depth asked: no cut.
    Node(20, -100, 100, kCutNode);
    EXPECT_FALSE(ProbeHashTable(*search_));
    EXPECT_EQ(ProbeRootHashMove(st.fullKeyHigh, st.fullKeyLow), e4);
}

TEST_F(HashTableTest, AHashMoveThatNoLongerFitsIsDropped)
{
    BoardMove knight = MakeBoardMove(MakeSquare(3, 3), MakeSquare(4, 5), kWhiteKnight); // no knight on d4
    Store(16, 150, knight);
    PlyState& st = Node(12, -100, 100, kCutNode);
    EXPECT_TRUE(ProbeHashTable(*search_)); // the score still cuts
    EXPECT_EQ(st.hashMove, 0u);
    EXPECT_TRUE(HashMoveFits(search_->board, ParseMove(search_->board, "g1f3")));
    EXPECT_FALSE(HashMoveFits(search_->board, ParseMove(search_->board, "f1c4"))); // blocked by e2
    EXPECT_FALSE(HashMoveFits(search_->board, ParseMove(search_->board, "e7e5"))); // not White's piece
}

TEST_F(HashTableTest, PvPoolChains)
{
    auto pool = std::make_unique<PvPool>();
    pool->RecordPvMove(2, 11); // the child's variation first
    pool->RecordPvMove(1, 12); // then the parent's move takes it over
    BoardMove out[5];
    ASSERT_EQ(pool->Read(1, out, 5), 2);
    EXPECT_EQ(out[0], 12u);
    EXPECT_EQ(out[1], 11u);
    EXPECT_EQ(pool->Read(2, out, 5), 0); // ply 2 got the displaced, empty chain
}

} // namespace
} // namespace tarno
