// Per-ply move tables shared by the search and the hash table.
#pragma once

#include "board/move.h"

namespace wendimor {

inline constexpr int kMaxPly = 128;

extern Move HashMoves[kMaxPly];                     // hash move found at each ply
extern Move PrincipalVariation[kMaxPly][kMaxPly];  // [ply][ply] is the best move of that ply

}  // namespace wendimor
