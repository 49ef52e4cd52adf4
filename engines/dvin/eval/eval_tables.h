#pragma once
// Start-up data of the evaluation and the endgame recognisers.

#include <cstddef>
#include <cstdint>

#include "board/position.h"

namespace dvin {

extern int diag_mobility_a1h8[64][64], diag_mobility_a8h1[64][64];
extern u64 king_zone_up2[64], king_zone_down2[64];
extern u64 knight_zone_up[64], knight_zone_down[64];
extern u64 king_front_up[64], king_front_down[64];
extern std::int8_t distance[64][64];
extern u64 near_corner_squares[4];
extern u64 corner_squares;

// Answers 1 with a score (side to move's view) and a bound, or 0 to decline.
using Recogniser = int (*)(const Position& p, int& score, int& bound);
extern Recogniser recogniser_table[32][32];

constexpr std::size_t ENDGAME_TABLE_SIZES[6] = {14784, 14784, 29568, 29568, 98304, 98304};
extern std::uint8_t kqkStrong[14784], kqkWeak[14784];
extern std::uint8_t krkStrong[29568], krkWeak[29568];
extern std::uint8_t kpkStrong[98304], kpkWeak[98304];
std::uint8_t* endgame_table(int index);

void eval_tables_init();
void endgame_tables_init();
// Unpacks one table: escape byte first, then literals, escape 0 for the escape
// itself, escape + length + distance (base-128, most significant group first)
// for a copy. Returns the bytes written; never reads or writes out of bounds.
std::size_t data_unpack(const std::uint8_t* packed, std::size_t length, std::uint8_t* dest, std::size_t destSize);
void endgame_data_unpack();
void eval_cache_clear();

} // namespace dvin
