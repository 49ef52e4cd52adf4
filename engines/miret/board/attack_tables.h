#pragma once
// Fixed attack, line and distance tables, filled once by the first Position.
#include "board/bitboard.h"

namespace miret {

extern Bitboard KnightAttacks[64];
extern Bitboard KingAttacks[64];
extern Bitboard Between[64][64];   // squares strictly between two aligned squares
extern Bitboard QueenRays[64];     // empty-board queen attacks

extern uint8_t rankDistance[64][64];
extern uint8_t fileDistance[64][64];
extern uint8_t kingDistance[64][64];

void BuildKnightAttacks();
void BuildKingAttacks();
void BuildLineTables();
void BuildDistanceTables();

}  // namespace miret
