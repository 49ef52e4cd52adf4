#pragma once
// Squares, move words and their fields.

#include <cstdint>

namespace velsun {

using Bitboard = std::uint64_t;

// 16-bit move: to-square in bits 0-5, from-square in bits 6-11, type in 12-15.
using Move = std::uint16_t;

enum MoveType : int {
    Normal = 0,
    DoublePush = 1,
    EnPassant = 2,
    Castle = 3,
    PromoQueen = 4,
    PromoKnight = 5,
    PromoRook = 6,
    PromoBishop = 7,
};

constexpr int moveTo(Move m) { return m & 63; }
constexpr int moveFrom(Move m) { return (m >> 6) & 63; }
constexpr int moveType(Move m) { return m >> 12; }
constexpr Move makeMoveWord(int from, int to, int type = Normal)
{
    return static_cast<Move>(to | (from << 6) | (type << 12));
}

constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 3; }

} // namespace velsun
