#pragma once
// Evaluation tables (mid-game, end-game pairs in thousandths of a pawn), per colour:
// Black's copy is the vertical mirror of White's, so each side reads its own view.
#include <cstdint>

namespace miret {

using ScorePair = int[2];

struct ColourEvalTables {
  int pieceSquare[7][64][2];  // by piece type; index 0 unused
  int passedPawn[64][2];
  int unusedPawnTable[64][2];
  int isolatedOpposed[64][2];
  int isolatedUnopposed[64][2];
  int doubled[64][2];
  int shelter[64][2];
  int farWing[64][2];  // only the first value is read
  int knightOutpost[64][2];
  int kingDanger[64];
};

const ColourEvalTables& evalTables(int colour);

extern const int KnightMobility[9][2];
extern const int BishopMobility[14][2];
extern const int RookMobility[15][2];
extern const int QueenMobility[28][2];
extern const int KingDangerCurve[50];
extern const int RookHalfOpenFile[8][2];
extern const int RookOpenFile[8][2];

}  // namespace miret
