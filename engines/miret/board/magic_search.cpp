#include "board/magic_search.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "board/piece.h"

namespace miret {

uint64_t trialRandom64(RandomGenerator& generator) { return generator.random64(); }

uint64_t sparseRandom64(RandomGenerator& generator) {
  uint64_t a = trialRandom64(generator);
  uint64_t b = trialRandom64(generator);
  uint64_t c = trialRandom64(generator);
  return a & b & c;
}

uint64_t findMagic(const SlidingPiece& piece, int square, int bits, RandomGenerator& generator, uint64_t trials) {
  Bitboard mask = piece.occupancyMask(Square(square));
  int n = popCount(mask);
  unsigned subsetCount = 1u << n;
  std::vector<Bitboard> subsets(subsetCount), reference(subsetCount), used(4096);
  for (unsigned i = 0; i < subsetCount; ++i) {
    subsets[i] = subsetOfMask(i, n, mask);
    reference[i] = piece.rayAttacks(Square(square), subsets[i]);
  }
  for (uint64_t trial = 0; trial < trials; ++trial) {
    uint64_t candidate = sparseRandom64(generator);
    if (popCount((mask * candidate) & 0xFF00000000000000ULL) < 6) continue;
    std::fill(used.begin(), used.end(), Bitboard(0));
    bool collided = false;
    for (unsigned i = 0; i < subsetCount && !collided; ++i) {
      Bitboard& slot = used[magicIndex(subsets[i], candidate, bits)];
      if (!slot) slot = reference[i];
      else collided = slot != reference[i];
    }
    if (!collided) return candidate;
  }
  std::cout << "# Can't find magic " << std::endl;
  std::exit(0);
}

}  // namespace miret
