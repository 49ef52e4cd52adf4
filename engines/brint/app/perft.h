#pragma once
// Counting the move paths of a given length ("perft").

#include <cstdint>

#include "board/board.h"

namespace brint {

// Paths of `depth` legal moves from the board; at ply 1 each root move is
// printed with the paths below it.
std::uint64_t count_games(Board& board, int depth, int ply);

// The "perft" command on the game board.
void perft_command(const char* argument);

} // namespace brint
