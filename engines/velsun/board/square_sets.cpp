#include "board/square_sets.h"

#include <bit>

namespace velsun {

Bitboard squareBit[64];
Bitboard threeFileMask[64];
Bitboard adjacentFilesUpToRank[2][64];

namespace {

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;

Bitboard east(Bitboard b) { return (b & ~FileH) << 1; }
Bitboard west(Bitboard b) { return (b & ~FileA) >> 1; }

Bitboard spreadOverRanks(Bitboard b)
{
    Bitboard rankOne = 0;
    for (int r = 0; r < 8; ++r)
        rankOne |= b >> (8 * r) & 0xff;
    return rankOne * FileA;
}

// Squares of the neighbouring files strictly in front of `sq` for `colour`.
Bitboard adjacentFront(int colour, int sq)
{
    Bitboard files = spreadOverRanks(east(squareBit[sq]) | west(squareBit[sq]));
    Bitboard front = 0;
    for (int r = 0; r < 8; ++r)
        if (colour == 0 ? r > rankOf(sq) : r < rankOf(sq))
            front |= Bitboard{0xff} << (8 * r);
    return files & front;
}

} // namespace

void initSquareBits()
{
    for (int sq = 0; sq < 64; ++sq)
        squareBit[sq] = Bitboard{1} << sq;
}

void initFileMasks()
{
    for (int sq = 0; sq < 64; ++sq) {
        Bitboard b = squareBit[sq];
        Bitboard m = b | east(b);
        if (std::popcount(m) == 1)
            m |= west(m);
        m |= west(m);
        if (std::popcount(m) == 2)
            m |= east(m);
        threeFileMask[sq] = spreadOverRanks(m);
        Bitboard blackFront = adjacentFront(1, sq);
        Bitboard whiteFront = adjacentFront(0, sq);
        adjacentFilesUpToRank[0][sq] = blackFront | blackFront << 8;
        adjacentFilesUpToRank[1][sq] = whiteFront | whiteFront >> 8;
    }
}

} // namespace velsun
