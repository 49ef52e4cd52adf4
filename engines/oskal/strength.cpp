// Strength limit by Elo.
#include "strength.h"

#include <algorithm>
#include <atomic>

namespace oskal {

const std::int32_t kNoiseBase[kStrengthTableSize] = {160, 160, 160, 160, 160, 160, 160, 4, 4, 4, 4, 4, 4, 4};
const std::int32_t kPauseDivisor[kStrengthTableSize] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2250, 2250, 2250, 2250, 2250};

namespace {

const int kHardFactor[13] = {2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Read by the search thread; prepared by the thread that starts the search.
std::atomic<std::int32_t> gNoise[128];

bool Limited(int strength) { return strength >= 1000 && strength <= 2300; }

}  // namespace

int Interpolate(const std::int32_t* table, int strength) {
  int x = std::clamp(strength, 1000, 2299) - 1000;
  int i = x / 100, f = x % 100;
  return (table[i] * (100 - f) + table[i + 1] * f) / 100;
}

void PrepareNoise(int strength, TRandomRoutine random) {
  for (auto& entry : gNoise) entry.store(0, std::memory_order_relaxed);
  int n = Interpolate(kNoiseBase, strength);
  int square = (random(6) + 1) * 16 + random(8);
  gNoise[square].store(n + random(n), std::memory_order_relaxed);
}

std::int32_t NoiseEntry(int square) { return gNoise[square & 127].load(std::memory_order_relaxed); }

int Noise(int strength, bool blackToMove, const std::uint8_t* whiteList, const std::uint8_t* blackList) {
  if (!Limited(strength)) return 0;
  int sum = 0;
  for (int i = 0; i < 16 && whiteList[i] != kBorder; ++i)
    if (whiteList[i] != kSlotEmpty) sum += NoiseEntry(whiteList[i]);
  for (int i = 0; i < 16 && blackList[i] != kBorder; ++i)
    if (blackList[i] != kSlotEmpty) sum -= NoiseEntry(blackList[i]);
  return blackToMove ? -sum : sum;
}

int HardTimeFactor(int strength) {
  if (strength == 0) return 12;
  return kHardFactor[std::clamp((strength - 1000) / 100, 0, 12)];
}

int PauseOdds(int strength, int depth, std::int64_t elapsedMs, int material) {
  if (strength == 0 || depth <= 1) return 0;
  int b = elapsedMs < 200 ? 2 : Interpolate(kPauseDivisor, strength);
  return material < 800 ? 2 * b : b;
}

bool StrengthPause(int strength, int depth, std::int64_t elapsedMs, int material, TRandomRoutine random,
                   void (*sleep)(std::int64_t ms)) {
  int b = PauseOdds(strength, depth, elapsedMs, material);
  if (b <= 0 || random(b) != 0) return false;
  sleep(kStrengthPauseMs);
  return true;
}

}  // namespace oskal
