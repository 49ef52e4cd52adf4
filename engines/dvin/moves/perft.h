#pragma once
// Perft counting and the text board.

#include <cstdint>

#include "board/position.h"

namespace dvin {

// Adds the number of legal move sequences of `depth` plies to `count`.
void perft(Position& p, int depth, std::uint64_t& count);
// The "perft" command line: reads the depth, counts on the global position, prints the result.
void perft_command(const char* line);
void position_show(const Position& p);

} // namespace dvin
