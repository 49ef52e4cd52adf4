#pragma once
// Knights, bishops and rooks of the full evaluation stage.

#include "board/board.h"

namespace tarno {

// A threat on a piece: when an enemy attacks its square, the side loses the
// pawn-threat values of the square (at most 200 opening, 300 endgame).
void ChargeThreat(const Board& board, bool white, int square, std::int32_t& opening, std::int32_t& endgame);

void EvaluateWhiteKnights(Board& board);
void EvaluateBlackKnights(Board& board);
void EvaluateWhiteBishops(Board& board);
void EvaluateBlackBishops(Board& board);
// Answer the number of own rooks on the seventh rank (the enemy king on its back rank).
int EvaluateWhiteRooks(Board& board);
int EvaluateBlackRooks(Board& board);

} // namespace tarno
