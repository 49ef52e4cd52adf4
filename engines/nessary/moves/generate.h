#pragma once
// Move generators: each appends ScoredMove entries to the caller's array and
// returns the new end. Legality is left to the make routines.

#include "board/board.h"

#include <cstdint>

namespace nessary {

struct ScoredMove {
    Move move;
    int32_t score;
};

inline constexpr int kMoveListSize = 512;

ScoredMove* GenerateMovesWhite(ScoredMove* list, int noCastling, int epSquare);
ScoredMove* GenerateMovesBlack(ScoredMove* list, int noCastling, int epSquare);
ScoredMove* GenerateQuietWhite(ScoredMove* list, int inCheck);
ScoredMove* GenerateQuietBlack(ScoredMove* list, int inCheck);
ScoredMove* GenerateCapturesWhite(ScoredMove* list, int epSquare);
ScoredMove* GenerateCapturesBlack(ScoredMove* list, int epSquare);
ScoredMove* GenerateTacticalWhite(ScoredMove* list);
ScoredMove* GenerateTacticalBlack(ScoredMove* list);

inline ScoredMove* GenerateMovesForSide(int side, ScoredMove* list, int noCastling, int epSquare) {
    return side == 0 ? GenerateMovesWhite(list, noCastling, epSquare)
                     : GenerateMovesBlack(list, noCastling, epSquare);
}

} // namespace nessary
