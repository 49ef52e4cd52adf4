#include "board/tables.h"
#include "moves/movegen.h"
#include "moves/perft.h"

namespace dvin {

u64 movegen_moveGivesCheck(const Position& p, Move m)
{
    const int t = move_to(m), piece = move_piece(m);
    const bool white = piece <= 6;
    const int enemyKing = white ? p.b_king_square : p.w_king_square;
    if (enemyKing >= 64)
        return 0;
    u64 att = 0;
    switch (piece) {
    case WP:
    case BP: att = pawn_attacks[white ? 1 : 0][t]; break;
    case WN:
    case BN: att = knight_attacks[t]; break;
    case WB:
    case BB: att = bishop_attacks(p, t); break;
    case WR:
    case BR: att = rook_attacks(p, t); break;
    case WQ:
    case BQ: att = bishop_attacks(p, t) | rook_attacks(p, t); break;
    default: return 0;
    }
    return att & set_mask[enemyKing];
}

int movegen_pinnedOnKing(const Position& p, int side, int s)
{
    const int k = side ? p.w_king_square : p.b_king_square;
    if (k >= 64)
        return 0;
    const int d = direction[s][k];
    if (d == 0)
        return 0;
    u64 att, sliders;
    const u64 rq = side ? (p.b_rook | p.b_queen) : (p.w_rook | p.w_queen);
    const u64 bq = side ? (p.b_bishop | p.b_queen) : (p.w_bishop | p.w_queen);
    switch (d < 0 ? -d : d) {
    case 1: att = row_attacks(p, s); sliders = rq; break;
    case 8: att = column_attacks(p, s); sliders = rq; break;
    case 7: att = a1h8_attacks(p, s); sliders = bq; break;
    case 9: att = a8h1_attacks(p, s); sliders = bq; break;
    default:
        position_show(p);
        fatal_error("movegen pinnedOnKing sqaure:%i ply:%i", s, p.ply);
    }
    if (!(att & set_mask[k]))
        return 0;
    return (att & sliders) ? 1 : 0;
}

u64 movegen_lineBetween(int step, int king, int checker)
{
    int i = ray_index(step);
    if (i < 0)
        return 0;
    return ray[i][king - step] ^ ray[i][checker];
}

Move* movegen_generateCheckEvasionMoves(const Position& p, Move* out)
{
    const int us = p.side_to_move ? 1 : 0;
    const bool white = us == 1;
    const int k = white ? p.w_king_square : p.b_king_square;
    const int enemyKing = white ? p.b_king_square : p.w_king_square;
    const u64 own = white ? p.w_occupied : p.b_occupied;
    const u64 enemy = white ? p.b_occupied : p.w_occupied;
    const u64 enemyPawns = white ? p.b_pawn : p.w_pawn;
    u64 checkers = (knight_attacks[k] & (white ? p.b_knight : p.w_knight)) |
                   (bishop_attacks(p, k) & (white ? (p.b_bishop | p.b_queen) : (p.w_bishop | p.w_queen))) |
                   (rook_attacks(p, k) & (white ? (p.b_rook | p.b_queen) : (p.w_rook | p.w_queen))) |
                   (pawn_attacks[us][k] & enemyPawns);
    if (enemyKing < 64)
        checkers |= king_attacks[k] & set_mask[enemyKing];
    const int count = popcount(checkers);
    auto check_direction = [&](int x) { return (set_mask[x] & enemyPawns) ? 0 : direction[x][k]; };
    int d1 = 0, d2 = 0;
    u64 targets = 0;
    if (count == 1) {
        int x = lowest_square(checkers);
        d1 = check_direction(x);
        targets = set_mask[x];
        if (!(set_mask[x] & enemyPawns))
            targets |= movegen_lineBetween(d1, k, x);
        if (enemyKing < 64)
            targets |= set_mask[enemyKing];
    } else if (count >= 2) {
        d1 = check_direction(lowest_square(checkers));
        d2 = check_direction(63 - __builtin_clzll(checkers));
    }

    u64 steps = king_attacks[k] & ~own;
    while (steps) {
        int e = lowest_square(steps);
        steps &= steps - 1;
        if (!movegen_isSquareAttacked(p, e, !us) && direction[k][e] != d1 && direction[k][e] != d2)
            *out++ = make_move_word(k, e, white ? WK : BK, p.board[e]);
    }
    if (count >= 2)
        return out;

    out = movegen_officerMoves(p, out, us, targets, 1);
    const int base = white ? 0 : 6;

    const u64 empty = ~all_occupied(p);
    const int pawn = white ? WP : BP;
    const int fwd = white ? -8 : 8;  // square change of one step forward
    const int promos[4] = {WQ + base, WR + base, WB + base, WN + base};
    const u64 pawns = white ? p.w_pawn : p.b_pawn;
    auto emit = [&](int from, int to, int cap, bool promotion) {
        if (movegen_pinnedOnKing(p, us, from))
            return;
        if (promotion)
            for (int q : promos)
                *out++ = make_move_word(from, to, pawn, cap, q);
        else
            *out++ = make_move_word(from, to, pawn, cap);
    };
    auto shift = [](u64 b, int by) { return by > 0 ? b << by : b >> -by; };
    const u64 startRank = white ? 0x00FF000000000000ULL : 0x000000000000FF00ULL;
    const u64 lastRank = white ? 0xFFULL : 0xFF00000000000000ULL;
    const u64 fileA = 0x0101010101010101ULL, fileH = fileA << 7;

    // a. double advances
    u64 dbl = shift(shift(pawns & startRank, fwd) & empty, fwd) & empty & targets;
    while (dbl) {
        int to = lowest_square(dbl);
        dbl &= dbl - 1;
        emit(to - 2 * fwd, to, 0, false);
    }
    // b. single advances
    u64 single = shift(pawns, fwd) & empty & targets;
    while (single) {
        int to = lowest_square(single);
        single &= single - 1;
        emit(to - fwd, to, 0, (set_mask[to] & lastRank) != 0);
    }
    // c. en passant, only when the pawn that just made its double step gives check
    const u8 flags = p.state[p.ply].flags;
    if (flags & 0x08) {
        int e = lowest_square(ep_target_mask[us][flags & 7]);
        int victim = e - fwd;
        if (targets & enemy & set_mask[victim]) {
            // the capturing pawn stands beside the victim: toward file a first, then toward file h
            if ((victim & 7) != 0 && (pawns & set_mask[victim - 1]))
                emit(victim - 1, e, white ? BP : WP, false);
            if ((victim & 7) != 7 && (pawns & set_mask[victim + 1]))
                emit(victim + 1, e, white ? BP : WP, false);
        }
    }
    // d, e. captures, promotions first: toward file h, then toward file a
    const int towardH = white ? -7 : 9, towardA = white ? -9 : 7;
    const u64 captureTargets = enemy & targets;
    for (int pass = 0; pass < 2; ++pass) {
        u64 movers = pass == 0 ? (pawns & shift(lastRank, -fwd)) : (pawns & ~shift(lastRank, -fwd));
        u64 h = shift(movers & ~fileH, towardH) & captureTargets;
        while (h) {
            int to = lowest_square(h);
            h &= h - 1;
            emit(to - towardH, to, p.board[to], pass == 0);
        }
        u64 a = shift(movers & ~fileA, towardA) & captureTargets;
        while (a) {
            int to = lowest_square(a);
            a &= a - 1;
            emit(to - towardA, to, p.board[to], pass == 0);
        }
    }
    return out;
}

} // namespace dvin
