#pragma once
// Zero-window and principal-variation nodes below the root.

#include "board/position.h"
#include "search/quiescence.h"

namespace velsun {

// Bytes of Position::searchFlags.
constexpr int ReductionInProgress = 0;
constexpr int NodePly = 1;
constexpr int HalfPlyExtended = 2;

// Largest piece count probed in the tree (set at search start; 0: no probes).
extern int tbProbeLimit;

int searchNonPv(Position& pos, int beta, int depth, int ply, PvLine& pv, Move excluded, int noNull, bool cutNode);
int searchPv(Position& pos, int alpha, int beta, int depth, int ply, PvLine& pv);

// Squares neither attacked by an enemy pawn nor on or ahead of an enemy pawn's path.
Bitboard unopposedSquares(const Position& pos);
Bitboard passedRegion(const Position& pos);

} // namespace velsun
