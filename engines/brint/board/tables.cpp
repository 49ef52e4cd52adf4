#include "board/tables.h"

#include "board/bitboard.h"

namespace brint {

Bitboard rank_attacks[64][64];
Bitboard file_attacks[64][64];
Bitboard a1h8_attacks[64][64];
Bitboard h1a8_attacks[64][64];
std::int32_t a1h8_shift[64];
std::int32_t h1a8_shift[64];
Bitboard king_attacks[64];
Bitboard knight_attacks[64];
std::int8_t direction[64][64];
Bitboard file_mask[8];
Bitboard rank_mask[8];
SquareMasks square_masks[64];
std::uint8_t rank_mob[2][64][64];
std::uint8_t file_mob[2][64][64];
std::uint8_t a1h8_mob[2][64][64];
std::uint8_t h1a8_mob[2][64][64];
std::uint8_t file_span[256];

namespace {

// Weights by square, rows from rank 8 down to rank 1, files a to h.
const std::uint8_t diag_weight_rows[64] = {
    10, 10, 10, 10, 10, 10, 10, 10, //
    10, 12, 10, 10, 10, 10, 12, 10, //
    10, 10, 14, 15, 15, 14, 10, 10, //
    10, 10, 14, 15, 15, 14, 10, 10, //
    10, 10, 11, 13, 13, 11, 10, 10, //
    10, 10, 11, 12, 12, 11, 10, 10, //
    10, 10, 10, 10, 10, 10, 10, 10, //
    10, 10, 10, 10, 10, 10, 10, 10,
};
const std::uint8_t rank_weight_rows[64] = {
    8, 10, 13, 14, 14, 13, 10, 8, //
    8, 10, 13, 14, 14, 13, 10, 8, //
    6, 9,  11, 11, 11, 11, 9,  6, //
    4, 8,  9,  10, 10, 9,  8,  4, //
    4, 7,  8,  9,  9,  8,  7,  4, //
    4, 7,  8,  9,  9,  8,  7,  4, //
    4, 7,  8,  9,  9,  8,  7,  4, //
    4, 7,  8,  9,  9,  8,  7,  4,
};
const std::uint8_t file_weight_rows[64] = {
    10, 12, 13, 14, 14, 13, 12, 10, //
    10, 12, 13, 14, 14, 13, 12, 10, //
    8,  11, 13, 14, 14, 13, 11, 8,  //
    6,  8,  10, 12, 12, 10, 8,  6,  //
    4,  8,  10, 12, 12, 10, 8,  4,  //
    4,  7,  9,  10, 10, 9,  7,  4,  //
    4,  7,  9,  10, 10, 9,  7,  4,  //
    4,  7,  9,  10, 10, 9,  7,  4,
};

int weight_at(const std::uint8_t* rows, int sq) { return rows[(7 - (sq >> 3)) * 8 + (sq & 7)]; }

Bitboard bit(int sq) { return Bitboard{1} << sq; }
bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Squares of files [f0, f1] and ranks [r0, r1], clipped to the board.
Bitboard region(int f0, int f1, int r0, int r1)
{
    Bitboard set = 0;
    for (int r = r0 < 0 ? 0 : r0; r <= r1 && r < 8; ++r)
        for (int f = f0 < 0 ? 0 : f0; f <= f1 && f < 8; ++f)
            set |= bit(r * 8 + f);
    return set;
}

Bitboard steps(int sq, const int (&offsets)[8][2])
{
    Bitboard set = 0;
    for (const auto& o : offsets) {
        const int r = (sq >> 3) + o[0];
        const int f = (sq & 7) + o[1];
        if (on_board(f, r))
            set |= bit(r * 8 + f);
    }
    return set;
}

const int king_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
const int knight_steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};

// Direction steps as (rank, file) deltas.
struct Line {
    int step;
    int dr;
    int df;
};
const Line lines[8] = {{-7, -1, 1}, {7, 1, -1}, {-9, -1, -1}, {9, 1, 1}, {-8, -1, 0}, {8, 1, 0}, {-1, 0, -1}, {1, 0, 1}};

Bitboard walk(int sq, int dr, int df)
{
    Bitboard set = 0;
    int r = (sq >> 3) + dr, f = (sq & 7) + df;
    for (; on_board(f, r); r += dr, f += df)
        set |= bit(r * 8 + f);
    return set;
}

// The entry of one sliding table: both directions of a line, each stopping at
// the first square whose pattern bit is set.
template <typename Image>
Bitboard slide(int sq, int dr, int df, int pattern, int shift, Image image)
{
    Bitboard set = 0;
    for (int sign : {1, -1}) {
        int r = (sq >> 3) + sign * dr, f = (sq & 7) + sign * df;
        for (; on_board(f, r); r += sign * dr, f += sign * df) {
            const int x = r * 8 + f;
            set |= bit(x);
            const int k = image(x) - shift;
            if (k >= 0 && k <= 5 && (pattern & (1 << k)))
                break;
        }
    }
    return set;
}

std::uint8_t weight_sum(Bitboard set, const std::uint8_t* rows, int colour)
{
    int sum = 0;
    while (set) {
        const int x = pop_lowest(set);
        sum += weight_at(rows, colour == WHITE ? x : 63 - x);
    }
    return static_cast<std::uint8_t>(sum);
}

void init_square_masks(int sq)
{
    SquareMasks& m = square_masks[sq];
    const int f = sq & 7, r = sq >> 3;
    m.ray_m7 = walk(sq, -1, 1);
    m.ray_p7 = walk(sq, 1, -1);
    m.ray_m9 = walk(sq, -1, -1);
    m.ray_p9 = walk(sq, 1, 1);
    m.ray_m8 = walk(sq, -1, 0);
    m.ray_p8 = walk(sq, 1, 0);
    m.ray_m1 = walk(sq, 0, -1);
    m.ray_p1 = walk(sq, 0, 1);
    m.black_pawn_attacks = (on_board(f - 1, r - 1) ? bit(sq - 9) : 0) | (on_board(f + 1, r - 1) ? bit(sq - 7) : 0);
    m.white_pawn_attacks = (on_board(f - 1, r + 1) ? bit(sq + 7) : 0) | (on_board(f + 1, r + 1) ? bit(sq + 9) : 0);
    m.white_adjacent_ahead = region(f - 1, f - 1, r + 1, 7) | region(f + 1, f + 1, r + 1, 7);
    m.white_passed = region(f - 1, f + 1, r + 1, 7);
    const int D = r == 1 ? 2 : r;
    const int d = 7 - D;
    m.white_pawn_square = region(f - d, f + d, D, 7);
    m.white_pawn_square_wide = region(f - d - 1, f + d + 1, D * 8 + f < 16 ? 0 : D - 1, 7);
    if (r == 1)
        m.white_pawn_square_wide |= region(f - 1, f + 1, 0, 0);
    Bitboard front = m.white_pawn_attacks | (r < 7 ? bit(sq + 8) : 0);
    m.white_pawn_front = front | (front << 8);
    m.black_adjacent_behind = region(f - 1, f - 1, 0, r - 1) | region(f + 1, f + 1, 0, r - 1);
    m.black_passed = region(f - 1, f + 1, 0, r - 1);
    const int G = r == 6 ? 5 : r;
    m.black_pawn_square = region(f - G, f + G, 0, G);
    m.black_pawn_square_wide = region(f - G - 1, f + G + 1, 0, G + 1);
    if (r == 6)
        m.black_pawn_square_wide |= region(f - 1, f + 1, 7, 7);
    front = m.black_pawn_attacks | (r > 0 ? bit(sq - 8) : 0);
    m.black_pawn_front = front | (front >> 8);
    m.adjacent_files = region(f - 1, f - 1, 0, 7) | region(f + 1, f + 1, 0, 7);
    m.king_ring = king_attacks[sq];
    m.box5 = region(f - 2, f + 2, r - 2, r + 2);
    m.beside = region(f - 1, f - 1, r, r) | region(f + 1, f + 1, r, r);
    const int zf = f < 1 ? 1 : (f > 6 ? 6 : f);
    const int zr = r < 1 ? 1 : (r > 6 ? 6 : r);
    m.king_zone = region(zf - 1, zf + 1, zr - 1, zr + 1) & ~bit(sq);
    m.king_zone_wide = m.king_zone | (m.king_zone << 8) | (m.king_zone >> 8);
}

} // namespace

void init_bitboard_tables()
{
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        a1h8_shift[sq] = 8 * ((f - r) & 7) + 1;
        h1a8_shift[sq] = 8 * ((f + r + 1) & 7) + 1;
    }
    for (int sq = 0; sq < 64; ++sq) {
        for (int to = 0; to < 64; ++to)
            direction[sq][to] = 0;
        for (const Line& line : lines) {
            Bitboard set = walk(sq, line.dr, line.df);
            while (set)
                direction[sq][pop_lowest(set)] = static_cast<std::int8_t>(line.step);
        }
    }
    for (int sq = 0; sq < 64; ++sq) {
        king_attacks[sq] = steps(sq, king_steps);
        knight_attacks[sq] = steps(sq, knight_steps);
    }
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        for (int p = 0; p < 64; ++p) {
            rank_attacks[sq][p] = slide(sq, 0, 1, p, 8 * r + 1, [](int x) { return x; });
            file_attacks[sq][p] = slide(sq, 1, 0, p, 8 * f + 1, rot90_bit);
            a1h8_attacks[sq][p] = slide(sq, 1, 1, p, a1h8_shift[sq], a1h8_bit);
            h1a8_attacks[sq][p] = slide(sq, 1, -1, p, h1a8_shift[sq], h1a8_bit);
        }
    }
    for (int i = 0; i < 8; ++i) {
        file_mask[i] = 0x0101010101010101ULL << i;
        rank_mask[i] = 0xFFULL << (8 * i);
    }
    for (int sq = 0; sq < 64; ++sq)
        init_square_masks(sq);
    for (int colour = 0; colour < 2; ++colour) {
        for (int sq = 0; sq < 64; ++sq) {
            for (int p = 0; p < 64; ++p) {
                rank_mob[colour][sq][p] = weight_sum(rank_attacks[sq][p], rank_weight_rows, colour);
                file_mob[colour][sq][p] = weight_sum(file_attacks[sq][p], file_weight_rows, colour);
                a1h8_mob[colour][sq][p] = weight_sum(a1h8_attacks[sq][p], diag_weight_rows, colour);
                h1a8_mob[colour][sq][p] = weight_sum(h1a8_attacks[sq][p], diag_weight_rows, colour);
            }
        }
    }
    for (int b = 0; b < 256; ++b)
        file_span[b] = byte_bit_count[b] < 2 ? 0 : static_cast<std::uint8_t>(byte_highest_bit[b] - byte_lowest_bit[b]);
}

} // namespace brint
