#include "eval/square_tables.h"

#include <algorithm>

#include "board/board.h"

namespace tarno {

SquareTable PawnOpening, PawnEndgame;
SquareTable KnightOpening, KnightEndgame;
SquareTable BishopOpening, BishopEndgame;
SquareTable RookOpening, RookEndgame;
SquareTable QueenOpening, QueenEndgame;
SquareTable KingOpening, KingEndgame;
SquareTable MobilitySafeOpening, MobilityUnsafeOpening;
SquareTable MobilitySafeEndgame, MobilityUnsafeEndgame;
SquareTable KnightOutpost, KingAttackBase;
SquareTable IsolatedPawnOpening, IsolatedPawnEndgame;
SquareTable MopUpEdge, BishopKnightCorner, LightSquare;

std::int32_t OpeningSquareValue[13][224];
std::int32_t EndgameSquareValue[13][224];

namespace {

using Grid = std::int32_t[64];

// Rows from the owner's rank 8 down to rank 1.
const Grid kPawnOpening = {
    -15, -5, 0, 5, 5, 0, -5, -15,
    -15, -5, 5, 15, 15, 5, -5, -15,
    -15, -5, 5, 15, 15, 5, -5, -15,
    -15, -5, 10, 20, 20, 10, -5, -15,
    -15, -5, 20, 40, 40, 20, -5, -15,
    -15, -5, 10, 20, 20, 10, -5, -15,
    -15, -5, 0, 5, 5, 0, -5, -15,
    -15, -5, 0, 5, 5, 0, -5, -15,
};
const Grid kKnightOpening = {
    -85, -25, -15, -10, -10, -15, -25, -85,
    -25, -10, 10, 15, 15, 10, -10, -25,
    -15, 10, 15, 20, 20, 15, 10, -15,
    -15, 10, 15, 20, 20, 15, 10, -15,
    -20, 5, 10, 15, 15, 10, 5, -20,
    -25, -5, 0, 0, 0, 0, -5, -25,
    -35, -25, -15, -10, -10, -15, -25, -35,
    -40, -40, -30, -25, -25, -30, -40, -40,
};
const Grid kKnightEndgame = {
    -60, -40, -30, -20, -20, -30, -40, -60,
    -40, -30, -20, -5, -5, -20, -30, -40,
    -30, -5, 10, 30, 30, 10, -5, -30,
    -30, -5, 10, 40, 40, 10, -5, -30,
    -30, -5, 10, 40, 40, 10, -5, -30,
    -30, -10, 10, 30, 30, 10, -10, -30,
    -40, -30, -20, -5, -5, -20, -30, -40,
    -60, -40, -30, -20, -20, -30, -40, -60,
};
const Grid kBishopOpening = {
    -25, -5, -5, -5, -5, -5, -5, -25,
    -5, 5, 5, 5, 5, 5, 5, -5,
    -3, 3, 5, 5, 5, 5, 3, -3,
    -3, 3, 4, 6, 6, 4, 3, -3,
    -3, 3, 4, 6, 6, 4, 3, -3,
    -3, 3, 3, 3, 3, 3, 3, -3,
    -4, 6, 3, 0, 0, 3, 6, -4,
    -6, -12, -18, -24, -24, -18, -12, -6,
};
const Grid kBishopEndgame = {
    -5, -4, -2, -1, -1, -2, -4, -5,
    -3, 0, 3, 5, 5, 3, 0, -3,
    0, 3, 5, 8, 8, 5, 3, 0,
    3, 5, 8, 10, 10, 8, 5, 3,
    3, 5, 8, 10, 10, 8, 5, 3,
    0, 3, 5, 8, 8, 5, 3, 0,
    -3, 0, 3, 5, 5, 3, 0, -5,
    -5, -4, -2, -1, -1, -2, -4, -5,
};
const Grid kRookOpening = {
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 0, 3, 3, 0, -10, -20,
    -20, -10, 2, 6, 6, 2, -10, -20,
    -10, -4, 2, 6, 6, 2, -4, -10,
};
const Grid kRookEndgame = {
    -10, -5, 0, 0, 0, 0, -5, -10,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -5, 0, 0, 0, 0, 0, 0, -5,
    -10, -5, 0, 0, 0, 0, -5, -10,
};
const Grid kQueenEndgame = {
    -10, -8, -4, -2, -2, -4, -8, -10,
    -5, 0, 5, 10, 10, 5, 0, -5,
    0, 5, 10, 15, 15, 10, 5, 0,
    5, 10, 15, 20, 20, 15, 10, 5,
    5, 10, 15, 20, 20, 15, 10, 5,
    0, 5, 10, 15, 15, 10, 5, 0,
    -5, 0, 5, 10, 10, 5, 0, -5,
    -10, -8, -4, -2, -2, -4, -8, -10,
};
const Grid kMobilitySafeOpening = {
    2, 4, 4, 4, 4, 4, 4, 2,
    2, 4, 4, 4, 4, 4, 4, 2,
    2, 4, 6, 6, 6, 6, 4, 2,
    0, 2, 4, 6, 6, 4, 2, 0,
    0, 2, 4, 6, 6, 4, 2, 0,
    0, 2, 4, 4, 4, 4, 2, 0,
    0, 2, 2, 2, 2, 2, 2, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kMobilitySafeEndgame = {
    3, 3, 3, 3, 3, 3, 3, 3,
    2, 2, 3, 3, 3, 3, 2, 2,
    1, 2, 3, 3, 3, 3, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 1,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kMobilityUnsafeEndgame = {
    4, 5, 5, 5, 5, 5, 5, 4,
    3, 4, 4, 5, 5, 4, 4, 3,
    2, 3, 4, 4, 4, 4, 3, 2,
    1, 2, 3, 4, 4, 3, 2, 1,
    1, 1, 2, 3, 3, 2, 1, 1,
    1, 1, 2, 2, 2, 2, 1, 1,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kKnightOutpost = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 8, 12, 12, 8, 0, 0,
    0, 0, 24, 32, 32, 24, 0, 0,
    0, 0, 16, 24, 24, 16, 0, 0,
    0, 0, 0, 6, 6, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kIsolatedPawnOpening = {
    0, 0, 0, 0, 0, 0, 0, 0,
    28, 30, 32, 34, 34, 32, 30, 28,
    28, 30, 32, 34, 34, 32, 30, 28,
    28, 30, 32, 34, 34, 32, 30, 28,
    26, 28, 30, 32, 32, 30, 28, 26,
    24, 26, 28, 30, 30, 28, 26, 24,
    24, 26, 26, 30, 30, 26, 26, 24,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kIsolatedPawnEndgame = {
    0, 0, 0, 0, 0, 0, 0, 0,
    28, 30, 32, 34, 34, 32, 30, 28,
    30, 32, 34, 36, 36, 34, 32, 30,
    32, 34, 36, 38, 38, 36, 34, 32,
    34, 36, 38, 40, 40, 38, 36, 34,
    36, 38, 40, 42, 42, 40, 38, 36,
    38, 40, 42, 44, 44, 42, 40, 38,
    0, 0, 0, 0, 0, 0, 0, 0,
};
const Grid kBishopKnightCorner = {
    280, 216, 160, 112, 72, 40, 16, 0,
    216, 216, 160, 112, 72, 40, 16, 16,
    160, 160, 160, 112, 72, 40, 40, 40,
    112, 112, 112, 112, 72, 72, 72, 72,
    72, 72, 72, 72, 112, 112, 112, 112,
    40, 40, 40, 72, 112, 160, 160, 160,
    16, 16, 40, 72, 112, 160, 216, 216,
    0, 16, 40, 72, 112, 160, 216, 280,
};

int EdgeSteps(int f, int r) { return std::min(f, 7 - f) + std::min(r, 7 - r); }

// Grids given by a rule of row r (0 = owner's rank 8) and column f.
template <typename Rule>
void ExpandRule(SquareTable& table, Rule rule)
{
    Grid grid;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            grid[r * 8 + f] = rule(r, f);
    ExpandSquareTable(table, grid);
}

void FillPieceSquareValues()
{
    const SquareTable* opening[6] = {&PawnOpening, &KnightOpening, &BishopOpening,
                                     &RookOpening, &QueenOpening, &KingOpening};
    const SquareTable* endgame[6] = {&PawnEndgame, &KnightEndgame, &BishopEndgame,
                                     &RookEndgame, &QueenEndgame, &KingEndgame};
    for (int s = 0; s < 224; ++s) {
        OpeningSquareValue[0][s] = 0;
        EndgameSquareValue[0][s] = 0;
    }
    for (int code = 1; code <= 12; ++code) {
        int kind = (code - 1) / 2;
        int colour = IsWhiteCode(code) ? 0 : 1;
        int sign = colour == 0 ? 1 : -1;
        for (int s = 0; s < 224; ++s) {
            OpeningSquareValue[code][s] = sign * (*opening[kind])[colour][s];
            EndgameSquareValue[code][s] = sign * (*endgame[kind])[colour][s];
        }
    }
}

} // namespace

void ExpandSquareTable(SquareTable& table, const std::int32_t (&grid)[64])
{
    for (int s = 0; s < 224; ++s) {
        table[0][s] = 0;
        table[1][s] = 0;
        if (!IsOnBoard(s))
            continue;
        int rank = RankOf(s), file = FileOf(s);
        table[0][s] = grid[(7 - rank) * 8 + file];
        table[1][s] = grid[rank * 8 + file];
    }
}

void BuildSquareTables()
{
    ExpandSquareTable(PawnOpening, kPawnOpening);
    ExpandRule(PawnEndgame, [](int r, int) { return r == 1 ? 60 : r == 2 ? 40 : r == 3 ? 20 : r == 4 ? 10 : 0; });
    ExpandSquareTable(KnightOpening, kKnightOpening);
    ExpandSquareTable(KnightEndgame, kKnightEndgame);
    ExpandSquareTable(BishopOpening, kBishopOpening);
    ExpandSquareTable(BishopEndgame, kBishopEndgame);
    ExpandSquareTable(RookOpening, kRookOpening);
    ExpandSquareTable(RookEndgame, kRookEndgame);
    ExpandRule(QueenOpening, [](int r, int) { return r == 7 ? -5 : 0; });
    ExpandSquareTable(QueenEndgame, kQueenEndgame);
    ExpandRule(KingOpening, [](int, int) { return 0; });
    ExpandRule(KingEndgame, [](int r, int f) { return 5 * EdgeSteps(f, r); });
    ExpandSquareTable(MobilitySafeOpening, kMobilitySafeOpening);
    ExpandSquareTable(MobilityUnsafeOpening, kMobilitySafeOpening);
    ExpandSquareTable(MobilitySafeEndgame, kMobilitySafeEndgame);
    ExpandSquareTable(MobilityUnsafeEndgame, kMobilityUnsafeEndgame);
    ExpandSquareTable(KnightOutpost, kKnightOutpost);
    ExpandRule(KingAttackBase, [](int r, int f) {
        static const int rank2[8] = {1, 1, 2, 2, 2, 2, 1, 1};
        static const int rank1[8] = {1, 0, 0, 1, 1, 0, 0, 1};
        return r <= 4 ? 5 : r == 5 ? 3 : r == 6 ? rank2[f] : rank1[f];
    });
    ExpandSquareTable(IsolatedPawnOpening, kIsolatedPawnOpening);
    ExpandSquareTable(IsolatedPawnEndgame, kIsolatedPawnEndgame);
    ExpandRule(MopUpEdge, [](int r, int f) { return 70 - 10 * EdgeSteps(f, r); });
    ExpandSquareTable(BishopKnightCorner, kBishopKnightCorner);
    ExpandRule(LightSquare, [](int r, int f) { return (f + r) % 2 == 0 ? 1 : 0; });
    FillPieceSquareValues();
}

} // namespace tarno
