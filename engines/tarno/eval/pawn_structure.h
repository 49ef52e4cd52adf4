#pragma once
// The pawn skeleton: connected, isolated, backward and candidate pawns, and
// per file where each side's pawns stand.

#include "board/board.h"

namespace tarno {

// Fills board.eval.pawnScratch for the current pawns.
void EvaluatePawnStructure(Board& board);

// The pawn entry of the current pawns into pawnScratch: from the pawn hash
// when its key matches, else computed and stored.
void LoadPawnEntry(Board& board);

inline constexpr int CandidateBonusByRank[7] = {0, 10, 50, 120, 210, 350, 512};

} // namespace tarno
