#pragma once
// Zobrist keys shared by both colours (drawn by the first Side constructed).
#include <cstdint>

namespace miret {

extern uint64_t EnPassantFileKeys[8];
extern uint64_t SideToMoveKey;

}  // namespace miret
