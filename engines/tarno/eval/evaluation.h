#pragma once
// The evaluation entry.

#include "board/board.h"

namespace tarno {

// The material class of a side: knights, bishops, rooks (2 bits each) and the queen bit.
inline int MaterialClass(std::uint32_t signature, bool white)
{
    return static_cast<int>((white ? signature : signature >> 16) & 0x7f);
}

// The first steps of an evaluation: king squares, futility flag, attack
// divisors, piece materials, pawn counts, the material entry and the pawn entry.
void BeginEvaluation(Board& board);

// Evaluation scores stay inside +-kEvaluationLimit, clear of the mate and
// tablebase scores (above 19488) and of the window bounds +-20000.
inline constexpr int kEvaluationLimit = 19000;

// The position's score from White's view, scaled; exact inside (alpha, beta)
// (White's view), possibly a lazy bound outside; within +-kEvaluationLimit.
int Evaluate(Board& board, int alpha, int beta);

// The ply's attack hints from the attack units (copied into the ply's
// kingAttackUnits by the caller) and the advanced pawns.
void ComputeSearchHints(Board& board, PlyState& searchPly);

inline constexpr int kTrappedPiecePenalty[8] = {0, -60, -72, -86, -102, -120, -150, -150};

} // namespace tarno
