// Magic-number search: found numbers index every occupancy without harmful collisions,
// and the search draws only from the generator it is given.
#include <gtest/gtest.h>

#include <vector>

#include "board/magic_search.h"
#include "board/piece.h"
#include "test_util.h"

namespace miret {
namespace {

const SlidingPiece& slider(int type) { return static_cast<const SlidingPiece&>(*test::position().white->pieces[type]); }

// Every subset of the mask, looked up through the number, gives its own ray attacks.
bool replacesFixedNumber(const SlidingPiece& piece, int s, uint64_t magic, int bits) {
  Bitboard mask = piece.occupancyMask(Square(s));
  int n = popCount(mask);
  std::vector<Bitboard> table(size_t(1) << bits, ~Bitboard(0));
  for (unsigned i = 0; i < (1u << n); ++i) {
    Bitboard subset = subsetOfMask(i, n, mask);
    Bitboard attacks = piece.rayAttacks(Square(s), subset);
    Bitboard& slot = table[magicIndex(subset, magic, bits)];
    if (slot == ~Bitboard(0)) slot = attacks;
    else if (slot != attacks) return false;
  }
  return true;
}

TEST(MagicSearch, FoundNumbersPassTheCollisionRuleOnEverySquare) {
  RandomGenerator generator;
  for (int type : {Bishop, Rook}) {
    const SlidingPiece& piece = slider(type);
    for (int s = 0; s < 64; ++s) {
      int bits = popCount(piece.occupancyMask(Square(s)));
      uint64_t magic = findMagic(piece, s, bits, generator);
      EXPECT_TRUE(replacesFixedNumber(piece, s, magic, bits)) << "type " << type << " square " << s;
    }
  }
}

TEST(MagicSearch, LeavesTheEngineGeneratorAlone) {
  const SlidingPiece& rook = slider(Rook);  // the position draws its keys first
  RandomGenerator& engine = processRandom();
  int first = engine.firstIndex(), second = engine.secondIndex();
  RandomGenerator own;
  findMagic(rook, 0, 12, own);
  EXPECT_EQ(engine.firstIndex(), first);
  EXPECT_EQ(engine.secondIndex(), second);
}

TEST(MagicSearch, IndexAndSparseDraws) {
  EXPECT_EQ(magicIndex(1, 0x8000000000000000ULL, 1), 1u);
  EXPECT_EQ(magicIndex(3, 0x6000000000000000ULL, 4), 2u);  // the product wraps to 0x2000...
  EXPECT_EQ(magicIndex(0x100, 0x0123456789ABCDEFULL, 12), unsigned((0x100 * 0x0123456789ABCDEFULL) >> 52));
  RandomGenerator a, b;
  uint64_t x = b.random64(), y = b.random64(), z = b.random64();
  EXPECT_EQ(sparseRandom64(a), x & y & z);
  EXPECT_EQ(trialRandom64(a), b.random64());
}

TEST(MagicSearchDeathTest, ExhaustedBudgetEndsTheProgram) {
  // No one-bit index can separate the 4096 occupancies of a corner rook.
  RandomGenerator generator;
  EXPECT_EXIT(findMagic(slider(Rook), 0, 1, generator, 1000), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace miret
