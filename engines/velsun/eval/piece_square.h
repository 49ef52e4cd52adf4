#pragma once
// Packed piece-square values read by make move: two 31-bit halves per
// (colour, type, square), indexed like the Zobrist keys. Filled by the
// evaluation's table set-up; all zero before it runs.

#include <cstdint>

#include "eval/score_pair.h"

namespace velsun {

extern ScorePair pieceSquareValue[1024];

} // namespace velsun
