#pragma once
// The static evaluation: centipawns from the side to move's point of view.

#include "board/position.h"
#include "eval/score_pair.h"

namespace velsun {

struct PawnEntry;

// Per-search inputs (set at search start): contempt pairs and draw values per
// colour and the two dynamism factors.
extern ScorePair contemptPair[2];
extern int drawValue[2];
extern int scaleA;
extern int scaleB;

int evaluate(Position& pos, int alpha, int beta);
ScorePair sumPieceSquare(const Position& pos);
int sumPhase(const Position& pos);

// The pawn stage: the pawn score (White minus Black) and the table entry it used.
ScorePair evaluatePawns(const Position& pos, PawnEntry*& entry);
// The piece stage: the accumulators of White and Black.
void evaluatePieces(const Position& pos, const PawnEntry& entry, ScorePair& white, ScorePair& black);

// Integer division rounding half away from zero.
constexpr int divideRounded(long long v, int d) { return static_cast<int>(v >= 0 ? (v + d / 2) / d : -((-v + d / 2) / d)); }

} // namespace velsun
