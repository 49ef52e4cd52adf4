#pragma once
// Random-trial search for a slider's magic number on one square. The engine fills its
// tables from the fixed numbers; this search runs only on request, with the caller's
// generator, so the engine's own sequence of draws is never shifted.
#include <cstdint>

#include "board/bitboard.h"
#include "board/magic.h"
#include "board/random.h"

namespace miret {

class SlidingPiece;

constexpr uint64_t MagicTrialBudget = 100000000;

// ((value * magic) mod 2^64) >> (64 - bits).
constexpr unsigned magicIndex(uint64_t value, uint64_t magic, int bits) {
  return unsigned((value * magic) >> (64 - bits));
}

uint64_t trialRandom64(RandomGenerator& generator);
// AND of three draws: candidates with few set bits index best.
uint64_t sparseRandom64(RandomGenerator& generator);

// A magic number that maps every occupancy subset of the square's mask to an index of
// `bits` bits (at most 12) without two different attack sets meeting. When the budget
// of trials runs out, writes "# Can't find magic " and ends the process with status 0.
uint64_t findMagic(const SlidingPiece& piece, int square, int bits, RandomGenerator& generator,
                   uint64_t trials = MagicTrialBudget);

}  // namespace miret
