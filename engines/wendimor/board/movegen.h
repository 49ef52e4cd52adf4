// Pseudo-legal move generation into caller-provided lists, and move text.
#pragma once

#include "board/move.h"
#include "board/tables.h"

namespace wendimor {

// Room for every move of any position.
inline constexpr int kMoveListSize = 256;

Move* GenerateMoves(Move* list);
Move* GenerateCaptures(Move* list);
Move* GenerateQuiets(Move* list);
Move* GenerateEvasions(Move* list, u64 checkers);

Move* GenWhitePawnPushes(Move* list, u64 leave_out);
Move* GenBlackPawnPushes(Move* list, u64 leave_out);
Move* GenWhitePawnCaptures(Move* list, u64 leave_out);
Move* GenBlackPawnCaptures(Move* list, u64 leave_out);
Move* GenWhitePromotions(Move* list, u64 leave_out);
Move* GenBlackPromotions(Move* list, u64 leave_out);
Move* GenWhiteKnightMoves(Move* list, u64 targets);
Move* GenBlackKnightMoves(Move* list, u64 targets);
Move* GenWhiteDiagonalMoves(Move* list, u64 targets);
Move* GenBlackDiagonalMoves(Move* list, u64 targets);
Move* GenWhiteStraightMoves(Move* list, u64 targets);
Move* GenBlackStraightMoves(Move* list, u64 targets);
Move* GenWhiteKingMoves(Move* list, u64 targets, int excluded_direction);
Move* GenBlackKingMoves(Move* list, u64 targets, int excluded_direction);

// Writes the coordinate text and a blank to standard output; nothing for from = to.
void PrintMove(const Move& move);
// The coordinate text alone, without the blank, into out (at least 6 bytes;
// empty for from = to); returns out. Lines that end with a move use it.
char* MoveText(const Move& move, char* out);

}  // namespace wendimor
