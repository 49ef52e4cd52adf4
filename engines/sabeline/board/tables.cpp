#include "board/tables.h"

#include <cstring>

#include "io/io.h"

namespace sabeline {

Bitboard KNIGHT_ATTACKS[64];
Bitboard KING_ATTACKS[64];
Bitboard RAYS_QUEEN[64];
Bitboard RAYS_ROOK[64];
Bitboard RAYS_BISHOP[64];
Bitboard BETWEEN[64][64];
Bitboard NORTH_SPAN[64];
Bitboard SOUTH_SPAN[64];

Bitboard ROOK_MASK[64];
int ROOK_BITS[64];
int ROOK_OFFSET[64];
Bitboard ROOK_TABLE[ROOK_TABLE_SIZE];
Bitboard BISHOP_MASK[64];
int BISHOP_BITS[64];
int BISHOP_OFFSET[64];
Bitboard BISHOP_TABLE[BISHOP_TABLE_SIZE];

Bitboard PIECE_KEYS[12][64];
Bitboard CASTLE_KEYS[16];
Bitboard EP_KEYS[64];
Bitboard SIDE_KEY;
std::uint64_t draw_state = 1;

namespace {

constexpr int ROOK_DIRS[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr int BISHOP_DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

Bitboard walk(int sq, Bitboard occupancy, const int (*dirs)[2])
{
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int f = file_of(sq) + dirs[d][0];
        int r = rank_of(sq) + dirs[d][1];
        while (on_board(f, r)) {
            int to = 8 * r + f;
            result |= bit(to);
            if (occupancy & bit(to))
                break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

Bitboard mask_of(int sq, const int (*dirs)[2])
{
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int f = file_of(sq) + dirs[d][0];
        int r = rank_of(sq) + dirs[d][1];
        // A ray's last square before the edge is left out.
        while (on_board(f + dirs[d][0], r + dirs[d][1])) {
            result |= bit(8 * r + f);
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

void fill_slice(int sq, Bitboard mask, Bitboard magic, int bits, Bitboard* slice,
                Bitboard (*attacks)(int, Bitboard))
{
    int n = popcount(mask);
    for (int i = 0; i < (1 << n); ++i) {
        Bitboard occupancy = mask_subset(mask, i);
        Bitboard set = attacks(sq, occupancy);
        int index = static_cast<int>((occupancy * magic) >> (64 - bits));
        if (slice[index] == 0) {
            slice[index] = set;
        } else if (slice[index] != set) {
            write_out("\n\n****Error!!!!****\n");
            return;
        }
    }
}

std::uint64_t draw_key()
{
    std::uint64_t d1 = next_draw();
    std::uint64_t d2 = next_draw();
    std::uint64_t d3 = next_draw();
    std::uint64_t d4 = next_draw();
    return (d1 << 48) | (d2 << 32) | (d3 << 16) | d4;
}

} // namespace

Bitboard rook_mask(int sq) { return mask_of(sq, ROOK_DIRS); }
Bitboard bishop_mask(int sq) { return mask_of(sq, BISHOP_DIRS); }
Bitboard rook_walk(int sq, Bitboard occupancy) { return walk(sq, occupancy, ROOK_DIRS); }
Bitboard bishop_walk(int sq, Bitboard occupancy) { return walk(sq, occupancy, BISHOP_DIRS); }

int rook_bits(int sq)
{
    bool edge_file = file_of(sq) == 0 || file_of(sq) == 7;
    bool edge_rank = rank_of(sq) == 0 || rank_of(sq) == 7;
    if (edge_file && edge_rank)
        return 12;
    return edge_file || edge_rank ? 11 : 10;
}

int bishop_bits(int sq)
{
    // The number of mask squares, which is what these counts are.
    return popcount(bishop_mask(sq));
}

Bitboard mask_subset(Bitboard mask, int index)
{
    Bitboard result = 0;
    for (int j = 0; mask; ++j) {
        int sq = pop_lsb(mask);
        if (index & (1 << j))
            result |= bit(sq);
    }
    return result;
}

void init_attack_tables()
{
    std::memset(ROOK_TABLE, 0, sizeof ROOK_TABLE);
    std::memset(BISHOP_TABLE, 0, sizeof BISHOP_TABLE);
    int offset = 0;
    for (int sq = 0; sq < 64; ++sq) {
        ROOK_MASK[sq] = rook_mask(sq);
        ROOK_BITS[sq] = rook_bits(sq);
        ROOK_OFFSET[sq] = offset;
        offset += 1 << ROOK_BITS[sq];
        fill_slice(sq, ROOK_MASK[sq], ROOK_MAGIC[sq], ROOK_BITS[sq], ROOK_TABLE + ROOK_OFFSET[sq], rook_walk);
    }
    offset = 0;
    for (int sq = 0; sq < 64; ++sq) {
        BISHOP_MASK[sq] = bishop_mask(sq);
        BISHOP_BITS[sq] = bishop_bits(sq);
        BISHOP_OFFSET[sq] = offset;
        offset += 1 << BISHOP_BITS[sq];
        fill_slice(sq, BISHOP_MASK[sq], BISHOP_MAGIC[sq], BISHOP_BITS[sq], BISHOP_TABLE + BISHOP_OFFSET[sq],
                   bishop_walk);
    }
}

std::uint16_t next_draw()
{
    draw_state = draw_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint16_t>(draw_state >> 32);
}

void init_zobrist()
{
    draw_state = 1;
    SIDE_KEY = draw_key();
    for (int piece = 0; piece < 12; ++piece)
        for (int sq = 0; sq < 64; ++sq)
            PIECE_KEYS[piece][sq] = draw_key();
    for (int value = 0; value < 16; ++value)
        CASTLE_KEYS[value] = draw_key();
    for (int value = 0; value < 64; ++value)
        EP_KEYS[value] = draw_key();
}

void init_leaper_and_ray_tables()
{
    static constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int QUEEN_DIRS[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    std::memset(BETWEEN, 0, sizeof BETWEEN);
    for (int sq = 0; sq < 64; ++sq) {
        int f = file_of(sq), r = rank_of(sq);
        KNIGHT_ATTACKS[sq] = KING_ATTACKS[sq] = 0;
        for (int i = 0; i < 8; ++i) {
            if (on_board(f + KNIGHT_STEPS[i][0], r + KNIGHT_STEPS[i][1]))
                KNIGHT_ATTACKS[sq] |= bit(8 * (r + KNIGHT_STEPS[i][1]) + f + KNIGHT_STEPS[i][0]);
            if (on_board(f + KING_STEPS[i][0], r + KING_STEPS[i][1]))
                KING_ATTACKS[sq] |= bit(8 * (r + KING_STEPS[i][1]) + f + KING_STEPS[i][0]);
        }
        RAYS_ROOK[sq] = rook_walk(sq, 0);
        RAYS_BISHOP[sq] = bishop_walk(sq, 0);
        RAYS_QUEEN[sq] = RAYS_ROOK[sq] | RAYS_BISHOP[sq];
        for (int d = 0; d < 8; ++d) {
            Bitboard passed = 0;
            int tf = f + QUEEN_DIRS[d][0], tr = r + QUEEN_DIRS[d][1];
            while (on_board(tf, tr)) {
                int to = 8 * tr + tf;
                BETWEEN[sq][to] = passed;
                passed |= bit(to);
                tf += QUEEN_DIRS[d][0];
                tr += QUEEN_DIRS[d][1];
            }
        }
        NORTH_SPAN[sq] = SOUTH_SPAN[sq] = 0;
        for (int up = sq + 8; up < 64; up += 8)
            NORTH_SPAN[sq] |= bit(up);
        for (int down = sq - 8; down >= 0; down -= 8)
            SOUTH_SPAN[sq] |= bit(down);
    }
}

void init_tables_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    init_attack_tables();
    init_zobrist();
    init_leaper_and_ray_tables();
}

} // namespace sabeline
