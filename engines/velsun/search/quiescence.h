#pragma once
// Capture search below the main search (and checks at its first levels).

#include "board/position.h"

namespace velsun {

// Up to 63 moves and a terminating 0; [0] is the node's best move.
struct PvLine {
    Move move[64];
};

// pv = m followed by the child's line (at most 62 of its moves).
inline void copyLine(PvLine& pv, Move m, const PvLine& child)
{
    pv.move[0] = m;
    int i = 0;
    for (; i < 62 && child.move[i]; ++i)
        pv.move[i + 1] = child.move[i];
    pv.move[i + 1] = 0;
    pv.move[63] = 0;
}

extern const int deltaMargin[7];
extern const int seeMargin[7];

int quiescence(Position& pos, int alpha, int beta, int qdepth, int ply, PvLine& pv);

} // namespace velsun
