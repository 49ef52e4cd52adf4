// The engine's own 15-bit pseudo-random generator (values 0..32767), used for
// the Zobrist keys and the books. Its seed is fixed at start and settable.
#pragma once

#include <cstdint>

namespace wendimor {

inline constexpr std::uint32_t kRandomStartSeed = 1;

void SeedRandom15(std::uint32_t seed);
int Random15();
std::uint64_t Random64();

}  // namespace wendimor
