#pragma once
// The piece stage: mobility, pins, rooks on files, king attack and danger,
// threats, safe pushes, outposts and the dynamic worth of passed pawns.

#include "board/position.h"
#include "eval/score_pair.h"
#include "eval/table_entries.h"

namespace velsun {

struct MobilityResult {
    int count;
    bool zoneHit;
};

// Knight steps in `area`, the steps ahead of the square counted twice.
MobilityResult knightMobility(int colour, int square, Bitboard area, Bitboard enemyKingZone);
// Bishop attacks over all pieces, added to `attackSet`; a piece among the
// blockers counts only the squares between it and its own king.
MobilityResult bishopMobility(const Position& pos, int square, Bitboard area, Bitboard enemyKingZone,
                              Bitboard& attackSet, int ownKing, Bitboard blockers);
// The same along lines, looking through the mover's own rooks and queens.
MobilityResult rookMobility(const Position& pos, int colour, int square, Bitboard area, Bitboard enemyKingZone,
                            Bitboard& attackSet, int ownKing, Bitboard blockers);

// Pieces standing alone between the colour's king and an enemy slider.
Bitboard kingBlockers(const Position& pos, int colour);

// The terms of the piece stage per colour and rule; an accumulator is their sum.
enum PieceTerm : int {
    TrappedRookTerm,
    KnightProximityTerm,
    KnightMobilityTerm,
    BishopMobilityTerm,  // both mobility entries
    BishopPawnsTerm,     // own pawns by square colour, the pair term
    BishopKnightTerm,    // the enemy knight three ranks away
    RookZoneFileTerm,    // seventh rank and files
    RookMobilityTerm,
    QueenMobilityTerm,
    KingDangerTerm,
    WingCentreTerm,
    PawnThreatTerm,
    PieceThreatTerm,
    SafePushTerm,
    UndefendedPawnTerm,
    PasserTerm,
    PawnEndingTerm,
    OutpostTerm,
    FurtherTerm,
    CornerBishopTerm,
    PieceTermCount
};

struct PieceTerms {
    ScorePair term[2][PieceTermCount] = {};
    int dangerBeforeQueens[2] = {};
    int dangerAfterQueens[2] = {};
    int queenChecks[2] = {};  // what the queen checks added (at most 25)
    int danger[2] = {};       // the index looked up
    ScorePair total(int colour) const;
};

void computePieceTerms(const Position& pos, const PawnEntry& entry, PieceTerms& terms);

} // namespace velsun
