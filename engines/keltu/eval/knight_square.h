#pragma once
// Knight placement values, shared by the evaluation and the ordering of the
// knight target lists.

namespace keltu {

// White's values, rank 8 first, files a..h; Black's is the rank mirror.
constexpr int knightSquareRows[8][8] = {
    {0, 5, 7, 7, 7, 7, 5, 0},       {0, 8, 21, 23, 23, 21, 8, 0},
    {3, 21, 28, 29, 29, 28, 21, 3}, {4, 24, 31, 45, 45, 31, 24, 4},
    {4, 23, 28, 34, 34, 28, 23, 4}, {3, 21, 28, 28, 28, 28, 21, 3},
    {0, 8, 21, 23, 23, 21, 8, 0},   {0, 5, 7, 7, 7, 7, 5, 0},
};

// knightSquare(colour, square) for an on-board square.
constexpr int knightSquare(int colour, int square) {
    const int rank = square / 10, file = square % 10;
    const int whiteRank = colour == 0 ? rank : 9 - rank;
    return knightSquareRows[8 - whiteRank][file - 1];
}

} // namespace keltu
