#pragma once
// Static exchange estimates on one square (least valuable attacker first,
// recapturers pinned by the capturing side's sliders set aside) and the
// threat tests of the search.

#include "board/position.h"

namespace velsun {

extern const int seeValues[8];
extern const int seeValuesThreshold[8];
extern const int safetyValues[8];

// The move of the side to move loses material on its to-square.
bool seeLoses(const Position& pos, Move move);
// At least `threshold` exactly when the exchange reaches it; en passant gives 2.
int seeValue(const Position& pos, Move move, int threshold);
// seeValue for a move of the side not to move.
int opponentSeeValue(const Position& pos, Move move, int threshold);
// The piece on the move's from-square is safe there from exchanges.
bool squareIsSafe(const Position& pos, Move move);
// 2 when the move attacks a more valuable enemy piece from its to-square, else 0.
int threatensBiggerPiece(const Position& pos, Move move);
// 0, 1 or 2: how strongly the opponent's last move threatens the side to move.
int lastMoveThreat(const Position& pos);

} // namespace velsun
