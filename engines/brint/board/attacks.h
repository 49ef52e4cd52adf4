#pragma once
// Attack tests on a board.

#include "board/board.h"

namespace brint {

// True when `colour` attacks `square`.
bool square_attacked(const Board& board, int square, int colour);

// True when the side `colour` is in check.
inline bool in_check(const Board& board, int colour)
{
    return square_attacked(board, board.king_square[colour], colour ^ 1);
}

} // namespace brint
