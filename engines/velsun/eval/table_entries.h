#pragma once
// Entries of the per-thread evaluation tables.

#include <cstdint>

namespace velsun {

struct EvalCacheEntry {
    std::uint64_t key;
    std::int32_t score;
};
static_assert(sizeof(EvalCacheEntry) == 16);

struct MaterialEntry {
    std::uint64_t key;
    double scale;
    std::int32_t score;
};
static_assert(sizeof(MaterialEntry) == 24);

struct PawnEntry {
    std::uint64_t key;
    std::uint64_t pawnScore;           // score pair, White minus Black
    std::int16_t shelterIndex[2];
    std::uint8_t passedSquares[2][8];  // ascending, ended by 0 when fewer than 8
    std::uint8_t fileSpan[2];
    std::uint8_t locked;
};
static_assert(sizeof(PawnEntry) == 40);

} // namespace velsun
