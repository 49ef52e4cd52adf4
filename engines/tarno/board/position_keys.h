#pragma once
// Fixed key halves of the position keys (compiled-in data, the same in every run).

#include <cstdint>

namespace tarno {

// Indexed by square * 13 + piece code; code 0 entries are 0.
extern const std::uint32_t SquareKeyLow[224 * 13];
extern const std::uint32_t SquareKeyHigh[224 * 13];
// Indexed by the whole castling field, has-castled bits included.
extern const std::uint32_t CastlingKey[64];
// Indexed by the en-passant square; entry 0 (none) is 0.
extern const std::uint32_t EnPassantKey[224];
// Index 1 when White is to move.
extern const std::uint32_t SideKey[2];

} // namespace tarno
