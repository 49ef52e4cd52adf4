#pragma once
// Tables the evaluation and the search derive from the fixed parameters and
// the options; rebuilt by initEvaluation.

#include <cstdint>

#include "board/move.h"
#include "eval/score_pair.h"

namespace velsun {

// Builds every table below from the options read now; clears the
// transposition table when a search ran since it was last cleared.
void initEvaluation();

// trunc(w * ((sqrt(x + 1.5) - sqrt(1.5)) / ((sqrt(ref + 2) - sqrt(1.5)) - (sqrt(ref + 1) - sqrt(1.5)))))
int mobilityCurve(double x, double ref, double w);

// Material values (millipawns) of the material stage: mg, eg per type.
extern const int materialMg[7];
extern const int materialEg[7];

extern int phaseMap[97];          // PH
extern double phaseScale[97];     // PS
extern int fileSpanOfMask[256];
extern ScorePair heavyPieceTable[12];
extern int passerFileTerm[8];     // end game, files a-h
extern ScorePair knightMobilityValue[16];
extern ScorePair bishopMobilityValue[16];
extern ScorePair bishopPawnMobilityValue[16];
extern ScorePair rookMobilityValue[16];
extern ScorePair queenMobilityValue[32];
extern Bitboard wingCentre[2][64];  // [king colour][king square]
// [row i 0..8][distance 0..8], end game only.
extern ScorePair passerOwnKing[9][9];
extern ScorePair passerEnemyKing[9][9];
extern ScorePair candidateOwnKing[9][9];
extern ScorePair candidateEnemyKing[9][9];
extern ScorePair pawnEndingOwnKing[9][9];
extern ScorePair pawnEndingEnemyKing[9][9];
extern ScorePair knightKingProximity[8];
extern ScorePair kingDanger[256];
extern int tempo[97];
extern int pawnMassDistance[17][15];
extern ScorePair shelterValue[8];
extern ScorePair stormUnopposed[8];
extern ScorePair stormBlocked[8];
extern ScorePair stormOther[8];
extern ScorePair missingStorm[4];
extern ScorePair passedBase[9];       // P1
extern ScorePair queenEndingPassed[9];  // P2
extern ScorePair supportedPasser[2][64];
extern ScorePair candidateValue[2][64];
extern ScorePair undefendedPawns[16];
extern int piecePhaseValue[97][7];  // centipawns by phase and type, for the search
extern int selectivity[26];
extern int marginTable[24];

} // namespace velsun
