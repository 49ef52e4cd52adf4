#pragma once
// Constant tables of the evaluation: values for white men, row 0 = rank 8;
// a black man uses the entry of its mirrored square.

namespace torvek {

extern const int PawnTable[64];
extern const int KnightTable[64];
extern const int BishopTable[64];
extern const int RookTable[64];
extern const int QueenTable[64];
extern const int EarlyQueenTable[64];
extern const int KingMiddleTable[64];
extern const int KingEndTable[64];
extern const int OutpostTable[64];
extern const int RookMobilityBonus[32];
extern const int SeventhRankBonus[8];
extern const int BishopPairBonus[17];

} // namespace torvek
