#pragma once
// Capture search below the main search (and checks at its first levels).

#include "board/position.h"

namespace velsun {

// Up to 63 moves and a terminating 0; [0] is the node's best move.
struct PvLine {
    Move move[64];
};

extern const int deltaMargin[7];
extern const int seeMargin[7];

int quiescence(Position& pos, int alpha, int beta, int qdepth, int ply, PvLine& pv);

} // namespace velsun
