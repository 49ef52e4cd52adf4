#pragma once
// Two 256-entry tables over 8-bit file masks used by the pawn evaluation.

#include <cstdint>

namespace nessary {

// 1 when bit 7 is set, 2 when bit 6 is the highest, ... 8 for bit 0 alone, 0 for 0.
extern uint8_t highestBitIndex[256];
// Smallest e in 1..7 with bits 8 - e and 7 - e both set, 0 when no two neighbours are set.
extern uint8_t firstAdjacentPair[256];

void BuildBitTables();

} // namespace nessary
