#pragma once
// One EPD line of the present position with a best move, its score and the game result,
// for building test files from searched positions.
#include <string>

#include "moves/move.h"

namespace miret {

class Side;

// `side` is the side to move; `result` is 1 (White won), 0 (draw) or -1 (Black won).
// The ply field counts the records since the last set-up, not a move number.
void writeEpdLine(const Side& side, std::string& out, const MoveEntry& best, int result);

}  // namespace miret
