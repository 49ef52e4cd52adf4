#pragma once
// Copy-make, the legality and check tests around it, and move text.

#include <string>

#include "board/position.h"

namespace velsun {

// Fills `child` from `parent` and `move` (0: null move); false when the move
// leaves the mover's king attacked (the child is then to be discarded).
bool makeMove(const Position& parent, Position& child, Move move);
bool isPseudoLegal(const Position& pos, std::uint32_t move);
bool givesCheck(const Position& pos, Move move);
bool uncoversAttackOnKing(const Position& pos, int kingColour, Move move);
// Reads a coordinate move ("e2e4", "e7e8q") and makes it; false when the text
// is malformed or names no legal move.
bool applyMoveText(const Position& parent, Position& child, const std::string& text);

} // namespace velsun
