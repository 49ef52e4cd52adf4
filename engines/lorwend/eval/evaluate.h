#pragma once
// Static evaluation in centipawns from the side to move's view.

#include "board/position.h"

namespace lorwend {

int Evaluate(const PositionRecord& p);

// Single terms of the evaluation, white's or the given side's view.
namespace evalterms {
// 1 when the material is a draw (the evaluation is 0).
bool DrawnMaterial(const PositionRecord& p);
// `material` with the bonus of the side ahead for every man the other lacks.
int MaterialTerm(const PositionRecord& p);
// The passed-pawn bonus of the pawn of colour offset `side` on `square`.
int PassedBonus(const PositionRecord& p, int square, int side);
// Rank, file, neighbour and passed terms of the pawns of colour offset `side`.
int PawnTerms(const PositionRecord& p, int side);
} // namespace evalterms

// Centre masks, set by a static initialiser before main runs.
extern Bitboard CentreSquares;
extern Bitboard ExtendedCentre;
void InitCentreMasks();

// Tables by square (a1 = 0); a black piece reads them at its square, a white
// knight or bishop at 63 - square.
extern const int FileBonus[8];
extern const int PstKnight[64];
extern const int PstBishop[64];
extern const int PstKing[64];

} // namespace lorwend
