#pragma once
// Legal move generation into the current ply: captures, queen promotions and
// en passant first (ordered by an exchange estimate), then every other move.

#include "board/board.h"

namespace tarno {

void GenerateMoves(Board& board);

// Stable sort of moves[first .. count-1] with their scores, highest first.
void SortMoves(PlyState& state, int first, int count);

bool IsLegalForWhite(Board& board, BoardMove move);
bool IsLegalForBlack(Board& board, BoardMove move);

int CaptureScoreWhite(BoardMove move, AttackWord target);
int CaptureScoreBlack(BoardMove move, AttackWord target);

// The per-colour, per-piece, per-phase generators; each appends pseudo-legal
// moves at board.moveCount.
template <bool White> void GeneratePawnCaptures(Board& board);
template <bool White> void GenerateKnightCaptures(Board& board);
template <bool White> void GenerateBishopCaptures(Board& board);
template <bool White> void GenerateRookCaptures(Board& board);
template <bool White> void GenerateQueenCaptures(Board& board);
template <bool White> void GenerateKingCaptures(Board& board);
template <bool White> void GeneratePawnQuiets(Board& board);
template <bool White> void GenerateKnightQuiets(Board& board);
template <bool White> void GenerateBishopQuiets(Board& board);
template <bool White> void GenerateRookQuiets(Board& board);
template <bool White> void GenerateQueenQuiets(Board& board);
template <bool White> void GenerateKingQuiets(Board& board);

} // namespace tarno
