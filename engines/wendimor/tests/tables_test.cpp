#include <set>

#include "fixture.h"

namespace wendimor::test {
namespace {

using TablesTest = WendimorTest;

int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

u64 Set(std::initializer_list<const char*> names) {
  u64 b = 0;
  for (const char* n : names) b |= SquareMask[Sq(n)];
  return b;
}

TEST_F(TablesTest, DirectionTable) {
  struct Case {
    const char *from, *to;
    int direction;
  } cases[] = {{"a1", "h8", 9}, {"h8", "a1", -9}, {"a1", "b3", 99}, {"e4", "e4", 99},
               {"a1", "a8", 8}, {"h1", "a1", -1}, {"h1", "a8", 7},  {"a8", "h1", -7}};
  for (const Case& c : cases) EXPECT_EQ(Direction[Sq(c.from)][Sq(c.to)], c.direction) << c.from << c.to;
}

TEST_F(TablesTest, BetweenTable) {
  EXPECT_EQ(Between[Sq("a1")][Sq("h8")], Set({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(Between[Sq("e1")][Sq("e2")], 0u);
  EXPECT_EQ(Between[Sq("a1")][Sq("b3")], 0u);
  EXPECT_EQ(Between[Sq("h4")][Sq("a4")], Set({"b4", "c4", "d4", "e4", "f4", "g4"}));
}

TEST_F(TablesTest, RookAttacksStopAtTheFirstMan) {
  EXPECT_EQ(PopCount(RookAttacks(Sq("a1"), 0)), 14);
  EXPECT_EQ(RookAttacks(Sq("a1"), 0), (FileMask[0] | RankMask[0]) & ~SquareMask[0]);
  u64 blocked = RookAttacks(Sq("a1"), Set({"a4"}));
  EXPECT_EQ(blocked & FileMask[0], Set({"a2", "a3", "a4"}));
  EXPECT_EQ(BishopAttacks(Sq("c1"), Set({"e3"})), Set({"b2", "a3", "d2", "e3"}));
}

TEST_F(TablesTest, StepAttackSets) {
  EXPECT_EQ(KnightAttacks[Sq("a1")], Set({"b3", "c2"}));
  EXPECT_EQ(KnightAttacks[Sq("h8")], Set({"g6", "f7"}));
  EXPECT_EQ(PopCount(KnightAttacks[Sq("d4")]), 8);
  EXPECT_EQ(KingAttacks[Sq("a1")], Set({"a2", "b1", "b2"}));
  EXPECT_EQ(KingAttacks[Sq("h5")], Set({"h4", "h6", "g4", "g5", "g6"}));
  EXPECT_EQ(WhitePawnAttacks[Sq("a2")], Set({"b3"}));
  EXPECT_EQ(WhitePawnAttacks[Sq("h7")], Set({"g8"}));
  EXPECT_EQ(BlackPawnAttacks[Sq("h7")], Set({"g6"}));
  for (int s = 56; s < 64; ++s) EXPECT_EQ(WhitePawnAttacks[s], 0u);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(BlackPawnAttacks[s], 0u);
}

TEST_F(TablesTest, SquareColoursAndFills) {
  EXPECT_TRUE(DarkSquares & SquareMask[Sq("a1")]);
  EXPECT_TRUE(LightSquares & SquareMask[Sq("h1")]);
  EXPECT_EQ(LightSquares | DarkSquares, ~u64{0});
  EXPECT_EQ(RanksAbove[7], 0u);
  EXPECT_EQ(RanksBelow[0], 0u);
  EXPECT_EQ(RanksAbove[5], RankMask[6] | RankMask[7]);
  EXPECT_EQ(NorthFill(Set({"c3"})), Set({"c3", "c4", "c5", "c6", "c7", "c8"}));
  EXPECT_EQ(NorthSpan(Set({"c3"})), Set({"c4", "c5", "c6", "c7", "c8"}));
  EXPECT_EQ(SouthSpan(Set({"c3"})), Set({"c2", "c1"}));
  EXPECT_EQ(SouthFill(Set({"c3", "f2"})), Set({"c3", "c2", "c1", "f2", "f1"}));
}

TEST_F(TablesTest, BitScanFindsTheLowestSquare) {
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(LowestSquare(SquareMask[s]), s);
    EXPECT_EQ(LowestSquare(SquareMask[s] | (s < 63 ? ~u64{0} << (s + 1) : 0)), s);
  }
}

// Every subset of each mask indexes an entry holding the walker's attack set.
TEST_F(TablesTest, EveryMultiplierMapsEverySubset) {
  for (int s = 0; s < 64; ++s) {
    for (bool rook : {false, true}) {
      u64 mask = rook ? RookMask[s] : BishopMask[s];
      u64 sub = 0;
      do {
        u64 expected = rook ? RookAttacksSlow(s, sub) : BishopAttacksSlow(s, sub);
        ASSERT_EQ(rook ? RookAttacks(s, sub) : BishopAttacks(s, sub), expected) << s << (rook ? " rook" : " bishop");
        sub = (sub - mask) & mask;
      } while (sub);
    }
  }
  EXPECT_EQ(RookMagic[0], 0x0080001020400080ULL);
  EXPECT_EQ(BishopMagic[63], 0x0002020202020200ULL);
  EXPECT_EQ(PopCount(RookMask[0]), 12);
  EXPECT_EQ(PopCount(BishopMask[Sq("d4")]), 9);
}

TEST_F(TablesTest, IndexToOccupancyPicksListSquares) {
  const int squares[] = {3, 10, 40};
  EXPECT_EQ(IndexToOccupancy(squares, 3, 0b101), SquareMask[3] | SquareMask[40]);
  EXPECT_EQ(IndexToOccupancy(squares, 2, 0b111), SquareMask[3] | SquareMask[10]);
}

TEST_F(TablesTest, RandomGeneratorRangeAndSeed) {
  SeedRandom15(7);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    int r = Random15();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    first.push_back(r);
  }
  SeedRandom15(7);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random15(), first[i]);
  EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 900u);
}

TEST_F(TablesTest, RepeatedInitDrawsNewKeysButSameGeometry) {
  u64 key = ZobristPieces[1][0][8];
  u64 attack = RookAttacks(0, 0);
  InitTables();
  EXPECT_NE(ZobristPieces[1][0][8], key);
  EXPECT_EQ(RookAttacks(0, 0), attack);
  std::set<u64> keys(&ZobristPieces[0][0][0], &ZobristPieces[0][0][0] + 768);
  keys.insert(ZobristEnPassant, ZobristEnPassant + 65);
  keys.insert(ZobristCastling, ZobristCastling + 16);
  EXPECT_EQ(keys.size(), 768u + 65u + 16u);
}

}  // namespace
}  // namespace wendimor::test
