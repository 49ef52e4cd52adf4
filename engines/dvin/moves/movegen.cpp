#include <cassert>

#include "board/tables.h"
#include "moves/movegen.h"

namespace dvin {

namespace {

constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;
constexpr u64 RANK_8 = 0xFFULL;
constexpr u64 RANK_7 = RANK_8 << 8;
constexpr u64 RANK_6 = RANK_8 << 16;
constexpr u64 RANK_3 = RANK_8 << 40;
constexpr u64 RANK_2 = RANK_8 << 48;
constexpr u64 RANK_1 = RANK_8 << 56;

inline Move* emit_targets(Move* out, const Position& p, int from, int piece, u64 targets)
{
    while (targets) {
        int to = lowest_square(targets);
        targets &= targets - 1;
        *out++ = make_move_word(from, to, piece, p.board[to]);
    }
    return out;
}

// Knights, bishops, rooks, queens, then the king, of one colour, onto `mask`.
Move* piece_moves(const Position& p, Move* out, bool white, u64 mask)
{
    out = movegen_officerMoves(p, out, white, mask, 0);
    int k = white ? p.w_king_square : p.b_king_square;
    if (k < 64)
        out = emit_targets(out, p, k, white ? WK : BK, king_attacks[k] & mask);
    return out;
}

// Pawn moves given as to-squares with a fixed from offset (from = to + offset).
inline Move* pawn_targets(Move* out, const Position& p, u64 targets, int offset, int piece, const int* promos, int npromo,
                          u64 promoRank, int epCode)
{
    while (targets) {
        int to = lowest_square(targets);
        targets &= targets - 1;
        int cap = p.board[to] ? p.board[to] : epCode;
        int from = to + offset;
        if (set_mask[to] & promoRank) {
            for (int i = 0; i < npromo; ++i)
                *out++ = make_move_word(from, to, piece, cap, promos[i]);
        } else {
            *out++ = make_move_word(from, to, piece, cap);
        }
    }
    return out;
}

constexpr int white_promos[4] = {WQ, WR, WB, WN};
constexpr int black_promos[4] = {BQ, BR, BB, BN};

} // namespace

Move* movegen_officerMoves(const Position& p, Move* out, int white, u64 mask, int skipPinned)
{
    const int base = white ? 0 : 6;
    for (int kind = WN; kind <= WQ; ++kind) {
        int code = kind + base;
        u64 men = piece_bits(p, code);
        while (men) {
            int s = lowest_square(men);
            men &= men - 1;
            if (skipPinned && movegen_pinnedOnKing(p, white, s))
                continue;
            out = emit_targets(out, p, s, code, officer_attacks(p, kind, s) & mask);
        }
    }
    return out;
}

Move* movegen_generateCaptureMoves(const Position& p, Move* out)
{
    [[maybe_unused]] Move* start = out;
    const bool white = p.side_to_move != 0;
    const PositionState& r = p.state[p.ply];
    u64 empty = ~all_occupied(p);
    out = piece_moves(p, out, white, white ? p.b_occupied : p.w_occupied);
    if (white) {
        u64 targets = p.b_occupied;
        if (r.flags & 0x08)
            targets |= ep_target_mask[1][r.flags & 7];
        out = pawn_targets(out, p, ((p.w_pawn & ~FILE_H) >> 7) & targets, 7, WP, white_promos, 4, RANK_8, BP);
        out = pawn_targets(out, p, ((p.w_pawn & ~FILE_A) >> 9) & targets, 9, WP, white_promos, 4, RANK_8, BP);
        out = pawn_targets(out, p, ((p.w_pawn & RANK_7) >> 8) & empty, 8, WP, white_promos, 1, RANK_8, 0);
    } else {
        u64 targets = p.w_occupied;
        if (r.flags & 0x08)
            targets |= ep_target_mask[0][r.flags & 7];
        out = pawn_targets(out, p, ((p.b_pawn & ~FILE_H) << 9) & targets, -9, BP, black_promos, 4, RANK_1, WP);
        out = pawn_targets(out, p, ((p.b_pawn & ~FILE_A) << 7) & targets, -7, BP, black_promos, 4, RANK_1, WP);
        out = pawn_targets(out, p, ((p.b_pawn & RANK_2) << 8) & empty, -8, BP, black_promos, 1, RANK_1, 0);
    }
    assert(out - start <= MOVE_LIST_SIZE);
    return out;
}

namespace {

// Castling for one colour, king side first; only legal ones.
Move* castling_moves(const Position& p, Move* out, bool white)
{
    const u8 flags = p.state[p.ply].flags;
    const u64 occ = all_occupied(p);
    const int enemy = white ? 0 : 1;
    const int e = white ? 60 : 4;
    const u8 kingSide = white ? 0x20 : 0x80, queenSide = white ? 0x10 : 0x40;
    if ((flags & kingSide) && !(occ & (set_mask[e + 1] | set_mask[e + 2])) && !movegen_isSquareAttacked(p, e, enemy) &&
        !movegen_isSquareAttacked(p, e + 1, enemy) && !movegen_isSquareAttacked(p, e + 2, enemy))
        *out++ = castle_moves[white ? 1 : 3];
    if ((flags & queenSide) && !(occ & (set_mask[e - 1] | set_mask[e - 2] | set_mask[e - 3])) &&
        !movegen_isSquareAttacked(p, e, enemy) && !movegen_isSquareAttacked(p, e - 1, enemy) &&
        !movegen_isSquareAttacked(p, e - 2, enemy))
        *out++ = castle_moves[white ? 0 : 2];
    return out;
}

} // namespace

Move* movegen_generateNonCaptureMoves(const Position& p, Move* out)
{
    [[maybe_unused]] Move* start = out;
    const bool white = p.side_to_move != 0;
    u64 empty = ~all_occupied(p);
    out = castling_moves(p, out, white);
    out = piece_moves(p, out, white, empty);
    if (white) {
        u64 single = (p.w_pawn >> 8) & empty;
        out = pawn_targets(out, p, ((single & RANK_3) >> 8) & empty, 16, WP, nullptr, 0, 0, 0);
        out = pawn_targets(out, p, single, 8, WP, white_promos + 1, 3, RANK_8, 0);
    } else {
        u64 single = (p.b_pawn << 8) & empty;
        out = pawn_targets(out, p, ((single & RANK_6) << 8) & empty, -16, BP, nullptr, 0, 0, 0);
        out = pawn_targets(out, p, single, -8, BP, black_promos + 1, 3, RANK_1, 0);
    }
    assert(out - start <= MOVE_LIST_SIZE);
    return out;
}

int movegen_isQuietMoveValid(const Position& p, Move m)
{
    const int f = move_from(m), t = move_to(m), piece = move_piece(m);
    if (p.board[f] == 0 || p.board[f] != piece || move_captured(m) || (m & 0x80000000u) || p.board[t] != 0)
        return 0;
    const bool white = piece <= 6;
    if (white != (p.side_to_move != 0))
        return 0;
    switch (piece) {
    case WP: return t == f - 8 || (f >= 48 && p.board[f - 8] == 0 && t == f - 16);
    case BP: return t == f + 8 || (f < 16 && p.board[f + 8] == 0 && t == f + 16);
    case WN:
    case BN: return (knight_attacks[f] & set_mask[t]) != 0;
    case WB:
    case BB: return (bishop_attacks(p, f) & set_mask[t]) != 0;
    case WR:
    case BR: return (rook_attacks(p, f) & set_mask[t]) != 0;
    case WQ:
    case BQ: return ((bishop_attacks(p, f) | rook_attacks(p, f)) & set_mask[t]) != 0;
    default: break;
    }
    if (king_attacks[f] & set_mask[t])
        return 1;
    Move list[2];
    Move* end = castling_moves(p, list, white);
    for (Move* c = list; c < end; ++c)
        if (*c == m)
            return 1;
    return 0;
}

} // namespace dvin
