#include "eval/piece_values.h"

namespace torvek {

std::int32_t PieceValue[14] = {0, 100, 100, 300, 300, 50000, 50000, 500, 500, 900, 900, 300, 300, 0};
const int PhaseWeight[14] = {0, 0, 0, 3, 3, 0, 0, 5, 5, 9, 9, 3, 3, 0};

void SetPieceValues(int pawn, int knight, int bishop, int rook, int queen)
{
    const std::int32_t values[14] = {0, pawn, pawn, knight, knight, 50000, 50000,
                                     rook, rook, queen, queen, bishop, bishop, 0};
    for (int i = 0; i < 14; ++i) PieceValue[i] = values[i];
}

} // namespace torvek
