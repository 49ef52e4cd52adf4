#include "board/tables.h"
#include "moves/movegen.h"

namespace dvin {

const int pieceValue[13] = {0, 1000, 3500, 3500, 5000, 9000, 100000, 1000, 3500, 3500, 5000, 9000, 100000};

namespace {

// Rooks/queens or bishops/queens of either colour behind s on the line from t through s.
u64 xray_behind(const Position& p, int s, int t)
{
    int d = direction[s][t];
    if (d == 0)
        return 0;
    int away = ray_index(-d);
    int a = d < 0 ? -d : d;
    if (a == 1 || a == 8) {
        u64 line = a == 1 ? row_attacks(p, s) : column_attacks(p, s);
        return line & ray[away][s] & (p.w_rook | p.w_queen | p.b_rook | p.b_queen);
    }
    u64 diag = a == 7 ? a1h8_attacks(p, s) : a8h1_attacks(p, s);
    return diag & ray[away][s] & (p.w_bishop | p.w_queen | p.b_bishop | p.b_queen);
}

} // namespace

int movegen_staticExchange(const Position& p, Move m)
{
    const int f = move_from(m), t = move_to(m);
    int gain[40];
    gain[0] = pieceValue[p.board[t]];
    int cur = pieceValue[p.board[f]];
    u64 attackers = (pawn_attacks[0][t] & p.w_pawn) | (pawn_attacks[1][t] & p.b_pawn) |
                    (knight_attacks[t] & (p.w_knight | p.b_knight)) |
                    (bishop_attacks(p, t) & (p.w_bishop | p.w_queen | p.b_bishop | p.b_queen)) |
                    (rook_attacks(p, t) & (p.w_rook | p.w_queen | p.b_rook | p.b_queen));
    if (p.w_king_square < 64)
        attackers |= king_attacks[t] & set_mask[p.w_king_square];
    if (p.b_king_square < 64)
        attackers |= king_attacks[t] & set_mask[p.b_king_square];
    attackers &= clear_mask[f];
    attackers |= xray_behind(p, f, t);
    int side = p.side_to_move ? 0 : 1;
    int n = 0;
    while (attackers && n < 38) {
        const int base = side ? 0 : 6;
        u64 mine = attackers & (side ? p.w_occupied : p.b_occupied);
        if (!mine)
            break;
        int chosen = -1;
        for (int kind = WP; kind <= WQ && chosen < 0; ++kind) {
            u64 b = mine & piece_bits(p, kind + base);
            if (b)
                chosen = 63 - __builtin_clzll(b);
        }
        if (chosen < 0)
            chosen = side ? p.w_king_square : p.b_king_square;
        ++n;
        gain[n] = cur - gain[n - 1];
        cur = pieceValue[p.board[chosen]];
        attackers &= clear_mask[chosen];
        attackers |= xray_behind(p, chosen, t);
        side ^= 1;
    }
    for (int i = n - 1; i >= 0; --i)
        gain[i] = -(-gain[i] > gain[i + 1] ? -gain[i] : gain[i + 1]);
    return gain[0];
}

} // namespace dvin
