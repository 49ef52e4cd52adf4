// Strength limit by Elo: score noise, search pauses and the hard time factor.
#pragma once

#include <cstdint>

#include "book.h"

namespace oskal {

constexpr int kStrengthTableSize = 14;  // one value per 100 Elo from 1000 to 2300
extern const std::int32_t kNoiseBase[kStrengthTableSize];
extern const std::int32_t kPauseDivisor[kStrengthTableSize];
constexpr int kStrengthPauseMs = 65;

// Linear reading of a strength table; the strength is clamped to 1000..2299.
int Interpolate(const std::int32_t* table, int strength);

// The noise table: one entry per board square number, all 0 but one square
// on ranks 2 to 7. Prepared at every search start; read by Noise.
void PrepareNoise(int strength, TRandomRoutine random);
std::int32_t NoiseEntry(int square);
// Noise of the white pieces minus that of the black ones (lists end with
// 0x81; emptied slots skipped), negated with Black to move; 0 outside 1000..2300.
int Noise(int strength, bool blackToMove, const std::uint8_t* whiteList, const std::uint8_t* blackList);

// Factor of the scaled move time that makes the hard limit (12 without a limit).
int HardTimeFactor(int strength);

// 1 in b odds of a pause at a node (0: no pause): none in the first iteration,
// b = 2 in the first 200 ms, odds halved below 800 material in all.
int PauseOdds(int strength, int depth, std::int64_t elapsedMs, int material);

// Draws the pause of one node; sleeps kStrengthPauseMs through `sleep` and
// answers true when it paused (the caller then tests the deadline and polls).
bool StrengthPause(int strength, int depth, std::int64_t elapsedMs, int material, TRandomRoutine random,
                   void (*sleep)(std::int64_t ms));

}  // namespace oskal
