#include "board/make_move.h"

#include <string>

#include "app/log.h"
#include "app/main_loop.h"
#include "board/keys.h"
#include "board/tables.h"
#include "board/text.h"

namespace brint {

namespace {

// Flips one square of a piece in every bitboard that holds it.
void flip(Board& b, int code, int sq)
{
    const Bitboard normal = Bitboard{1} << sq;
    const Bitboard r90 = Bitboard{1} << rot90_bit(sq);
    const Bitboard a1h8 = Bitboard{1} << a1h8_bit(sq);
    const Bitboard h1a8 = Bitboard{1} << h1a8_bit(sq);
    const int type = piece_type(code);
    const int colour = code & 1;
    b.all_pieces ^= normal;
    b.pieces[code] ^= normal;
    b.pieces[colour] ^= normal;
    b.rot_90 ^= r90;
    b.a1h8_diag ^= a1h8;
    b.h1a8_diag ^= h1a8;
    if (type == ROOK || type == QUEEN) {
        b.rq_pieces[colour] ^= normal;
    } else {
        b.rot0_x ^= normal;
        b.rot90_x ^= r90;
    }
    if (type == BISHOP || type == QUEEN) {
        b.bq_pieces[colour] ^= normal;
    } else {
        b.a1h8_x ^= a1h8;
        b.h1a8_x ^= h1a8;
    }
    if (type == PAWN) {
        b.all_pawns ^= normal;
        b.rot0_p ^= normal;
        b.rot90_p ^= r90;
        b.a1h8_p ^= a1h8;
        b.h1a8_p ^= h1a8;
    }
}

void toggle_piece(Board& b, int code, int from, int to)
{
    flip(b, code, from);
    flip(b, code, to);
}

void count_piece(Board& b, int code, int sign)
{
    const int type = piece_type(code);
    const int colour = code & 1;
    if (type == PAWN)
        b.pawn_count[colour] += sign;
    else if (type == KNIGHT || type == BISHOP)
        b.minor_count[colour] += sign, b.piece_count[colour] += sign;
    else if (type == ROOK || type == QUEEN)
        b.major_count[colour] += sign, b.piece_count[colour] += sign;
    b.mat_balance += sign * piece_value[code];
}

void remove_piece(Board& b, int code, int sq)
{
    flip(b, code, sq);
    count_piece(b, code, -1);
}

void add_piece(Board& b, int code, int sq)
{
    flip(b, code, sq);
    count_piece(b, code, +1);
}

void clear_castle(Board& b, std::uint32_t flag)
{
    if (b.castle & flag) {
        b.castle &= ~flag;
        b.hash_key ^= CastleKey[__builtin_ctz(flag)];
    }
}

// Moves a piece with its key changes (also the rook of a castling move).
void move_piece_with_keys(Board& b, int piece, int from, int to)
{
    const std::uint64_t k = PieceKey[from][piece] ^ PieceKey[to][piece];
    b.hash_key ^= k;
    if (piece_type(piece) == PAWN)
        b.pawn_key ^= k;
    toggle_piece(b, piece, from, to);
    b.square[from] = EMPTY;
    b.square[to] = piece;
    if (piece_type(piece) == KING)
        b.king_square[piece & 1] = to;
    else
        b.king_square[2] = to;
}

[[noreturn]] void captured_king(const Board& b, Move m)
{
    log_printf("Unknown piece captured: printing stack\n");
    for (int i = 0; i <= b.stack_pos; ++i)
        log_printf("Stack position: %03d %s\n", i, move_text(b.undo[i].move));
    const std::string text = board_sprint(b, true);
    char current[16];
    m_sprint(1, nullptr, current, m);
    log_printf("VP_ERROR::make_move(): Unknown piece type %d captured.\nCurrent move: %sPosition:%s\n",
               move_captured(m), current, text.c_str());
    stack_dump(nullptr, "make_move", "b_move_basics", 503);
    terminate_process(-1);
}

} // namespace

void make_move(Board& b, Move m)
{
    b.stack_pos += 1;
    UndoEntry& u = b.undo[b.stack_pos];
    u.move = m;
    u.ep_square = static_cast<std::uint32_t>(b.ep_square);
    u.half_moves = static_cast<std::uint32_t>(b.half_moves);
    u.castle = b.castle;
    u.hash_low = static_cast<std::uint32_t>(b.hash_key);
    u.hash_high = static_cast<std::uint32_t>(b.hash_key >> 32);
    u.pawn_low = static_cast<std::uint32_t>(b.pawn_key);
    u.pawn_high = static_cast<std::uint32_t>(b.pawn_key >> 32);

    if (m == NULL_MOVE) {
        b.turn = 1 - b.turn;
        if (b.ep_square != 0) {
            b.hash_key ^= ep_key(b.ep_square);
            b.ep_square = 0;
        }
        b.hash_key = ~b.hash_key;
        return;
    }
    if (m == EMPTY_MOVE)
        return;

    b.turn ^= 1;
    b.half_moves += 1;
    if (b.ep_square != 0) {
        b.hash_key ^= ep_key(b.ep_square);
        b.ep_square = 0;
    }
    const int to = move_to(m), from = move_from(m), piece = move_piece(m);
    const int promotion = move_promotion(m), captured = move_captured(m);
    b.hash_key = ~b.hash_key;
    if (captured != EMPTY) {
        b.hash_key ^= PieceKey[to][captured];
        if (piece_type(captured) == PAWN)
            b.pawn_key ^= PieceKey[to][captured];
    }
    move_piece_with_keys(b, piece, from, to);

    switch (piece) {
    case BPAWN:
    case WPAWN: {
        b.half_moves = 0;
        const int behind = piece == BPAWN ? to + 8 : to - 8;
        const int enemy_pawn = piece == BPAWN ? WPAWN : BPAWN;
        if (captured == EMPTY && (from & 7) != (to & 7)) {
            remove_piece(b, enemy_pawn, behind);
            b.square[behind] = EMPTY;
            b.hash_key ^= PieceKey[behind][enemy_pawn];
            b.pawn_key ^= PieceKey[behind][enemy_pawn];
            return;
        }
        const Bitboard beside = piece == BPAWN ? square_masks[behind].black_pawn_attacks
                                               : square_masks[behind].white_pawn_attacks;
        if ((from - to == 16 || to - from == 16) && (beside & b.pieces[enemy_pawn])) {
            b.hash_key ^= ep_key(behind);
            b.ep_square = behind;
        } else if (promotion != EMPTY) {
            remove_piece(b, piece, to);
            add_piece(b, promotion, to);
            b.square[to] = promotion;
            b.pawn_key ^= PieceKey[to][piece];
            b.hash_key ^= PieceKey[to][promotion] ^ PieceKey[to][piece];
        }
        break;
    }
    case BROOK:
        if (from == 63)
            clear_castle(b, BKC);
        else if (from == 56)
            clear_castle(b, BQC);
        break;
    case WROOK:
        if (from == 7)
            clear_castle(b, WKC);
        else if (from == 0)
            clear_castle(b, WQC);
        break;
    case BKING:
        if (b.castle & (BKC | BQC)) {
            clear_castle(b, BKC);
            clear_castle(b, BQC);
            if (from == 60 && to == 62)
                move_piece_with_keys(b, BROOK, 63, 61);
            else if (from == 60 && to == 58)
                move_piece_with_keys(b, BROOK, 56, 59);
        }
        break;
    case WKING:
        if (b.castle & (WKC | WQC)) {
            clear_castle(b, WKC);
            clear_castle(b, WQC);
            if (from == 4 && to == 6)
                move_piece_with_keys(b, WROOK, 7, 5);
            else if (from == 4 && to == 2)
                move_piece_with_keys(b, WROOK, 0, 3);
        }
        break;
    default:
        break;
    }

    if (captured != EMPTY) {
        b.half_moves = 0;
        if (piece_type(captured) == KING)
            captured_king(b, m);
        remove_piece(b, captured, to);
        if (captured == BROOK) {
            if (to == 63)
                clear_castle(b, BKC);
            else if (to == 56)
                clear_castle(b, BQC);
        } else if (captured == WROOK) {
            if (to == 7)
                clear_castle(b, WKC);
            else if (to == 0)
                clear_castle(b, WQC);
        }
    }
}

void unmake_move(Board& b)
{
    const UndoEntry& u = b.undo[b.stack_pos];
    const Move m = u.move;
    b.ep_square = static_cast<std::int32_t>(u.ep_square);
    b.half_moves = static_cast<std::int32_t>(u.half_moves);
    b.castle = u.castle;
    b.hash_key = u.hash_low | (std::uint64_t{u.hash_high} << 32);
    b.pawn_key = u.pawn_low | (std::uint64_t{u.pawn_high} << 32);
    b.stack_pos -= 1;
    if (m == NULL_MOVE) {
        b.turn ^= 1;
        return;
    }
    if (m == EMPTY_MOVE)
        return;
    b.turn ^= 1;
    const int to = move_to(m), from = move_from(m), piece = move_piece(m);
    const int promotion = move_promotion(m), captured = move_captured(m);
    toggle_piece(b, piece, from, to);
    b.square[from] = piece;
    b.square[to] = captured;
    b.king_square[piece_type(piece) == KING ? (piece & 1) : 2] = from;
    auto rook_back = [&](int rook, int home, int castled) {
        toggle_piece(b, rook, home, castled);
        b.square[home] = rook;
        b.square[castled] = EMPTY;
    };
    switch (m) {
    case WHITE_CASTLE_KING_SIDE: rook_back(WROOK, 7, 5); return;
    case WHITE_CASTLE_QUEEN_SIDE: rook_back(WROOK, 0, 3); return;
    case BLACK_CASTLE_KING_SIDE: rook_back(BROOK, 63, 61); return;
    case BLACK_CASTLE_QUEEN_SIDE: rook_back(BROOK, 56, 59); return;
    default: break;
    }
    if (piece_type(piece) == PAWN && captured == EMPTY && (from & 7) != (to & 7)) {
        const int behind = piece == WPAWN ? to - 8 : to + 8;
        const int enemy_pawn = piece == WPAWN ? BPAWN : WPAWN;
        add_piece(b, enemy_pawn, behind);
        b.square[behind] = enemy_pawn;
        return;
    }
    if (promotion != EMPTY) {
        remove_piece(b, promotion, to);
        add_piece(b, piece, to);
    }
    if (captured != EMPTY)
        add_piece(b, captured, to);
}

} // namespace brint
