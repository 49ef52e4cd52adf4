#pragma once
// The tree search's staged move lists: hash move, tactical stage with the
// killers, quiet stage; evasions; the quiescence captures and quiet checks.
// Every generator appends pseudo-legal moves at board.moveCount of the
// current ply and sets its legalCount.

#include "board/board.h"

namespace tarno {

// Entries of a list that stand for a stage still to be generated; 0 ends it.
inline constexpr BoardMove kTacticalStage = 1, kQuietStage = 4;

inline bool IsStageCode(BoardMove m) { return m == kTacticalStage || m == kQuietStage; }

int GenerateTacticalMoves(Board& board);
void GenerateQuietMoves(Board& board);
int GenerateEvasions(Board& board, BoardMove excluded);
int GenerateQuiescenceMoves(Board& board);
void GenerateQuietChecks(Board& board);

// All captures of the piece on the victim square by the side to move: the
// king (when allowed and the square is undefended), pawns (not onto the last
// rank unless promotions are asked for, then with all four pieces), sliders,
// knights.
void AddCapturesOf(Board& board, int victim, bool allowKing, bool promotions);
// All non-king moves of the side to move to an empty square.
void AddMovesTo(Board& board, int square);

// The ordering score of a capture or promotion.
int ExchangeEstimate(const Board& board, BoardMove move);

} // namespace tarno
