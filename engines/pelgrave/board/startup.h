#pragma once
// Start-up tables built before anything else runs, and the one entry that builds
// them all in their fixed order.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

// Centre weights: 3 on d4 e4 d5 e5, 2 on the rest of c3..f6, 1 elsewhere.
// Set 1 holds the squares of odd weight, set 2 those of weight 2 or 3.
extern Bitbrett GewichtMenge1;
extern Bitbrett GewichtMenge2;

struct Feldpaar {
    std::int8_t a, b;
};
// Every pair of squares a < b at entry (b - 1) * b / 2 + a.
extern Feldpaar Paarliste[2016];
// Number of changes between neighbouring bits of v, with 0 below bit 0 and above bit 7.
extern std::uint32_t Bitwechsel[256];

// Builds every start-up table once, in the engine's fixed order (weight sets, imbalance
// patterns, pair list, bit changes, fixed tables); later calls do nothing.
void StartInit();

} // namespace pelgrave
