#pragma once
// Piece values and phase weights per piece code.

#include <cstdint>

namespace torvek {

// Value per piece code (kings 50000); rebuilt by SetPieceValues.
extern std::int32_t PieceValue[14];
// Phase weight per piece code: knight 3, bishop 3, rook 5, queen 9, others 0.
extern const int PhaseWeight[14];

void SetPieceValues(int pawn, int knight, int bishop, int rook, int queen);

} // namespace torvek
