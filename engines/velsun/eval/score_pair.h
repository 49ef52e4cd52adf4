#pragma once
// Middle-game and end-game values in one 64-bit word: end game in bits 0-30,
// middle game in bits 32-62, each a 31-bit two's-complement number; bits 31
// and 63 are always clear.

#include <cstdint>

namespace velsun {

using ScorePair = std::uint64_t;

constexpr std::uint64_t PairHalves = 0x7fffffff7fffffffULL;

constexpr ScorePair makePair(std::int64_t mg, std::int64_t eg)
{
    return (static_cast<std::uint64_t>(mg) & 0x7fffffff) << 32 | (static_cast<std::uint64_t>(eg) & 0x7fffffff);
}
constexpr std::int32_t halfValue(std::uint64_t bits31)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits31 << 1)) >> 1;
}
constexpr std::int32_t mgOf(ScorePair p) { return halfValue((p >> 32) & 0x7fffffff); }
constexpr std::int32_t egOf(ScorePair p) { return halfValue(p & 0x7fffffff); }
constexpr ScorePair pairAdd(ScorePair a, ScorePair b) { return (a + b) & PairHalves; }
constexpr ScorePair pairNegate(ScorePair a) { return (0x8000000080000000ULL - a) & PairHalves; }
constexpr ScorePair pairSubtract(ScorePair a, ScorePair b) { return pairAdd(a, pairNegate(b)); }
constexpr ScorePair pairMultiply(ScorePair a, ScorePair b)
{
    return makePair(static_cast<std::int64_t>(mgOf(a)) * mgOf(b), static_cast<std::int64_t>(egOf(a)) * egOf(b));
}
constexpr ScorePair pairTimes(ScorePair a, int n) { return pairMultiply(a, makePair(n, n)); }

} // namespace velsun
