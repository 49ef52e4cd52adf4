#include <algorithm>

#include "fixture.h"

namespace wendimor::test {
namespace {

using HashTest = WendimorTest;

void SetPvMove(int ply, const Move& m) { PrincipalVariation[ply][ply] = m; }

TEST_F(HashTest, ClearedTableFindsNothing) {
  for (const char* fen : {kStartFen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
    SetFen(fen);
    HashStore(3, 0, 40, kExact);
  }
  ClearHashTable();
  for (const char* fen : {kStartFen, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
    SetFen(fen);
    EXPECT_EQ(HashProbe(0, 0), kHashNothing);
    EXPECT_EQ(MoveFrom(HashMove()), MoveTo(HashMove()));
  }
  EXPECT_EQ(hash_counters.used, 0u);
}

TEST_F(HashTest, StoredEntryIsFoundAtEnoughDepth) {
  Move e2e4 = Find("e2e4");
  SetPvMove(0, e2e4);
  HashStore(4, 0, 33, kLowerBound);
  EXPECT_EQ(HashProbe(4, 0), kLowerBound);
  EXPECT_EQ(hash_score, 33);
  EXPECT_EQ(HashMoves[0].word, e2e4.word);
  EXPECT_EQ(HashProbe(5, 0), kHashNothing);  // too shallow, but the move is handed over
  EXPECT_EQ(HashMoves[0].word, e2e4.word);
  EXPECT_EQ(HashMove().word, e2e4.word);
  EXPECT_EQ(hash_counters.probes, 2u);
  EXPECT_EQ(hash_counters.hits, 2u);
}

TEST_F(HashTest, MateScoresAreRelativeToTheStoredNode) {
  HashStore(6, 5, 9992, kExact);
  EXPECT_EQ(HashTable[position.key % hash_entries].score, 9997);
  EXPECT_EQ(HashProbe(1, 2), kExact);
  EXPECT_EQ(hash_score, 9995);
  HashStore(7, 5, -9992, kExact);
  EXPECT_EQ(HashTable[position.key % hash_entries].score, -9997);
  EXPECT_EQ(HashProbe(1, 2), kExact);
  EXPECT_EQ(hash_score, -9995);
}

TEST_F(HashTest, MateBoundsAreNeverStored) {
  HashStore(3, 0, 9900, kLowerBound);
  HashStore(3, 0, -9900, kUpperBound);
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
}

TEST_F(HashTest, UpperBoundKeepsTheOldMoveAndHidesIt) {
  Move e2e4 = Find("e2e4");
  SetPvMove(0, e2e4);
  HashStore(2, 0, 10, kExact);
  SetPvMove(0, Find("d2d4"));
  HashStore(3, 0, -20, kUpperBound);
  const HashEntry& e = HashTable[position.key % hash_entries];
  EXPECT_EQ(e.move.word, e2e4.word);
  HashMoves[0] = Find("g1f3");
  EXPECT_EQ(HashProbe(3, 0), kUpperBound);
  EXPECT_EQ(hash_score, -20);
  EXPECT_EQ(MoveFrom(HashMoves[0]), MoveTo(HashMoves[0]));  // cleared, not the stored move
  EXPECT_EQ(MoveFrom(HashMove()), MoveTo(HashMove()));
}

TEST_F(HashTest, AgeingLowersDepths) {
  HashStore(0, 0, 10, kExact);
  AgeHashTable();
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
  EXPECT_EQ(EntryDepth(HashTable[position.key % hash_entries]), -1);
  HashStore(5, 0, 10, kExact);
  AgeHashTable();
  EXPECT_EQ(EntryDepth(HashTable[position.key % hash_entries]), 4);
  EXPECT_EQ(HashProbe(4, 0), kExact);
  EXPECT_EQ(HashProbe(5, 0), kHashNothing);
}

TEST_F(HashTest, DeeperEntrySurvivesAShallowerStoreAtItsIndex) {
  ASSERT_TRUE(ResizeHashTable(0));  // one entry: every position shares it
  ASSERT_EQ(hash_entries, 1u);
  HashStore(6, 0, 77, kExact);
  Play("e2e4");
  HashStore(3, 0, 11, kExact);
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
  UnmakeMove();
  EXPECT_EQ(HashProbe(6, 0), kExact);
  EXPECT_EQ(hash_score, 77);
  Play("e2e4");
  HashStore(6, 0, 12, kExact);  // not shallower: replaces
  EXPECT_EQ(HashProbe(6, 0), kExact);
  EXPECT_EQ(hash_score, 12);
  EXPECT_EQ(hash_counters.replacements, 1u);
}

TEST_F(HashTest, OccupancyGuardsAgainstKeyCollisions) {
  HashStore(2, 0, 10, kExact);
  HashTable[position.key % hash_entries].occupancy ^= 1;
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
}

TEST_F(HashTest, DepthAndTypeShareOneWord) {
  HashEntry e{};
  e.depth_type = 0xABCD0000u;
  SetEntryDepthType(e, -1, kLowerBound);
  EXPECT_EQ(EntryDepth(e), -1);
  EXPECT_EQ(EntryType(e), kLowerBound);
  EXPECT_EQ(e.depth_type & 0xFFFF0000u, 0xABCD0000u);
  SetEntryDepthType(e, 511, kUpperBound);
  EXPECT_EQ(EntryDepth(e), 511);
  EXPECT_EQ(EntryType(e), kUpperBound);
}

TEST_F(HashTest, EntryCountsFromSizes) {
  EXPECT_EQ(HashEntriesFor(64), 1677721u);
  EXPECT_EQ(HashEntriesFor(4096), 107374182u);
  EXPECT_EQ(HashEntriesFor(32), 838860u);
  EXPECT_EQ(PawnHashEntriesFor(4), 47662u);
  EXPECT_EQ(sizeof(HashEntry), 40u);
  EXPECT_EQ(sizeof(PawnHashEntry), 88u);
}

// A new table reads as cleared whatever its entries held: key 0 and depth -1
// (the pawn table: key all ones, nothing passed, no scores), the rest zero.
TEST_F(HashTest, ResizedTablesAreBlank) {
  for (HashEntry& e : HashTable) {
    e = HashEntry{~u64{0}, 0x5555, 0, 123, Find("e2e4")};
    SetEntryDepthType(e, 7, kLowerBound);
  }
  for (PawnHashEntry& e : PawnHashTable) e = PawnHashEntry{5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  hash_counters.used = 9;
  ASSERT_TRUE(ResizeHashTable(2));
  ASSERT_TRUE(ResizePawnHashTable(2));
  EXPECT_EQ(hash_entries, HashEntriesFor(2));
  EXPECT_EQ(HashTable.size(), hash_entries);
  EXPECT_EQ(pawn_hash_entries, PawnHashEntriesFor(2));
  EXPECT_EQ(hash_counters.used, 0u);
  const auto blank = [](const HashEntry& e) {
    return e.key == 0 && e.occupancy == 0 && e.depth_type == 0x3FFu && e.score == 0 && e.move.word == 0;
  };
  EXPECT_TRUE(std::all_of(HashTable.begin(), HashTable.end(), blank));
  const auto blankPawns = [](const PawnHashEntry& e) {
    return e.key == ~u64{0} && e.black_passed == 0 && e.white_passed == 0 && e.black_pawn_score == 0 &&
           e.white_pawn_score == 0;
  };
  EXPECT_TRUE(std::all_of(PawnHashTable.begin(), PawnHashTable.end(), blankPawns));
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
  EXPECT_EQ(PawnHashProbe(), 0);
}

TEST_F(HashTest, FailedAllocationKeepsTheTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation";
#endif
  std::uint64_t before = hash_entries;
  EXPECT_FALSE(ResizeHashTable(std::uint64_t{1} << 40));  // a terabyte
  EXPECT_EQ(hash_entries, before);
  EXPECT_EQ(HashTable.size(), before);
}

TEST_F(HashTest, PawnTableRoundTrip) {
  EXPECT_EQ(PawnHashProbe(), 0);
  pawn_info = PawnInfo{1, 2, 3, 4, 5, 6, 7, 8, 9, -10, 11};
  PawnHashStore();
  pawn_info = PawnInfo{};
  EXPECT_EQ(PawnHashProbe(), 1);
  EXPECT_EQ(pawn_info.white_passed, 9u);
  EXPECT_EQ(pawn_info.black_pawn_score, -10);
  EXPECT_EQ(pawn_info.white_pawn_score, 11);
  Play("e2e4");
  EXPECT_EQ(PawnHashProbe(), 0);
  ClearPawnHashTable();
  UnmakeMove();
  EXPECT_EQ(PawnHashProbe(), 0);
  EXPECT_EQ(hash_counters.pawn_probes, 4u);
  EXPECT_EQ(hash_counters.pawn_hits, 1u);
  EXPECT_EQ(hash_counters.pawn_stores, 1u);
}

TEST_F(HashTest, KeyMarksTheSideToMove) {
  u64 white = position.key;
  SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(position.key ^ white, 1u);
}

}  // namespace
}  // namespace wendimor::test
