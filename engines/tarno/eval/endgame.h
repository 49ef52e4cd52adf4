#pragma once
// Endgame knowledge for the material flagged with an endgame code or a mop-up bit.

#include "board/board.h"

namespace tarno {

extern const int KingsCloseness[8];

void EvaluateEndgame(Board& board);

// Can the defending king no longer catch the pawn on the square?
bool WhitePasserUnstoppable(const Board& board, int square);
bool BlackPasserUnstoppable(const Board& board, int square);

// The per-code evaluators (White: the pawn side or mating side is White).
void ScoreKingPawnKing(Board& board, bool white);
void ScoreBishopRookPawn(Board& board, bool white);
void ScoreRookPawnEnding(Board& board, bool white);
int ScoreBishopKnightMate(const Board& board, bool white);
void ScoreBishopEnding(Board& board, bool white);
void ScorePawnEnding(Board& board);
void ScorePawnsAgainstRook(Board& board, bool white);
void ScorePawnsAgainstQueen(Board& board, bool white);
void ScoreKnightRookPawn(Board& board, bool white);

} // namespace tarno
