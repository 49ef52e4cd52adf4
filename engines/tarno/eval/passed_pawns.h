#pragma once
// The dynamic pawn stage: passed pawns against the current pieces and kings,
// pawn races, then the king shelter.

#include "board/board.h"

namespace tarno {

// Clears and fills the dynamic accumulators; answers their weighted balance.
int EvaluateShelterAndPassers(Board& board);

void ScoreWhitePassers(Board& board);
void ScoreBlackPassers(Board& board);
void ScoreWhitePassersEnding(Board& board);
void ScoreBlackPassersEnding(Board& board);
void ScoreWhitePassersPawnEnding(Board& board);
void ScoreBlackPassersPawnEnding(Board& board);
void ResolvePawnRace(Board& board);

extern const int PassedOpening[8];
extern const int PassedEndgame[8];
extern const int PassedDefended[8];

} // namespace tarno
