#pragma once
// Square tables: each written as an 8 x 8 grid from its owner's side and
// expanded into a White copy [0] and a Black copy [1] over the 224 squares.

#include <cstdint>

namespace tarno {

using SquareTable = std::int32_t[2][224];

extern SquareTable PawnOpening, PawnEndgame;
extern SquareTable KnightOpening, KnightEndgame;
extern SquareTable BishopOpening, BishopEndgame;
extern SquareTable RookOpening, RookEndgame;
extern SquareTable QueenOpening, QueenEndgame;
extern SquareTable KingOpening, KingEndgame;
extern SquareTable MobilitySafeOpening, MobilityUnsafeOpening;
extern SquareTable MobilitySafeEndgame, MobilityUnsafeEndgame;
extern SquareTable KnightOutpost, KingAttackBase;
extern SquareTable IsolatedPawnOpening, IsolatedPawnEndgame;
extern SquareTable MopUpEdge, BishopKnightCorner, LightSquare;

// The piece-square values a piece of each code adds to the board's opening
// and endgame sums at a square (negated for Black), from the pairs above.
extern std::int32_t OpeningSquareValue[13][224];
extern std::int32_t EndgameSquareValue[13][224];

// Grid row 0 is the owner's eighth rank, column 0 file a.
void ExpandSquareTable(SquareTable& table, const std::int32_t (&grid)[64]);

// Fills every square table (part of InitEvaluationTables).
void BuildSquareTables();

} // namespace tarno
