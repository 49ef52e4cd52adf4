// Enumeration tables: for each kind of man the squares it may occupy against
// the king of the other side, and per king pair the offset at which the
// placements of a group of one, two or three men begin. Built once by
// BuildEnumerationTables and only read afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// Enumeration kinds, named by the letters of "pPNBRQ". Kind p is a pawn of the
// side whose own king is the second king; P and the pieces are men of the side
// to move, enumerated against the other side's king.
enum EnumerationKind : int { kKindp = 0, kKindP = 1, kKindN = 2, kKindB = 3, kKindR = 4, kKindQ = 5 };
inline constexpr int kEnumerationKinds = 6;
inline constexpr uint8_t kNotEnumerated = 255;

// [kind] -> 64 x 64 bytes, [second king * 64 + square]: the square's number
// among the enumerated squares, or 255.
extern uint8_t* EnumeratedSquareRank[kEnumerationKinds];
// [kind][second king]: the number of enumerated squares.
extern uint8_t EnumeratedSquareCount[kEnumerationKinds][64];

// Base offsets per king-pair number (1806 entries with pawns, 462 without) for
// groups of men in decreasing order of kind, and their totals. Combinations that
// no table uses stay null.
extern int32_t* PawnOneManBase[kEnumerationKinds];
extern int32_t PawnOneManTotal[kEnumerationKinds];
extern int32_t* PawnlessOneManBase[kEnumerationKinds];
extern int32_t PawnlessOneManTotal[kEnumerationKinds];
extern int32_t* PawnTwoMenBase[kEnumerationKinds][kEnumerationKinds];
extern int32_t PawnTwoMenTotal[kEnumerationKinds][kEnumerationKinds];
extern int32_t* PawnlessTwoMenBase[kEnumerationKinds][kEnumerationKinds];
extern int32_t PawnlessTwoMenTotal[kEnumerationKinds][kEnumerationKinds];
extern int32_t* PawnThreeMenBase[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
extern int32_t PawnThreeMenTotal[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
extern int32_t* PawnlessThreeMenBase[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];
extern int32_t PawnlessThreeMenTotal[kEnumerationKinds][kEnumerationKinds][kEnumerationKinds];

extern uint8_t EnumerationBuilt;

using KingPairTable = std::array<std::array<int16_t, 64>, 64>;

// Builds every table on the first call; later calls do nothing. A failed
// allocation prints "*** Cannot allocate N bytes of memory" and exits with 1.
void BuildEnumerationTables();

// Fills one kind's 4096-byte rank block and its 64 counts.
void EnumerateKind(int kind, uint8_t* rankBlock, uint8_t* countRow);

// Fill a base table over the allowed pairs of kingPairs (in king-pair order)
// and store the total. Men of the same kind are like men, counted as a set.
void FillOneManBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* count, const uint8_t* rank,
                    int32_t* total);
void FillTwoMenBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* countI, const uint8_t* rankI,
                    const uint8_t* countJ, const uint8_t* rankJ, bool like, int32_t* total);
void FillThreeMenBase(int32_t* base, const KingPairTable& kingPairs, const uint8_t* countI, const uint8_t* rankI,
                      const uint8_t* countJ, const uint8_t* rankJ, const uint8_t* countM, const uint8_t* rankM,
                      bool likeIJ, bool likeJM, int32_t* total);

}  // namespace TABLEBASE_NS
