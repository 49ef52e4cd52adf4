#pragma once
// Mate in one by a rook or queen, found on the attack map without making moves.

#include "board/board.h"

namespace tarno {

// 19999 - ply when the side can mate at once with a rook or queen move, else 0.
// May miss mates; never reports one that is not; leaves the board as found.
int FindMateInOne(Board& board, bool white);

// The attack map (and piece codes) with a piece moved, or moved with a capture, and back.
void MovePieceOnAttackMap(Board& board, int from, int to);
void CapturePieceOnAttackMap(Board& board, int from, int to);
void UndoMovePieceOnAttackMap(Board& board, int from, int to);
void UndoCapturePieceOnAttackMap(Board& board, int from, int to, int capturedCode);

// The first piece of the code whose line to the target is open; 0 when none.
int FindSliderAttacker(const Board& board, int code, int target);

} // namespace tarno
