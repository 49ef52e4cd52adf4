// Squares, masks, attack and line tables, magic lookups, random generator.
#include <gtest/gtest.h>

#include "board/attack_tables.h"
#include "board/magic.h"
#include "board/random.h"
#include "test_util.h"

namespace miret {
namespace {

using test::sq;
using test::squares;

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { test::position(); }
};

TEST_F(Tables, SquareNumberingAndWords) {
  EXPECT_EQ(sq("e4"), 28);
  EXPECT_EQ(squareBit(28) & 0xFFFFFFFFu, 1u << 28);
  EXPECT_EQ(sq("e5"), 36);
  EXPECT_EQ(squareBit(36) >> 32, 1u << 4);
  EXPECT_EQ(lowestSquarePlusOne(0), 0);
  EXPECT_EQ(lowestSquarePlusOne(squares({"a1"})), 1);
  EXPECT_EQ(lowestSquarePlusOne(squares({"h8"})), 64);
  EXPECT_EQ(squareText(sq("g7")), "g7");
}

TEST_F(Tables, Masks) {
  EXPECT_EQ(RankMask[3], words(0xFF000000, 0));
  EXPECT_EQ(FileMask[7], words(0x80808080, 0x80808080));
  EXPECT_EQ(AdjacentFiles[0], FileMask[1]);
  EXPECT_EQ(AdjacentFiles[4], FileMask[3] | FileMask[5]);
  EXPECT_EQ(LightSquares & squares({"a1"}), 0u);
  EXPECT_NE(LightSquares & squares({"b1"}), 0u);
}

TEST_F(Tables, BetweenAndRays) {
  Bitboard diagonal = 0;
  for (const char* s : {"b2", "c3", "d4", "e5", "f6", "g7"}) diagonal |= squares({s});
  EXPECT_EQ(Between[sq("a1")][sq("h8")], diagonal);
  EXPECT_EQ(Between[sq("h8")][sq("a1")], diagonal);
  EXPECT_EQ(Between[sq("a1")][sq("c2")], 0u);
  EXPECT_EQ(Between[sq("e4")][sq("e5")], 0u);
  EXPECT_EQ(Between[sq("e4")][sq("e4")], 0u);
  EXPECT_EQ(Between[sq("a1")][sq("a4")], squares({"a2", "a3"}));
  EXPECT_EQ(Between[sq("h1")][sq("a8")], Between[sq("a8")][sq("h1")]);
  EXPECT_EQ(popCount(Between[sq("h1")][sq("a8")]), 6);
  EXPECT_EQ(popCount(QueenRays[sq("a1")]), 21);
  EXPECT_EQ(popCount(QueenRays[sq("d4")]), 27);
}

TEST_F(Tables, KnightKingAndDistances) {
  EXPECT_EQ(KnightAttacks[sq("a1")], squares({"b3", "c2"}));
  EXPECT_EQ(KingAttacks[sq("h8")], squares({"g8", "g7", "h7"}));
  EXPECT_EQ(popCount(KnightAttacks[sq("d4")]), 8);
  EXPECT_EQ(kingDistance[sq("a1")][sq("h8")], 7);
  EXPECT_EQ(fileDistance[sq("a1")][sq("a8")], 0);
  EXPECT_EQ(rankDistance[sq("a1")][sq("h1")], 0);
}

TEST_F(Tables, SliderLookups) {
  EXPECT_EQ(popCount(rookAttacks(sq("a1"), 0)), 14);
  Bitboard blocked = rookAttacks(sq("a1"), squares({"a4"}));
  EXPECT_EQ(blocked, squares({"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  Bitboard bishop = bishopAttacks(sq("d4"), squares({"f6", "b2"}));
  EXPECT_EQ(bishop, squares({"e5", "f6", "c3", "b2", "c5", "b6", "a7", "e3", "f2", "g1"}));
  // Edge squares and squares off the lines never change a result.
  EXPECT_EQ(rookAttacks(sq("d4"), squares({"d8", "a4", "h4", "d1", "b7"})), rookAttacks(sq("d4"), 0));
  Bitboard occ = squares({"c3", "e6", "d7", "b4", "f4"});
  EXPECT_EQ(queenAttacks(sq("d4"), occ), bishopAttacks(sq("d4"), occ) | rookAttacks(sq("d4"), occ));
}

// Every subset of every mask gives the ray walk's result: no harmful collision.
TEST_F(Tables, MagicsAreCollisionFree) {
  EXPECT_EQ(BishopMagicNumbers[0], 0x0420C80100408202ULL);
  EXPECT_EQ(BishopMagicNumbers[1], 0x1204311202260108ULL);
  EXPECT_EQ(BishopMagicNumbers[63], 0x6360041408104012ULL);
  EXPECT_EQ(RookMagicNumbers[0], 0x8080008118604002ULL);
  EXPECT_EQ(RookMagicNumbers[1], 0x4040100040002002ULL);
  EXPECT_EQ(RookMagicNumbers[63], 0x0026002114058042ULL);
  int bishopEntries = 0, rookEntries = 0;
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(BishopIndexBits[s], popCount(bishopMask(s))) << s;
    EXPECT_EQ(RookIndexBits[s], popCount(rookMask(s))) << s;
    EXPECT_EQ(BishopMagics[s].shift, 64 - BishopIndexBits[s]);
    bishopEntries += 1 << BishopIndexBits[s];
    rookEntries += 1 << RookIndexBits[s];
    for (int kind = 0; kind < 2; ++kind) {
      Bitboard mask = kind ? rookMask(s) : bishopMask(s);
      int n = popCount(mask);
      for (unsigned i = 0; i < (1u << n); ++i) {
        Bitboard subset = subsetOfMask(i, n, mask);
        if (kind) ASSERT_EQ(rookAttacks(s, subset), rookRays(s, subset)) << s;
        else ASSERT_EQ(bishopAttacks(s, subset), bishopRays(s, subset)) << s;
      }
    }
  }
  EXPECT_EQ(bishopEntries, 5248);
  EXPECT_EQ(rookEntries, 102400);
  EXPECT_EQ(BishopIndexBits[sq("d4")], 9);
  EXPECT_EQ(BishopIndexBits[sq("c3")], 7);
  EXPECT_EQ(BishopIndexBits[sq("b2")], 5);
  EXPECT_EQ(RookIndexBits[sq("a1")], 12);
}

TEST(RandomGenerator, FixedSequence) {
  RandomGenerator first;
  EXPECT_EQ(first.random32(), 0x039B11BFu);
  RandomGenerator second;
  EXPECT_EQ(second.random64(), 0x4890D6A4039B11BFULL);
  RandomGenerator cycle;
  cycle.step(55);
  EXPECT_EQ(cycle.firstIndex(), 54);
  EXPECT_EQ(cycle.secondIndex(), 23);
  // Lags 55 and 24: output n = output(n - 55) + output(n - 24).
  RandomGenerator seq;
  uint32_t out[100];
  for (uint32_t& v : out) v = seq.random32();
  for (int n = 55; n < 100; ++n) EXPECT_EQ(out[n], out[n - 55] + out[n - 24]);
}

}  // namespace
}  // namespace miret
