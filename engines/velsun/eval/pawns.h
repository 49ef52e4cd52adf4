#pragma once
// The pawn stage: everything that depends only on the pawns and the two king
// squares, cached per thread by pawnKingKey.

#include "board/position.h"
#include "eval/score_pair.h"
#include "eval/table_entries.h"

namespace velsun {

// The terms of the pawn stage, each kept apart per colour so that a caller
// can see what every rule contributed; the accumulator of a colour is their sum.
enum PawnTerm : int {
    LeverTerm,
    PawnMassTerm,
    DoubledTerm,
    PawnAttackTerm,
    IsolatedTerm,
    SupportTerm,
    EdgeDuoTerm,
    BackwardTerm,
    SecondRankTerm,
    PassedTerm,
    CandidateTerm,
    ShelterTerm,
    KingRankTerm,
    ContemptTerm,
    PawnTermCount
};

struct PawnTerms {
    ScorePair term[2][PawnTermCount] = {};
    ScorePair total(int colour) const;
};

// Computes a fresh entry for the position (no table involved).
void computePawnEntry(const Position& pos, PawnEntry& entry, PawnTerms* terms = nullptr);

} // namespace velsun
