#pragma once
// The evaluation's fixed square tables. Rows run from rank 8 down to rank 1,
// files a..h; a colour-indexed table holds White's rows and Black's mirror.

#include <array>

#include "eval/knight_square.h"

namespace keltu::evaltables {

using SquareTable = std::array<int, 89>;
using Rows = int[8][8];

constexpr SquareTable fromRows(const Rows& rows) {
    SquareTable t{};
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 1; file <= 8; ++file) t[10 * rank + file] = rows[8 - rank][file - 1];
    return t;
}

constexpr SquareTable mirrored(const SquareTable& white) {
    SquareTable t{};
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 1; file <= 8; ++file) t[10 * rank + file] = white[10 * (9 - rank) + file];
    return t;
}

// A table given by a test of the square's file and rank.
template <typename Pred>
constexpr SquareTable bySquare(Pred pred) {
    SquareTable t{};
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 1; file <= 8; ++file) t[10 * rank + file] = pred(file, rank);
    return t;
}

constexpr SquareTable wingOf = bySquare([](int f, int) { return f >= 5 ? 1 : 0; });
constexpr SquareTable cornerSquare =
    bySquare([](int f, int r) { return (f == 1 || f == 8) && (r == 1 || r == 8) ? 1 : 0; });
constexpr SquareTable rimSquare =
    bySquare([](int f, int r) { return f == 1 || f == 8 || r == 1 || r == 8 ? 1 : 0; });
constexpr SquareTable stormExempt =
    bySquare([](int f, int r) { return (f == 4 || f == 5) && (r == 4 || r == 5) ? 1 : 0; });
// a8, h1 and every square of their colour.
constexpr SquareTable lightSquare = bySquare([](int f, int r) { return (f + r) % 2; });

constexpr Rows queenCentreRows = {
    {0, 0, 0, 0, 0, 0, 0, 0},      {2, 5, 9, 9, 9, 9, 5, 2},    {5, 9, 10, 12, 12, 10, 9, 5},
    {7, 10, 12, 15, 15, 12, 10, 7}, {7, 10, 12, 15, 15, 12, 10, 7}, {5, 9, 10, 12, 12, 10, 9, 5},
    {2, 5, 9, 9, 9, 9, 5, 2},      {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr SquareTable queenCentre = fromRows(queenCentreRows);

constexpr SquareTable knightSquareWhite = fromRows(knightSquareRows);
constexpr SquareTable knightSquareTable[2] = {knightSquareWhite, mirrored(knightSquareWhite)};

constexpr SquareTable knightOutpostCentre[2] = {
    bySquare([](int f, int r) { return (f == 4 || f == 5) && r == 5 ? 1 : 0; }),
    bySquare([](int f, int r) { return (f == 4 || f == 5) && r == 4 ? 1 : 0; }),
};
constexpr SquareTable knightOutpostZone[2] = {
    bySquare([](int f, int r) { return f >= 3 && f <= 6 && r >= 4 && r <= 6 ? 1 : 0; }),
    bySquare([](int f, int r) { return f >= 3 && f <= 6 && r >= 3 && r <= 5 ? 1 : 0; }),
};

constexpr Rows bishopSquareRows = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 3, 1, 1, 1, 1, 3, 0},   {0, 2, 4, 3, 3, 4, 2, 0},
    {0, 2, 5, 10, 10, 5, 2, 0}, {0, 2, 5, 10, 10, 5, 2, 0}, {0, 2, 4, 3, 3, 4, 2, 0},
    {0, 3, 1, 1, 1, 1, 3, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr SquareTable bishopSquare = fromRows(bishopSquareRows);

constexpr Rows bishopReachRows = {
    {0, 1, 1, 1, 1, 1, 1, 0}, {1, 2, 1, 1, 1, 1, 2, 1}, {1, 2, 3, 2, 2, 3, 2, 1},
    {1, 2, 2, 8, 8, 2, 2, 1}, {1, 2, 2, 8, 8, 2, 2, 1}, {1, 2, 3, 2, 2, 3, 2, 1},
    {1, 2, 1, 1, 1, 1, 2, 1}, {0, 1, 1, 1, 1, 1, 1, 0},
};
constexpr SquareTable bishopReach = fromRows(bishopReachRows);

constexpr Rows rookSideReachRows = {
    {0, 0, 1, 1, 1, 1, 0, 0}, {0, 1, 1, 2, 2, 1, 1, 0}, {1, 1, 1, 2, 2, 1, 1, 1},
    {1, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 2, 1, 1, 1},
    {0, 1, 1, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 0, 0},
};
constexpr SquareTable rookSideReach = fromRows(rookSideReachRows);

// [0] while the side has at least 13 piece points, [1] below.
constexpr Rows rookFileReachRows0 = {
    {0, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 2, 3, 3, 2, 1, 1},   {2, 3, 5, 5, 5, 5, 3, 2},
    {2, 3, 6, 11, 11, 6, 3, 2}, {2, 3, 6, 11, 11, 6, 3, 2}, {2, 3, 5, 5, 5, 5, 3, 2},
    {1, 1, 2, 3, 3, 2, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 0},
};
constexpr Rows rookFileReachRows1 = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 3, 3, 2, 2, 2}, {2, 2, 2, 3, 3, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 1, 1, 1},
};
constexpr SquareTable rookFileReach[2] = {fromRows(rookFileReachRows0), fromRows(rookFileReachRows1)};

constexpr Rows kingExposureRows = {
    {1, 0, 4, 9, 8, 4, 0, 1},         {4, 4, 7, 16, 16, 7, 4, 4},       {25, 30, 40, 50, 50, 40, 30, 25},
    {55, 60, 70, 90, 90, 70, 60, 55}, {55, 60, 70, 90, 90, 70, 60, 55}, {25, 30, 40, 50, 50, 40, 30, 25},
    {4, 4, 7, 16, 16, 7, 4, 4},       {1, 0, 4, 9, 8, 4, 0, 1},
};
constexpr SquareTable kingExposure = fromRows(kingExposureRows);

constexpr Rows kingEndgameRows = {
    {0, 2, 6, 7, 7, 6, 2, 0},       {5, 8, 16, 17, 17, 16, 8, 5},   {6, 10, 25, 30, 30, 25, 10, 6},
    {9, 15, 34, 49, 49, 34, 15, 9}, {9, 15, 30, 40, 40, 30, 15, 9}, {6, 10, 25, 30, 30, 25, 10, 6},
    {5, 8, 16, 17, 17, 16, 8, 5},   {0, 2, 6, 7, 7, 6, 2, 0},
};
constexpr SquareTable kingEndgameWhite = fromRows(kingEndgameRows);
constexpr SquareTable kingEndgame[2] = {kingEndgameWhite, mirrored(kingEndgameWhite)};

constexpr Rows kingMiddleRows = {
    {0, 2, 3, 3, 3, 3, 2, 0},    {1, 4, 7, 7, 7, 7, 4, 1},    {3, 5, 10, 10, 10, 10, 5, 3},
    {3, 5, 10, 10, 10, 10, 5, 3}, {3, 5, 10, 10, 10, 10, 5, 3}, {3, 5, 10, 10, 10, 10, 5, 3},
    {1, 4, 7, 7, 7, 7, 4, 1},    {0, 2, 3, 3, 3, 3, 2, 0},
};
constexpr SquareTable kingMiddle = fromRows(kingMiddleRows);

constexpr SquareTable castledZoneWhite =
    bySquare([](int f, int r) { return r == 1 || (r == 2 && f != 4 && f != 5) ? 1 : 0; });
constexpr SquareTable castledZone[2] = {castledZoneWhite, mirrored(castledZoneWhite)};

// By relative rank 2..7 (index 0..1 unused).
constexpr int passedProtected[8] = {0, 0, 70, 70, 95, 135, 192, 240};
constexpr int passedNeighbour[8] = {0, 0, 70, 70, 95, 130, 170, 215};
constexpr int passedAlone[8] = {0, 0, 70, 70, 95, 125, 170, 210};

constexpr Rows pawnNeighbourRows = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {17, 18, 22, 24, 24, 21, 18, 17}, {12, 12, 14, 16, 16, 14, 12, 12},
    {6, 7, 9, 11, 11, 9, 7, 6},       {1, 1, 1, 3, 3, 1, 1, 1},         {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr SquareTable pawnNeighbourWhite = fromRows(pawnNeighbourRows);
constexpr SquareTable pawnNeighbourBonus[2] = {pawnNeighbourWhite, mirrored(pawnNeighbourWhite)};
constexpr SquareTable pawnAloneWhite =
    bySquare([](int, int r) { return r == 4 ? 1 : r == 5 ? 3 : r == 6 ? 5 : r == 7 ? 7 : 0; });
constexpr SquareTable pawnAloneBonus[2] = {pawnAloneWhite, mirrored(pawnAloneWhite)};

// By file 1..8.
constexpr int doubledByFile[10] = {0, 27, 24, 20, 13, 13, 20, 24, 27, 0};
constexpr int isolatedByFile[10] = {0, 11, 14, 26, 30, 30, 26, 14, 11, 0};

constexpr SquareTable promotionSquare[2] = {
    bySquare([](int f, int) { return 80 + f; }),
    bySquare([](int f, int) { return 10 + f; }),
};

// [O has pawns on its second rank][rooks 0..2].
constexpr int rookSeventh[2][3] = {{0, 35, 125}, {0, 51, 160}};
constexpr int rookSeventhKingAway[3] = {0, 17, 43};
constexpr int earlyQueen[9] = {0, 0, 20, 40, 60, 60, 60, 60, 60};
constexpr int knightVsNoKnight[9] = {0, 2, 10, 25, 50, 85, 85, 85, 85};

// Knight, rook and queen codes of either colour.
constexpr int discoverer[16] = {0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0};

} // namespace keltu::evaltables
