#pragma once
// Making and taking back moves on the one board, and the attack tests.
// The make routines refuse (return 0, board unchanged) a move that leaves
// the mover's king attacked.

#include "board/board.h"

namespace nessary {

using MakeRoutine = int (*)(int inCheck, int ply, Move move);
using UnmakeRoutine = void (*)(Move move);

// The installed variants; everyone calls through these.
extern MakeRoutine makeWhite, makeBlack;
extern UnmakeRoutine unmakeWhite, unmakeBlack;

void SelectMoveRoutines();

int MakeMoveWhite(int inCheck, int ply, Move move);
int MakeMoveBlack(int inCheck, int ply, Move move);
int MakeMoveWhiteNoCastling(int inCheck, int ply, Move move);
int MakeMoveBlackNoCastling(int inCheck, int ply, Move move);
void UnmakeMoveWhite(Move move);
void UnmakeMoveBlack(Move move);
void UnmakeMoveWhiteNoCastling(Move move);
void UnmakeMoveBlackNoCastling(Move move);

int IsWhiteKingAttacked();
int IsBlackKingAttacked();
int IsWhiteBackRankSquareAttacked(int square);
int IsBlackBackRankSquareAttacked(int square);
int IsWhiteKingExposedThrough(int square);
int IsBlackKingExposedThrough(int square);
int GivesCheckWhite(Move move);
int GivesCheckBlack(Move move);

// Colour-indexed forms for the paired callers (C = 0 White, 1 Black).
template <int C> inline int makeFor(int inCheck, int ply, Move m) {
    return C == 0 ? makeWhite(inCheck, ply, m) : makeBlack(inCheck, ply, m);
}
template <int C> inline void unmakeFor(Move m) { C == 0 ? unmakeWhite(m) : unmakeBlack(m); }
template <int C> inline int kingAttacked() { return C == 0 ? IsWhiteKingAttacked() : IsBlackKingAttacked(); }
template <int C> inline int givesCheck(Move m) { return C == 0 ? GivesCheckWhite(m) : GivesCheckBlack(m); }
inline int sideInCheck(int side) { return side == 0 ? IsWhiteKingAttacked() : IsBlackKingAttacked(); }
int MakeForSide(int side, int inCheck, int ply, Move m);
void UnmakeForSide(int side, Move m);

} // namespace nessary
