#pragma once
// Legal move generation. Every move carries its captured piece, promotion
// piece, check bit, castling and en-passant bits; the order is fixed.

#include "board/position.h"

namespace lorwend {

inline constexpr int MoveListSize = 256;

// All legal moves of the side to move; 0 at mate or stalemate.
int GenerateLegalMoves(PositionRecord& p, MoveWord* list);
// The legal captures (en passant and capturing promotions included); used
// when the side to move is not in check.
int GenerateCaptures(PositionRecord& p, MoveWord* list);

} // namespace lorwend
