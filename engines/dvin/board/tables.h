#pragma once
// Fixed attack tables, rotated-bitboard lookups and hash keys, built once at start-up.

#include "board/position.h"

namespace dvin {

extern u64 set_mask[64], clear_mask[64];
extern u64 set_mask_rl90[64], set_mask_rl45[64], set_mask_rr45[64];
extern u64 clear_mask_rl90[64], clear_mask_rl45[64], clear_mask_rr45[64];
extern u64 rank_mask[64], file_mask[64];
extern u64 knight_attacks[64], king_attacks[64];
extern u64 pawn_attacks[2][64];
extern u64 rank_attacks[64][64], file_attacks[64][64];
extern u64 diag_a8h1_attacks[64][64], diag_a1h8_attacks[64][64];
extern int shift_rl90[64], shift_rl45[64], shift_rr45[64];
extern u64 ep_target_mask[2][8];
extern u64 ray[8][64];
extern int direction[64][64];
extern Move castle_moves[4];
extern u64 zobrist_piece[13][64];
extern u64 zobrist_side;
extern u64 zobrist_flags[256];

// Steps of the ray directions, in ray table order.
constexpr int ray_steps[8] = {-9, -8, -7, -1, 9, 8, 7, 1};
// Index into `ray` of a step; -1 for a step that is no direction.
int ray_index(int step);

inline u64 all_occupied(const Position& p) { return p.w_occupied | p.b_occupied; }
inline u64 row_attacks(const Position& p, int s)
{
    return rank_attacks[s][(all_occupied(p) >> (8 * (s >> 3) + 1)) & 63];
}
inline u64 column_attacks(const Position& p, int s)
{
    return file_attacks[s][(p.occupied_rl90 >> shift_rl90[s]) & 63];
}
inline u64 a8h1_attacks(const Position& p, int s)
{
    return diag_a8h1_attacks[s][(p.occupied_rl45 >> shift_rl45[s]) & 63];
}
inline u64 a1h8_attacks(const Position& p, int s)
{
    return diag_a1h8_attacks[s][(p.occupied_rr45 >> shift_rr45[s]) & 63];
}
inline u64 bishop_attacks(const Position& p, int s) { return a8h1_attacks(p, s) | a1h8_attacks(p, s); }
inline u64 rook_attacks(const Position& p, int s) { return row_attacks(p, s) | column_attacks(p, s); }

// Attack set of a knight, bishop, rook or queen (white code 2..5) on s.
inline u64 officer_attacks(const Position& p, int kind, int s)
{
    switch (kind) {
    case WN: return knight_attacks[s];
    case WB: return bishop_attacks(p, s);
    case WR: return rook_attacks(p, s);
    default: return bishop_attacks(p, s) | rook_attacks(p, s);
    }
}

inline int lowest_square(u64 b) { return __builtin_ctzll(b); }
inline int popcount(u64 b) { return __builtin_popcountll(b); }

std::uint64_t random64();
void random64_reset();

void tables_init();
void castle_moves_init();
void ray_tables_init();
void start_position_init();
// All start-up steps in order (tables, start position, hash table, evaluation and endgame data).
void engine_init();

} // namespace dvin
