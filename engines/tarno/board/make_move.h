#pragma once
// Making and taking back moves on the Board, and the draw test.

#include "board/board.h"

namespace tarno {

// Opens the next ply's state from the current one (the move recorded as played).
void OpenNextPly(Board& board, BoardMove move);
// Prepares the next ply's state and makes the move on it.
void DoMove(Board& board, BoardMove move);
// Makes the move on the current ply's state, which the caller has prepared.
void MakeMove(Board& board, BoardMove move);
// Takes back the move made by the last DoMove (the same move word).
void UndoMove(Board& board, BoardMove move);

// Attack table, code board and piece-square sums for one piece appearing or
// disappearing, or moving to an empty square, or capturing on the to square.
void AddPiece(Board& board, int square, int code);
void RemovePiece(Board& board, int square);
void MoveAttacksQuiet(Board& board, int from, int to);
void MoveAttacksCapture(Board& board, int from, int to);

// checkWeights of the current ply: the opponent's attacker byte on the king
// of the side to move.
void SetCheckWeights(Board& board);

bool IsDrawPosition(const Board& board);
// DoMove, IsDrawPosition, UndoMove; false for move 0.
bool MoveLeadsToDraw(Board& board, BoardMove move);

} // namespace tarno
