#pragma once
// Book move codes: the 11-bit code of a book record (destination, direction
// and promotion flag), decoded against the position it belongs to.

#include <cstdint>

#include "board/board.h"
#include "board/game_model.h"
#include "board/gen_position.h"

namespace tarno {

// Code bits 0-5 destination, 6-9 direction index, 10 promotion.
inline constexpr int kBookDirection[16] = {15, 17, 10, -6, 6, -10, -17, -15, // knight: origin - destination
                                           1, -1, 8, -8, 9, -7, 7, -9};      // step: destination - origin

// The move a code stands for in the position, 0 when it names none. The
// position's en-passant field is in the game model's form (the square of
// the pawn that may be taken, -1 none).
StdMove DecodeBookMove(const GenPosition& position, int code);
// 0 when the move has no code (a knight move of no knight jump, a move of
// zero length).
int EncodeBookMove(StdMove move);
// The search board's move word of a decoded book move.
BoardMove BookMoveToSearchMove(StdMove move, const GenPosition& position);

// The book's view of a search position: piece codes, king squares, side to
// move, castling rights and homes, and the en-passant field in the game
// model's form (set only when a pawn of the side to move stands beside the
// pawn that has just advanced two ranks).
GenPosition BookPositionFromBoard(const Board& board);

} // namespace tarno
