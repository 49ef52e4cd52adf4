#pragma once
// Fixed hash-key tables. They are data: saved hash files hold raw keys.

#include <cstdint>

namespace velsun {

// (colour*8 + type)*64 + square; entries 0 and 1 are the side keys, 512 + square
// the en-passant keys.
extern const std::uint64_t zobristKeys[1024];
extern const std::uint64_t castleKeys[16];
// Same shape as zobristKeys; only the pawn and king rows are non-zero.
extern const std::uint64_t pawnKingKeys[1024];
// colour*16 + type*2 + d, d = 1 on a dark square; only bishops differ by d.
extern const std::uint64_t materialKeys[32];

// 1 on dark squares (a1 is dark).
constexpr int darkSquare(int square) { return ((square >> 3) + (square & 7) + 1) & 1; }

constexpr int zobristIndex(int colour, int type, int square) { return (colour * 8 + type) * 64 + square; }
constexpr int EnPassantKeys = 512;

} // namespace velsun
