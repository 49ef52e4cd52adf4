#include "board/board.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/tables.h"
#include "hash/full_keys.h"

namespace brint {

const std::int32_t piece_value[16] = {0, 0, -100, 100, -390, 390, -390, 390, -590, 590, -1210, 1210, -9000, 9000, 0, 0};

namespace {

const std::int32_t start_rank1[8] = {WROOK, WKNIGHT, WBISHOP, WQUEEN, WKING, WBISHOP, WKNIGHT, WROOK};

} // namespace

void set_start_position(Board& board)
{
    std::memset(&board, 0, sizeof board);
    for (int f = 0; f < 8; ++f) {
        board.square[f] = start_rank1[f];
        board.square[8 + f] = WPAWN;
        board.square[48 + f] = BPAWN;
        board.square[56 + f] = start_rank1[f] - 1;
    }
    board.castle = BKC | BQC | WKC | WQC;
    board.turn = WHITE;
    rebuild_board(board);
    board.stack_pos = 0;
}

void rebuild_board(Board& b)
{
    b.mat_balance = 0;
    for (Bitboard& set : b.pieces)
        set = 0;
    b.all_pieces = b.all_pawns = 0;
    b.rq_pieces[0] = b.rq_pieces[1] = b.bq_pieces[0] = b.bq_pieces[1] = 0;
    b.rot_90 = b.a1h8_diag = b.h1a8_diag = 0;
    b.rot0_x = b.rot90_x = b.a1h8_x = b.h1a8_x = 0;
    b.a1h8_p = b.h1a8_p = b.rot0_p = b.rot90_p = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int p = b.square[sq];
        if (p == EMPTY)
            continue;
        const Bitboard normal = Bitboard{1} << sq;
        const Bitboard r90 = Bitboard{1} << rot90_bit(sq);
        const Bitboard a1h8 = Bitboard{1} << a1h8_bit(sq);
        const Bitboard h1a8 = Bitboard{1} << h1a8_bit(sq);
        const int type = piece_type(p);
        b.mat_balance += piece_value[p];
        b.all_pieces |= normal;
        b.rot_90 |= r90;
        b.a1h8_diag |= a1h8;
        b.h1a8_diag |= h1a8;
        if (type != ROOK && type != QUEEN) {
            b.rot0_x |= normal;
            b.rot90_x |= r90;
        } else {
            b.rq_pieces[p & 1] |= normal;
        }
        if (type != BISHOP && type != QUEEN) {
            b.a1h8_x |= a1h8;
            b.h1a8_x |= h1a8;
        } else {
            b.bq_pieces[p & 1] |= normal;
        }
        if (type == PAWN) {
            b.all_pawns |= normal;
            b.rot0_p |= normal;
            b.rot90_p |= r90;
            b.a1h8_p |= a1h8;
            b.h1a8_p |= h1a8;
        }
        b.pieces[p] |= normal;
        if (type == KING)
            b.king_square[p & 1] = sq;
    }
    for (int colour = 0; colour < 2; ++colour) {
        Bitboard all = 0;
        for (int type = PAWN; type <= KING; ++type)
            all |= b.pieces[make_piece(type, colour)];
        b.pieces[colour] = all;
        b.pawn_count[colour] = population_count(b.pieces[make_piece(PAWN, colour)]);
        b.minor_count[colour] = population_count(b.pieces[make_piece(KNIGHT, colour)] |
                                                 b.pieces[make_piece(BISHOP, colour)]);
        b.major_count[colour] =
            population_count(b.pieces[make_piece(ROOK, colour)] | b.pieces[make_piece(QUEEN, colour)]);
        b.piece_count[colour] = b.minor_count[colour] + b.major_count[colour];
    }
    b.hash_key = full_hash_key(b);
    b.pawn_key = full_pawn_key(b);
}

} // namespace brint
