#pragma once
// Time allotment and the time tests that end a search; times in centiseconds.

#include <cstdint>

namespace nessary {

// Monotonic centiseconds as a 32-bit value that may wrap.
int32_t CurrentTime();
// Centiseconds from `start` to `now`, taken unsigned so a wrap stays positive.
inline int32_t elapsedBetween(int32_t start, int32_t now) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start));
}
int32_t ElapsedTime();

void AllotTime();
void ReallotTime();
int TimeIsUp();
int HardTimeIsUp();

} // namespace nessary
