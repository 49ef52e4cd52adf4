#pragma once
// Move generators for the side to move, and the move tests beside them.

#include "board/board.h"

namespace brint {

// Room of every move list: more than any position can generate.
inline constexpr int kMaxMoves = 256;

// Each generator appends at list[count] and returns the new count.
int generate_captures(const Board& board, Move* list, int count);
int generate_non_captures(const Board& board, Move* list, int count);
int generate_evasions(const Board& board, Move* list, int count);
int generate_quiet_checks(const Board& board, Move* list, int count);

// True when the piece on `square` shields the king of `colour` from an enemy slider.
bool shields_king(const Board& board, int square, int colour);

// True when a stored move fits the position (own king safety is not tested).
bool pseudo_legal(const Board& board, Move move);

// The legal moves of the position (list of kMaxMoves); returns their count.
int legal_moves(Board& board, Move* list);

} // namespace brint
