#pragma once
// Additive lagged generator (lags 55 and 24) from a fixed seed table: every run draws
// the same sequence unless the clock skip is applied.
#include <cstdint>

namespace miret {

class RandomGenerator {
 public:
  uint32_t random32();
  uint64_t random64();  // first step is the low half
  void step(int n);
  int firstIndex() const { return first; }
  int secondIndex() const { return second; }
  bool used() const { return !unseeded; }

 private:
  uint32_t state[55];
  int first = 0;
  int second = 0;
  bool unseeded = true;
};

extern const uint32_t RandomSeedTable[55];

// The process-wide generator and its plain-function interface.
RandomGenerator& processRandom();
uint32_t Random32();
uint64_t Random64();
// Discards (calendar seconds mod 10) steps; used just before a book choice.
void RandomClockSkip();

}  // namespace miret
