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

// The depth of an entry as probes and stores see it after k searches, stored
// with the search count at several points, also right before it wraps: each
// search lowers a depth of 0 or more by one, 0 becomes -1 (empty) and stays.
TEST_F(HashTest, AgedDepthAfterSearchesIsOneLowerPerSearch) {
  struct Case {
    int stored, searches, seen;
  };
  const Case cases[] = {{0, 0, 0},     {0, 1, -1},      {0, 3, -1},        {1, 1, 0},        {5, 1, 4},
                        {5, 2, 3},     {5, 5, 0},       {5, 6, -1},        {5, 40, -1},      {511, 1, 510},
                        {511, 300, 211}, {511, 511, 0}, {511, 512, -1},   {511, 1000, -1},  {-1, 3, -1}};
  const std::uint32_t starts[] = {0, 7, 0xFFFFFFFFu - 3, 0xFFFFFFFFu};
  for (std::uint32_t start : starts)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stored " << c.stored << " at search " << start << ", " << c.searches
                                      << " searches");
      ClearHashTable();
      hash_search = start;
      HashStore(c.stored, 0, 25, kExact);
      for (int i = 0; i < c.searches; ++i) AgeHashTable();
      const HashEntry& e = HashTable[position.key % hash_entries];
      EXPECT_EQ(AgedDepth(e), c.seen);
      // A probe is answered down to the aged depth (an entry aged to -1 still
      // answers a probe at -1), and hands over its move at any depth.
      EXPECT_EQ(HashProbe(c.seen, 0), kExact);
      EXPECT_EQ(hash_score, 25);
      EXPECT_EQ(HashProbe(c.seen + 1, 0), kHashNothing);
    }
}

// Whether a store replaces the entry at its index, and how it is counted,
// follows the aged depth: an entry deeper than the store is kept while it is
// not empty.
TEST_F(HashTest, ReplacementFollowsTheAgedDepth) {
  struct Case {
    int stored, searches, store;
    bool replaced, counted_used;
  };
  const Case cases[] = {{6, 0, 5, false, false}, {6, 1, 5, true, false},  {6, 2, 3, false, false},
                        {6, 3, 3, true, false},  {6, 6, 0, true, false},  {6, 6, -1, false, false},
                        {6, 7, 0, true, true},   {6, 7, -1, true, true},  {0, 1, -1, true, true},
                        {3, 0, 9, true, false},  {511, 511, 0, true, false}, {511, 512, 0, true, true}};
  ASSERT_TRUE(ResizeHashTable(0));  // one entry: every position shares it
  for (std::uint32_t start : {0u, 0xFFFFFFFFu - 2})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", " << c.searches << " searches, store at "
                                      << c.store << ", search count from " << start);
      ClearHashTable();
      hash_search = start;
      SetFen(kStartFen);
      HashStore(c.stored, 0, 70, kExact);
      for (int i = 0; i < c.searches; ++i) AgeHashTable();
      hash_counters = HashCounters{};
      Play("e2e4");
      HashStore(c.store, 0, 11, kLowerBound);
      EXPECT_EQ(HashProbe(c.store, 0), c.replaced ? kLowerBound : kHashNothing);
      EXPECT_EQ(hash_counters.used, c.replaced && c.counted_used ? 1u : 0u);
      EXPECT_EQ(hash_counters.replacements, c.replaced && !c.counted_used ? 1u : 0u);
      UnmakeMove();
      EXPECT_EQ(HashProbe(-1, 0), c.replaced ? kHashNothing : kExact);
    }
}

// Each entry ages from the search that stored it; storing again renews it.
TEST_F(HashTest, EntriesAgeFromTheirOwnSearch) {
  hash_search = 0xFFFFFFFFu - 1;
  HashStore(5, 0, 10, kExact);
  Play("e2e4");
  AgeHashTable();
  AgeHashTable();
  HashStore(5, 0, 20, kExact);
  AgeHashTable();
  EXPECT_EQ(AgedDepth(HashTable[position.key % hash_entries]), 4);
  UnmakeMove();
  ASSERT_NE(position.key % hash_entries, PositionHistory[1].position.key % hash_entries);
  EXPECT_EQ(AgedDepth(HashTable[position.key % hash_entries]), 2);
  HashStore(5, 0, 30, kExact);
  AgeHashTable();
  EXPECT_EQ(AgedDepth(HashTable[position.key % hash_entries]), 4);
}

// An entry left alone for 2^32 searches and more reads as empty, not as
// freshly stored: the search count wraps to a small number again.
TEST_F(HashTest, LongUntouchedEntriesStayEmptyPastTheCounterWrap) {
  hash_search = 5;
  HashStore(511, 0, 10, kExact);
  hash_search = 0xFFFFFFF0u;  // as after that many searches
  Play("e2e4");
  HashStore(30, 0, 10, kExact);
  for (int i = 0; i < 0x17; ++i) AgeHashTable();
  EXPECT_LT(hash_search, 0x17u);
  EXPECT_EQ(AgedDepth(HashTable[position.key % hash_entries]), 30 - 0x17);
  UnmakeMove();
  ASSERT_NE(position.key % hash_entries, PositionHistory[1].position.key % hash_entries);
  EXPECT_EQ(AgedDepth(HashTable[position.key % hash_entries]), -1);
  EXPECT_EQ(HashProbe(0, 0), kHashNothing);
}

// Clearing and resizing empty the table whatever the search count.
TEST_F(HashTest, ClearAndResizeEmptyAgedTables) {
  hash_search = 0xFFFFFFFFu - 1;
  for (bool resize : {false, true}) {
    HashStore(9, 0, 10, kExact);
    AgeHashTable();
    ASSERT_EQ(HashProbe(8, 0), kExact);
    if (resize)
      ASSERT_TRUE(ResizeHashTable(2));
    else
      ClearHashTable();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(HashProbe(-1, 0), kHashNothing);
      EXPECT_EQ(MoveFrom(HashMove()), MoveTo(HashMove()));
      AgeHashTable();
    }
  }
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
    e = HashEntry{~u64{0}, 0x5555, 0, 123, Find("e2e4"), 77};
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
    return e.key == 0 && e.occupancy == 0 && e.depth_type == 0x3FFu && e.score == 0 && e.move.word == 0 &&
           e.search == 0;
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
