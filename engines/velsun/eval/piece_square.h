#pragma once
// Packed piece-square values read by make move: two 31-bit halves per
// (colour, type, square), indexed like the Zobrist keys. Filled by the
// evaluation's table set-up; all zero before it runs.

#include <cstdint>

namespace velsun {

extern std::uint64_t pieceSquareValue[1024];

constexpr std::uint64_t PairMask = 0x7fffffff7fffffffULL;
inline std::uint64_t pairAdd(std::uint64_t a, std::uint64_t v) { return (a + v) & PairMask; }
inline std::uint64_t pairSubtract(std::uint64_t a, std::uint64_t v)
{
    return (a + ((0x8000000080000000ULL - v) & PairMask)) & PairMask;
}

} // namespace velsun
