#pragma once
// The evaluation entry.

#include "board/board.h"

namespace tarno {

// The material class of a side: knights, bishops, rooks (2 bits each) and the queen bit.
inline int MaterialClass(std::uint32_t signature, bool white)
{
    return static_cast<int>((white ? signature : signature >> 16) & 0x7f);
}

// The first steps of an evaluation: king squares, futility flag, attack
// divisors, piece materials, pawn counts, the material entry and the pawn entry.
void BeginEvaluation(Board& board);

} // namespace tarno
