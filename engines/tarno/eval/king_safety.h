#pragma once
// King safety: pawn shelter and storm, the attack count around the king, and
// the king-zone terms of the full evaluation stage.

#include "board/board.h"

namespace tarno {

extern const int KingDangerTable[40];
extern const int ShelterTable[8];
extern const int StormTable[8];
extern const int ShelterPenalty[19];
extern const int WingOfFile[8];
inline int DistancePenalty(int n) { return n * (n + 1) / 2; }

// The attacking side's danger against the other king; leaves the unit count in
// whiteAttackUnits (White attacking) or blackAttackUnits.
int EvaluateKingAttack(Board& board, bool whiteAttacks, bool fullForce);
// The shelter penalty a king of the side would have on the square; with store
// set the shelter sum goes to whiteShelter / blackShelter.
int ShelterAt(Board& board, bool white, int kingSquare, bool store);
// The shelter of both kings into the dynamic opening accumulators.
void EvaluateShelter(Board& board);
void EvaluateWhiteKingZone(Board& board);
void EvaluateBlackKingZone(Board& board);

} // namespace tarno
