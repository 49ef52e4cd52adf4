#pragma once
// Square-set helpers shared by the pawn and piece stages. "Ahead" and
// "behind" are from the colour's side: White moves up the board, Black down.

#include <algorithm>
#include <cstdlib>

#include "board/rays.h"

namespace velsun {

constexpr Bitboard east(Bitboard b) { return (b & ~FileH) << 1; }
constexpr Bitboard west(Bitboard b) { return (b & ~FileA) >> 1; }
constexpr Bitboard sideways(Bitboard b) { return east(b) | west(b); }

constexpr Bitboard fillNorth(Bitboard b)
{
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
constexpr Bitboard fillSouth(Bitboard b)
{
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}
// Every square of the files the set touches.
constexpr Bitboard fileFill(Bitboard b) { return fillNorth(fillSouth(b)); }
// The files of a set as an 8-bit mask (bit 0 = a-file).
constexpr int fileMaskOf(Bitboard b) { return static_cast<int>(fillSouth(b) & 0xff); }

constexpr Bitboard forward(int colour, Bitboard b) { return colour == 0 ? b << 8 : b >> 8; }
constexpr Bitboard backward(int colour, Bitboard b) { return colour == 0 ? b >> 8 : b << 8; }
// The set and every square ahead of it (inclusive) / behind it.
constexpr Bitboard fillAhead(int colour, Bitboard b) { return colour == 0 ? fillNorth(b) : fillSouth(b); }
constexpr Bitboard fillBehind(int colour, Bitboard b) { return colour == 0 ? fillSouth(b) : fillNorth(b); }
// Squares strictly ahead of / behind some square of the set on its file.
constexpr Bitboard aheadOf(int colour, Bitboard b) { return fillAhead(colour, forward(colour, b)); }
constexpr Bitboard behindOf(int colour, Bitboard b) { return fillBehind(colour, backward(colour, b)); }

// Rank index counted from the colour's own first rank.
constexpr int relativeRank(int colour, int square) { return colour == 0 ? square >> 3 : 7 - (square >> 3); }
// A rank counted from the colour's side as a set.
constexpr Bitboard relativeRankSet(int colour, int r) { return Rank1 << (8 * (colour == 0 ? r : 7 - r)); }
constexpr int squareAhead(int colour, int square) { return colour == 0 ? square + 8 : square - 8; }

// Every square on the ranks ahead of / behind the square's rank.
constexpr Bitboard ranksAbove(int square) { return rankOf(square) == 7 ? 0 : ~Bitboard{0} << (8 * (rankOf(square) + 1)); }
constexpr Bitboard ranksBelow(int square) { return (Bitboard{1} << (8 * rankOf(square))) - 1; }
constexpr Bitboard ranksAhead(int colour, int square) { return colour == 0 ? ranksAbove(square) : ranksBelow(square); }
constexpr Bitboard ranksBehind(int colour, int square) { return colour == 0 ? ranksBelow(square) : ranksAbove(square); }

inline int chebyshev(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

} // namespace velsun
