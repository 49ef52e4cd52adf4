#include "eval/eval_sets.h"

#include "board/bitboard.h"

namespace brint {

namespace {

// Square numbers by name, a1 = 0.
enum : int {
    a1, b1, c1, d1, e1, f1, g1, h1, a2, b2, c2, d2, e2, f2, g2, h2,
    a3, b3, c3, d3, e3, f3, g3, h3, a4, b4, c4, d4, e4, f4, g4, h4,
    a5, b5, c5, d5, e5, f5, g5, h5, a6, b6, c6, d6, e6, f6, g6, h6,
    a7, b7, c7, d7, e7, f7, g7, h7, a8, b8, c8, d8, e8, f8, g8, h8,
};

} // namespace

Bitboard dark_squares, light_squares, queen_side, king_side, inner_files, centre4, centre16;
Bitboard corner_a1, corner_h1, corner_a8, corner_h8;
Bitboard corner3_a1, corner3_h1, corner3_a8, corner3_h8;
Bitboard edge_a2, edge_h2, edge_a7, edge_h7;
Bitboard knight_corners_white, knight_corners_black;

const Bitboard fianchetto_a1 = square_set(5, a1, c1, b2, a3, c3);
const Bitboard fianchetto_h1 = square_set(5, f1, h1, g2, f3, h3);
const Bitboard fianchetto_a8 = square_set(5, a6, c6, b7, a8, c8);
const Bitboard fianchetto_h8 = square_set(5, f6, h6, g7, f8, h8);
const Bitboard minor_home_b1c1 = square_set(2, b1, c1);
const Bitboard minor_home_f1g1 = square_set(2, f1, g1);
const Bitboard minor_home_b8c8 = square_set(2, b8, c8);
const Bitboard minor_home_f8g8 = square_set(2, f8, g8);
const Bitboard b3g3 = square_set(2, b3, g3);
const Bitboard b6g6 = square_set(2, b6, g6);
const Bitboard d3e3 = square_set(2, d3, e3);
const Bitboard d6e6 = square_set(2, d6, e6);
const Bitboard centre_white_half = square_set(12, c2, d2, e2, f2, c3, d3, e3, f3, c4, d4, e4, f4);
const Bitboard centre_black_half = square_set(12, c5, d5, e5, f5, c6, d6, e6, f6, c7, d7, e7, f7);
const Bitboard de_files_ranks2to5 = square_set(8, d2, e2, d3, e3, d4, e4, d5, e5);
const Bitboard de_files_ranks4to7 = square_set(8, d4, e4, d5, e5, d6, e6, d7, e7);
const Bitboard white_centre_pawn_box = square_set(16, d2, e2, d3, e3, c4, d4, e4, f4, c5, d5, e5, f5, c6, d6, e6, f6);
const Bitboard black_centre_pawn_box = square_set(16, c3, d3, e3, f3, c4, d4, e4, f4, c5, d5, e5, f5, d6, e6, d7, e7);

void init_eval_sets()
{
    dark_squares = 0;
    for (int s = 0; s < 64; ++s)
        if (((s & 7) + (s >> 3)) % 2 == 0)
            dark_squares |= square_set(1, s);
    light_squares = ~dark_squares;
    queen_side = square_set(32, a1, b1, c1, d1, a2, b2, c2, d2, a3, b3, c3, d3, a4, b4, c4, d4, a5, b5, c5, d5, a6,
                            b6, c6, d6, a7, b7, c7, d7, a8, b8, c8, d8);
    king_side = square_set(32, e1, f1, g1, h1, e2, f2, g2, h2, e3, f3, g3, h3, e4, f4, g4, h4, e5, f5, g5, h5, e6,
                           f6, g6, h6, e7, f7, g7, h7, e8, f8, g8, h8);
    inner_files = square_set(48, b1, c1, d1, e1, f1, g1, b2, c2, d2, e2, f2, g2, b3, c3, d3, e3, f3, g3, b4, c4, d4,
                             e4, f4, g4, b5, c5, d5, e5, f5, g5, b6, c6, d6, e6, f6, g6, b7, c7, d7, e7, f7, g7, b8,
                             c8, d8, e8, f8, g8);
    centre4 = square_set(4, d4, e4, d5, e5);
    centre16 = square_set(16, c3, d3, e3, f3, c4, d4, e4, f4, c5, d5, e5, f5, c6, d6, e6, f6);
    corner_a1 = square_set(4, a1, b1, a2, b2);
    corner_h1 = square_set(4, g1, h1, g2, h2);
    corner_a8 = square_set(4, a7, b7, a8, b8);
    corner_h8 = square_set(4, g7, h7, g8, h8);
    corner3_a1 = square_set(3, a1, b1, a2);
    corner3_h1 = square_set(3, g1, h1, h2);
    corner3_a8 = square_set(3, a7, a8, b8);
    corner3_h8 = square_set(3, h7, g8, h8);
    edge_a2 = square_set(4, a2, b2, a3, a4);
    edge_h2 = square_set(4, g2, h2, h3, h4);
    edge_a7 = square_set(4, a5, a6, a7, b7);
    edge_h7 = square_set(4, h5, h6, g7, h7);
    knight_corners_white = square_set(4, b1, g1, a2, h2);
    knight_corners_black = square_set(4, a7, h7, b8, g8);
}

} // namespace brint
