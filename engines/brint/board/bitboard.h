#pragma once
// Bitboard helpers shared by every layer.

#include <cstdint>

#include "board/board.h"

namespace brint {

// The union of the bits of `count` squares given after it.
Bitboard square_set(int count, ...);

Bitboard bit_reverse(Bitboard x);

// Lowest set bit by the multiply-and-table method; 0 for an empty set.
int lowest_bit(Bitboard x);
int highest_bit(Bitboard x);
int population_count(Bitboard x);

inline int pop_lowest(Bitboard& x)
{
    const int sq = lowest_bit(x);
    x &= x - 1;
    return sq;
}

// The start set and every square a rook (bishop) on a start square reaches.
Bitboard orthogonal_fill(Bitboard occupancy, Bitboard start);
Bitboard diagonal_fill(Bitboard occupancy, Bitboard start);

// Squares from `square` (exclusive) to the edge; 0 for a direction that is
// not one of ±1, ±7, ±8, ±9.
Bitboard ray(int square, int direction);

// Squares strictly between a and b when b lies from a in `direction`.
Bitboard between(int a, int direction, int b);

} // namespace brint
