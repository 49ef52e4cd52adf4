#pragma once
// Square-set tables filled at start-up.

#include "board/move.h"

namespace velsun {

extern Bitboard squareBit[64];
// All squares of the three files centred on the square's file (a: a-c, h: f-h).
extern Bitboard threeFileMask[64];
// Neighbouring files of the square's file: White ranks 1..rank, Black rank..8.
extern Bitboard adjacentFilesUpToRank[2][64];

void initSquareBits();
void initFileMasks();

} // namespace velsun
