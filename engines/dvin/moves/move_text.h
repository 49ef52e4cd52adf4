#pragma once
// Coordinate move text.

#include <string>

#include "board/position.h"

namespace dvin {

// The move a coordinate text stands for in the position (no legality test).
Move move_fromText(const char* text, const Position& p);
// Prints from- and to-square names and a promotion letter.
void move_print(Move m);
std::string move_toText(Move m);

} // namespace dvin
