#pragma once
// Playing a move on a board and taking it back.

#include "board/board.h"

namespace brint {

// Plays a move that is pseudo-legal on the board (0: null move, 1: empty move).
void make_move(Board& board, Move move);

// Takes back the move on top of the undo stack.
void unmake_move(Board& board);

} // namespace brint
