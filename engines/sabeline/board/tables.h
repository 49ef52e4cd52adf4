#pragma once
// Fixed tables: leaper attacks, rays, between squares, file spans, magic
// slider lookups and Zobrist keys. Filled once at start-up, read-only after.

#include <cstdint>

#include "board/types.h"

namespace sabeline {

extern Bitboard KNIGHT_ATTACKS[64];
extern Bitboard KING_ATTACKS[64];
extern Bitboard RAYS_QUEEN[64];
extern Bitboard RAYS_ROOK[64];
extern Bitboard RAYS_BISHOP[64];
extern Bitboard BETWEEN[64][64];
extern Bitboard NORTH_SPAN[64];
extern Bitboard SOUTH_SPAN[64];

constexpr int ROOK_TABLE_SIZE = 102400;
constexpr int BISHOP_TABLE_SIZE = 5248;

extern Bitboard ROOK_MASK[64];
extern int ROOK_BITS[64];
extern int ROOK_OFFSET[64];
extern Bitboard ROOK_TABLE[ROOK_TABLE_SIZE];
extern Bitboard BISHOP_MASK[64];
extern int BISHOP_BITS[64];
extern int BISHOP_OFFSET[64];
extern Bitboard BISHOP_TABLE[BISHOP_TABLE_SIZE];
// The fixed factors (found once by tools/find_magics).
extern const Bitboard ROOK_MAGIC[64];
extern const Bitboard BISHOP_MAGIC[64];

extern Bitboard PIECE_KEYS[12][64];
extern Bitboard CASTLE_KEYS[16];
extern Bitboard EP_KEYS[64];
extern Bitboard SIDE_KEY;

// Relevant occupancy of a rook or bishop on `sq` (rays without their edge squares).
Bitboard rook_mask(int sq);
Bitboard bishop_mask(int sq);
// Index bits of the magic lookups by square.
int rook_bits(int sq);
int bishop_bits(int sq);
// Slow ray walks: the attack set under `occupancy`, blockers included.
Bitboard rook_walk(int sq, Bitboard occupancy);
Bitboard bishop_walk(int sq, Bitboard occupancy);
// The subset of `mask` that takes its j-th lowest square when bit j of `index` is set.
Bitboard mask_subset(Bitboard mask, int index);

void init_attack_tables();
void init_zobrist();
void init_leaper_and_ray_tables();
// All three in the start-up order, once per process.
void init_tables_once();

// Advances the key generator; returns bits 32-47 of its new state.
std::uint16_t next_draw();
// The key generator's state (1 at start).
extern std::uint64_t draw_state;

inline Bitboard rook_attacks(int sq, Bitboard occupancy)
{
    return ROOK_TABLE[ROOK_OFFSET[sq] + static_cast<int>(((occupancy & ROOK_MASK[sq]) * ROOK_MAGIC[sq]) >> (64 - ROOK_BITS[sq]))];
}
inline Bitboard bishop_attacks(int sq, Bitboard occupancy)
{
    return BISHOP_TABLE[BISHOP_OFFSET[sq] + static_cast<int>(((occupancy & BISHOP_MASK[sq]) * BISHOP_MAGIC[sq]) >> (64 - BISHOP_BITS[sq]))];
}
inline Bitboard queen_attacks(int sq, Bitboard occupancy)
{
    return rook_attacks(sq, occupancy) | bishop_attacks(sq, occupancy);
}

// Squares that the pawns of `color` in `pawns` attack.
inline Bitboard pawn_attacks(Bitboard pawns, int color)
{
    if (color == WHITE)
        return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
    return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

// Larger of the file and rank distance.
inline int king_distance(int a, int b)
{
    int df = file_of(a) - file_of(b);
    int dr = rank_of(a) - rank_of(b);
    if (df < 0) df = -df;
    if (dr < 0) dr = -dr;
    return df > dr ? df : dr;
}

} // namespace sabeline
