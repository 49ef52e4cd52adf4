#pragma once
// Constant square sets of the evaluation.

#include "board/board.h"

namespace brint {

// Filled by init_eval_sets at start-up.
extern Bitboard dark_squares, light_squares, queen_side, king_side, inner_files, centre4, centre16;
extern Bitboard corner_a1, corner_h1, corner_a8, corner_h8;
extern Bitboard corner3_a1, corner3_h1, corner3_a8, corner3_h8;
extern Bitboard edge_a2, edge_h2, edge_a7, edge_h7;
extern Bitboard knight_corners_white, knight_corners_black;

// Built by static initialisers.
extern const Bitboard fianchetto_a1, fianchetto_h1, fianchetto_a8, fianchetto_h8;
extern const Bitboard minor_home_b1c1, minor_home_f1g1, minor_home_b8c8, minor_home_f8g8;
extern const Bitboard b3g3, b6g6, d3e3, d6e6;
extern const Bitboard centre_white_half, centre_black_half, de_files_ranks2to5, de_files_ranks4to7;
extern const Bitboard white_centre_pawn_box, black_centre_pawn_box;

void init_eval_sets();

} // namespace brint
