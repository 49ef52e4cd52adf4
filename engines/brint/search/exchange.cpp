#include "search/exchange.h"

#include "board/bitboard.h"
#include "board/tables.h"

namespace brint {

const std::int32_t see_value[16] = {0, 0, 100, 100, 390, 390, 390, 390, 590, 590, 1210, 1210, 9000, 9000, 0, 0};

namespace {

Bitboard bit(int s) { return Bitboard{1} << s; }

struct Attackers {
    Bitboard direct;
    Bitboard xray;
};

Attackers attackers_of(const Board& b, int t)
{
    const Bitboard rq = b.rq_pieces[WHITE] | b.rq_pieces[BLACK];
    const Bitboard bq = b.bq_pieces[WHITE] | b.bq_pieces[BLACK];
    Attackers a;
    a.direct = (rook_attacks(b, t) & rq) | (bishop_attacks(b, t) & bq) |
               (knight_attacks[t] & (b.pieces[WKNIGHT] | b.pieces[BKNIGHT])) |
               (king_attacks[t] & (b.pieces[WKING] | b.pieces[BKING])) |
               (square_masks[t].black_pawn_attacks & b.pieces[WPAWN]) |
               (square_masks[t].white_pawn_attacks & b.pieces[BPAWN]);
    const Bitboard rook_xray = (rank_attack(t, b.rot0_x) | file_attack(t, b.rot90_x)) & rq;
    const Bitboard bishop_xray = (a1h8_attack(t, b.a1h8_x) | h1a8_attack(t, b.h1a8_x)) & bq;
    a.xray = (rook_xray | bishop_xray) & ~a.direct;
    return a;
}

// The least valuable attacker of `colour`, removed from the sets; -1 when none.
int take_least_valuable(const Board& b, Attackers& a, int colour)
{
    const Bitboard own = b.pieces[colour];
    const Bitboard groups[] = {
        a.direct & b.pieces[make_piece(PAWN, colour)],
        a.direct & (b.pieces[make_piece(KNIGHT, colour)] | b.pieces[make_piece(BISHOP, colour)]),
        a.direct & b.pieces[make_piece(ROOK, colour)],
        a.direct & b.pieces[make_piece(QUEEN, colour)],
        a.xray & b.pieces[make_piece(BISHOP, colour)],
        a.xray & b.pieces[make_piece(ROOK, colour)],
        a.xray & b.pieces[make_piece(QUEEN, colour)],
        a.direct & b.pieces[make_piece(KING, colour)],
    };
    for (Bitboard group : groups) {
        group &= own;
        if (group) {
            const int s = lowest_bit(group);
            a.direct &= ~bit(s);
            a.xray &= ~bit(s);
            return s;
        }
    }
    return -1;
}

// Plays out the exchange from gain[1] and returns the back-propagated gain[1].
std::int32_t play_exchange(const Board& b, Attackers a, int side, std::int32_t first_gain, std::int32_t on_square)
{
    std::int32_t gain[40];
    gain[1] = first_gain;
    int k = 1;
    while (k < 38) {
        const int s = take_least_valuable(b, a, side);
        if (s < 0)
            break;
        gain[k + 1] = on_square - gain[k];
        on_square = see_value[b.square[s]];
        side ^= 1;
        ++k;
    }
    for (int i = k - 1; i >= 1; --i)
        if (-gain[i + 1] < gain[i])
            gain[i] = -gain[i + 1];
    return gain[1];
}

} // namespace

std::int32_t see(const Board& b, Move m)
{
    const int t = move_to(m), o = move_from(m), p = move_piece(m);
    Attackers a = attackers_of(b, t);
    a.direct &= ~bit(o);
    a.xray &= ~bit(o);
    return play_exchange(b, a, piece_colour(p) ^ 1, see_value[b.square[t]], see_value[p]);
}

std::int32_t exchange_loss(const Board& b, int square, int colour)
{
    return play_exchange(b, attackers_of(b, square), colour, 0, see_value[b.square[square]]);
}

bool threat(const Board& b, Move m)
{
    const int p = move_piece(m);
    if (p < 2 || p > 11)
        return false;
    const int to = move_to(m);
    const int enemy = piece_colour(p) ^ 1;
    auto enemy_of = [&](int type) { return b.pieces[make_piece(type, enemy)]; };
    switch (piece_type(p)) {
    case PAWN: {
        const Bitboard attacks =
            piece_colour(p) == WHITE ? square_masks[to].white_pawn_attacks : square_masks[to].black_pawn_attacks;
        return (attacks & (b.pieces[enemy] & ~enemy_of(PAWN))) != 0;
    }
    case KNIGHT:
        return (knight_attacks[to] & (enemy_of(ROOK) | enemy_of(QUEEN) | enemy_of(KING))) != 0;
    case BISHOP:
        return (bishop_attacks(b, to) & (enemy_of(ROOK) | enemy_of(QUEEN) | enemy_of(KING))) != 0;
    case ROOK:
        return (rook_attacks(b, to) & (enemy_of(QUEEN) | enemy_of(KING))) != 0;
    case QUEEN:
        return (queen_attacks(b, to) & enemy_of(KING)) != 0;
    default:
        return false;
    }
}

bool useless_check(const Board& b, Move m, const SearchFrame& frame)
{
    const int p = move_piece(m);
    const int to = move_to(m);
    const int mover = piece_colour(p);
    const int v = mover ^ 1;
    const int k = b.king_square[v];
    auto enemy_of = [&](int type) { return b.pieces[make_piece(type, v)]; };
    Bitboard g = 0, e = 0;
    Bitboard h = frame.attacks_all[mover];
    switch (piece_type(p)) {
    case PAWN:
        g = mover == WHITE ? square_masks[to].white_pawn_attacks : square_masks[to].black_pawn_attacks;
        e = b.pieces[v];
        break;
    case KNIGHT:
        g = knight_attacks[to];
        e = enemy_of(ROOK) | enemy_of(QUEEN);
        break;
    case BISHOP:
        g = bishop_attacks(b, to);
        e = enemy_of(ROOK) | enemy_of(QUEEN);
        break;
    case ROOK:
        g = rook_attacks(b, to);
        e = enemy_of(QUEEN);
        break;
    case QUEEN:
        g = queen_attacks(b, to);
        h = frame.attacks_below_queen[mover];
        break;
    default:
        break;
    }
    const Bitboard uncovered = b.pieces[v] & ~frame.attacks_all[v] & ~bit(k);
    if ((g & e) || (g & uncovered))
        return false;
    const int type = piece_type(p);
    if (type == BISHOP || type == ROOK || type == QUEEN) {
        const int dir = direction[to][k];
        const int behind = k + dir;
        if (dir != 0 && behind >= 0 && behind < 64 && direction[k][behind] == dir)
            g |= bit(behind);
    }
    const Bitboard flights = king_attacks[k] & ~(h | b.pieces[v] | g);
    return population_count(flights) >= 2;
}

} // namespace brint
