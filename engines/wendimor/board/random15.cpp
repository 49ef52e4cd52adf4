#include "board/random15.h"

namespace wendimor {

namespace {
std::uint32_t random_state = kRandomStartSeed;
}

void SeedRandom15(std::uint32_t seed) { random_state = seed; }

int Random15() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) & 0x7FFF);
}

std::uint64_t Random64() {
  std::uint64_t r1 = Random15(), r2 = Random15(), r3 = Random15(), r4 = Random15(), r5 = Random15();
  return (r1 << 60) ^ (r2 << 45) ^ (r3 << 30) ^ (r4 << 15) ^ r5;
}

}  // namespace wendimor
