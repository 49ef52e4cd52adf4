// Move generation with ordering scores, exchange evaluation and the small
// helpers of the board module.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "board.h"
#include "hash.h"
#include "search.h"

namespace posket {

namespace {

inline void append(int from, int to, int promotion, int flags, int score)
{
    gen_t& g = gen_dat[first_move[ply + 1]++];
    g.m = make_move(from, to, promotion, flags);
    g.score = score;
}

inline bool last_row(int to) { return side == WHITE ? (to >> 3) == 0 : (to >> 3) == 7; }

int capture_score(int from, int to)
{
    const int victim = piece[to], mover = piece[from];
    if (seeValues[victim] > seeValues[mover]) return 9997000 + piece_value[victim] - piece_value[mover];
    if (seeValues[victim] == seeValues[mover]) return 9996000 + piece_value[victim] - mover;
    const int s = see(from, to);
    if (s > 0) return 9997000 + piece_value[victim] - piece_value[mover];
    if (s == 0) return 9996000 + piece_value[victim] - mover;
    return 9994000 + piece_value[victim] - piece_value[mover];
}

// Killer scores of a quiet move; `further` tells whether the bad-move test still applies.
int killer_score(move m, bool castling_bonus, bool& further)
{
    further = true;
    if (m.u == mkiller1[ply].u) {
        further = false;
        return 9999000;
    }
    if (ply < 2) {
        if (m.u == killer1[ply].m.u) {
            further = false;
            return 9995500;
        }
        if (m.u == killer2[ply].m.u) return 9995300;
    } else {
        if (m.u == mkiller1[ply - 2].u) return 9998500;
        if (m.u == killer1[ply].m.u) {
            further = false;
            return 9995500;
        }
        if (m.u == killer1[ply - 2].m.u) return 9995400;
        if (m.u == killer2[ply].m.u) return 9995300;
        if (m.u == killer2[ply - 2].m.u) return 9995200;
    }
    if (castling_bonus && (m.b.flags & 2)) {
        further = false;
        return 9995600;
    }
    return 0;
}

inline int king_distance_ok(int to) { return sq_distance(to, KingLocation(xside)) > 1; }

// Moves of colour s's pieces that reach `to`: the first piece met in each
// direction of `dirs` (stepping once when !repeat) when it is of type a or b.
void gen_to_square(int to, int s, int dirs_type, bool repeat, int a, int b, int flags)
{
    const int mb = mailbox64[to];
    for (int k = 0; k < offsets[dirs_type]; ++k) {
        int t = mb;
        for (;;) {
            t += offset[dirs_type][k];
            const int n = mailbox[t];
            if (n == -1) break;
            if (piece[n] != EMPTY) {
                if (color[n] == s && (piece[n] == a || piece[n] == b)) gen_push(n, to, flags);
                break;
            }
            if (!repeat) break;
        }
    }
}

// Pawn captures of one pawn onto the two diagonal squares ahead.
template <typename Push>
void pawn_captures(int sq, Push push)
{
    if (side == WHITE) {
        if ((sq & 7) != 0 && color[sq - 9] == BLACK) push(sq, sq - 9, 17);
        if ((sq & 7) != 7 && color[sq - 7] == BLACK) push(sq, sq - 7, 17);
    } else {
        if ((sq & 7) != 0 && color[sq + 7] == WHITE) push(sq, sq + 7, 17);
        if ((sq & 7) != 7 && color[sq + 9] == WHITE) push(sq, sq + 9, 17);
    }
}

template <typename Push>
void pawn_pushes(int sq, Push push)
{
    const int step = side == WHITE ? -8 : 8;
    const int start_row = side == WHITE ? 6 : 1;
    if (piece[sq + step] == EMPTY) {
        push(sq, sq + step, 16);
        if ((sq >> 3) == start_row && piece[sq + 2 * step] == EMPTY) push(sq, sq + 2 * step, 24);
    }
}

template <typename Push>
void ep_captures(Push push)
{
    if (ep == -1) return;
    if (side == WHITE) {
        if ((ep & 7) != 0 && piece[ep + 7] == PAWN && color[ep + 7] == WHITE) push(ep + 7, ep, 21);
        if ((ep & 7) != 7 && piece[ep + 9] == PAWN && color[ep + 9] == WHITE) push(ep + 9, ep, 21);
    } else {
        if ((ep & 7) != 0 && piece[ep - 9] == PAWN && color[ep - 9] == BLACK) push(ep - 9, ep, 21);
        if ((ep & 7) != 7 && piece[ep - 7] == PAWN && color[ep - 7] == BLACK) push(ep - 7, ep, 21);
    }
}

// Mailbox moves of one piece; `want` filters each target (quiet = empty square).
template <typename Want>
void piece_moves(int sq, int p, Want want)
{
    for (int k = 0; k < offsets[p]; ++k) {
        int t = mailbox64[sq];
        for (;;) {
            t += offset[p][k];
            const int n = mailbox[t];
            if (n == -1) break;
            if (color[n] != EMPTY) {
                if (color[n] == xside) want(sq, n, true);
                break;
            }
            want(sq, n, false);
            if (!slide[p]) break;
        }
    }
}

template <typename Want>
void all_piece_moves(Want want)
{
    for (int p = KNIGHT; p <= QUEEN; ++p) {
        const int l = p + 6 * side;
        for (int i = 0; i < plc[l]; ++i) piece_moves(pl[l][i], p, want);
    }
}

template <typename Want>
void king_moves(Want want)
{
    const int k = KingLocation(side);
    for (int i = 0; i < 8; ++i) {
        const int n = mailbox[mailbox64[k] + offset[KING][i]];
        if (n == -1 || color[n] == side || !king_distance_ok(n)) continue;
        want(k, n, color[n] == xside);
    }
}

void castling_moves()
{
    if (side == WHITE) {
        if ((castle & 1) && piece[61] == EMPTY && piece[62] == EMPTY && sq_distance(62, bking_loc) > 1)
            gen_push(60, 62, 2);
        if ((castle & 2) && piece[57] == EMPTY && piece[58] == EMPTY && piece[59] == EMPTY &&
            sq_distance(58, bking_loc) > 1)
            gen_push(60, 58, 2);
    } else {
        if ((castle & 4) && piece[5] == EMPTY && piece[6] == EMPTY && sq_distance(6, wking_loc) > 1)
            gen_push(4, 6, 2);
        if ((castle & 8) && piece[1] == EMPTY && piece[2] == EMPTY && piece[3] == EMPTY &&
            sq_distance(2, wking_loc) > 1)
            gen_push(4, 2, 2);
    }
}

inline void reset_list() { first_move[ply + 1] = first_move[ply]; }

void push_any(int f, int t, int fl) { gen_push(f, t, fl); }

} // namespace

// ---------------------------------------------------------------- pushes

void gen_promote(int from, int to, int flags)
{
    append(from, to, KNIGHT, flags | 32, 9989500);
    append(from, to, BISHOP, flags | 32, 9989300);
    append(from, to, ROOK, flags | 32, 9989400);
    append(from, to, QUEEN, flags | 32, 9998000);
}

void gen_promote_qsearch(int from, int to, int flags)
{
    append(from, to, KNIGHT, flags | 32, 9989500);
    append(from, to, QUEEN, flags | 32, 9998000);
}

void gen_push(int from, int to, int flags)
{
    if ((flags & 16) && last_row(to)) {
        gen_promote(from, to, flags);
        return;
    }
    if (piece[to] != EMPTY) {
        append(from, to, EMPTY, flags, capture_score(from, to));
        return;
    }
    if (flags == 21) {
        append(from, to, EMPTY, flags, 9996000);
        return;
    }
    const move m = make_move(from, to, EMPTY, flags);
    bool further;
    int score = killer_score(m, true, further);
    if (further && ply <= 6 && MoveIsBad(side, from, to)) score -= 7000;
    append(from, to, EMPTY, flags, score);
}

void gen_push_quiet(int from, int to) { gen_push(from, to, 0); }
void gen_push_capture(int from, int to) { gen_push(from, to, 1); }

void gen_push_qsearch(int from, int to, int flags)
{
    if ((flags & 16) && last_row(to)) {
        gen_promote_qsearch(from, to, flags);
        return;
    }
    int score = 0;
    if (piece[to] != EMPTY)
        score = capture_score(from, to);
    else if (flags == 21)
        score = 9996000;
    append(from, to, EMPTY, flags, score);
}

void gen_push_qsearch_capture(int from, int to) { gen_push_qsearch(from, to, 1); }

void gen_push_king_evade(int from, int to, int flags)
{
    if (piece[to] != EMPTY) {
        if (see(from, to) >= 1) append(from, to, EMPTY, flags, 9997000 + piece_value[piece[to]]);
        return;
    }
    bool further;
    const int score = killer_score(make_move(from, to, EMPTY, flags), false, further);
    append(from, to, EMPTY, flags, score);
}

void gen_push_king_evade_capture(int from, int to) { gen_push_king_evade(from, to, 1); }

// ---------------------------------------------------------------- generators

void gen()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i) {
        pawn_captures(pl[l][i], push_any);
        pawn_pushes(pl[l][i], push_any);
    }
    ep_captures(push_any);
    all_piece_moves([](int f, int t, bool cap) { gen_push(f, t, cap ? 1 : 0); });
    king_moves([](int f, int t, bool cap) { gen_push(f, t, cap ? 1 : 0); });
    castling_moves();
}

void gen_caps()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i) {
        const int sq = pl[l][i];
        pawn_captures(sq, gen_push_qsearch);
        const int step = side == WHITE ? -8 : 8;
        if (last_row(sq + step) && piece[sq + step] == EMPTY) gen_push_qsearch(sq, sq + step, 16);
    }
    ep_captures(gen_push_qsearch);
    const u64 occ = Pos[2], enemy = Pos[xside];
    for (int p = KNIGHT; p <= QUEEN; ++p) {
        const int pli = p + 6 * side;
        for (int i = 0; i < plc[pli]; ++i) {
            const int sq = pl[pli][i], b = sq ^ 56;
            u64 a = p == KNIGHT ? gKnightMovesTable[sq]
                    : p == BISHOP ? bishopAttacksBB(occ, b)
                    : p == ROOK   ? rookAttacksBB(occ, b)
                                  : queenAttacksBB(occ, b);
            a &= enemy;
            while (a) gen_push_qsearch_capture(sq, pop_lsb(a));
        }
    }
    king_moves([](int f, int t, bool cap) {
        if (cap) gen_push_qsearch_capture(f, t);
    });
}

void gen_all_king()
{
    king_moves([](int f, int t, bool cap) { gen_push_king_evade(f, t, cap ? 1 : 0); });
}

void gen_king()
{
    reset_list();
    gen_all_king();
}

void gen_evade()
{
    reset_list();
    gen_all_king();
    const int chk = gchecker1;
    if (chk < 0) return;
    const int king = KingLocation(side);
    const int d = sq_distance(chk, king);
    const int cp = piece[chk];
    if ((cp == BISHOP || cp == ROOK || cp == QUEEN) && d >= 2) {
        const int lo = std::min(chk, king);
        const int step = std::abs(king - chk) / d;
        for (int k = 1; k < d; ++k) {
            const int t = lo + k * step;
            // A check along the first or last rank has no pawn square behind it.
            if (side == WHITE) {
                if (t + 8 < 64 && piece[t + 8] == PAWN && color[t + 8] == WHITE) gen_push(t + 8, t, 16);
                if ((t >> 3) == 4 && piece[t + 8] == EMPTY && piece[t + 16] == PAWN && color[t + 16] == WHITE)
                    gen_push(t + 16, t, 24);
            } else {
                if (t - 8 >= 0 && piece[t - 8] == PAWN && color[t - 8] == BLACK) gen_push(t - 8, t, 16);
                if ((t >> 3) == 3 && piece[t - 8] == EMPTY && piece[t - 16] == PAWN && color[t - 16] == BLACK)
                    gen_push(t - 16, t, 24);
            }
            gen_non_caps_knight_moves(t, side);
            gen_non_caps_bishop_and_queen_moves(t, side);
            gen_non_caps_rook_and_queen_moves(t, side);
        }
    }
    const int f = chk & 7;
    // No pawn can take a checker on its own first rank.
    if (side == WHITE && (chk >> 3) != 7) {
        if (f != 0 && piece[chk + 7] == PAWN && color[chk + 7] == WHITE) gen_push(chk + 7, chk, 17);
        if (f != 7 && piece[chk + 9] == PAWN && color[chk + 9] == WHITE) gen_push(chk + 9, chk, 17);
    } else if (side == BLACK && (chk >> 3) != 0) {
        if (f != 7 && piece[chk - 7] == PAWN && color[chk - 7] == BLACK) gen_push(chk - 7, chk, 17);
        if (f != 0 && piece[chk - 9] == PAWN && color[chk - 9] == BLACK) gen_push(chk - 9, chk, 17);
    }
    ep_captures(push_any);
    gen_to_square(chk, side, KNIGHT, false, KNIGHT, KNIGHT, 1);
    gen_to_square(chk, side, BISHOP, true, BISHOP, QUEEN, 1);
    gen_to_square(chk, side, ROOK, true, ROOK, QUEEN, 1);
}

void gen_non_caps_knight_moves(int to, int s) { gen_to_square(to, s, KNIGHT, false, KNIGHT, KNIGHT, 0); }
void gen_non_caps_bishop_and_queen_moves(int to, int s) { gen_to_square(to, s, BISHOP, true, BISHOP, QUEEN, 0); }
void gen_non_caps_rook_and_queen_moves(int to, int s) { gen_to_square(to, s, ROOK, true, ROOK, QUEEN, 0); }

void gen_win_caps()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i)
        pawn_captures(pl[l][i], [](int f, int t, int fl) {
            if (seeValues[piece[t]] > seeValues[PAWN]) gen_push(f, t, fl);
        });
    for (int p = KNIGHT; p <= ROOK; ++p) {
        const int pli = p + 6 * side;
        for (int i = 0; i < plc[pli]; ++i)
            piece_moves(pl[pli][i], p, [p](int f, int t, bool cap) {
                if (cap && seeValues[piece[t]] > seeValues[p]) gen_push(f, t, 1);
            });
    }
}

void gen_equal_caps()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i)
        pawn_captures(pl[l][i], [](int f, int t, int fl) {
            if (seeValues[piece[t]] == seeValues[PAWN]) gen_push(f, t, fl);
        });
    ep_captures(push_any);
    all_piece_moves([](int f, int t, bool cap) {
        if (cap && seeValues[piece[t]] == seeValues[piece[f]]) gen_push(f, t, 1);
    });
}

void gen_rest()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i) pawn_pushes(pl[l][i], push_any);
    all_piece_moves([](int f, int t, bool cap) {
        if (!cap || seeValues[piece[t]] < seeValues[piece[f]]) gen_push(f, t, cap ? 1 : 0);
    });
    king_moves([](int f, int t, bool cap) { gen_push(f, t, cap ? 1 : 0); });
    castling_moves();
}

void gen_non_caps()
{
    reset_list();
    const int l = PAWN + 6 * side;
    for (int i = 0; i < plc[l]; ++i) pawn_pushes(pl[l][i], push_any);
    all_piece_moves([](int f, int t, bool cap) {
        if (!cap) gen_push(f, t, 0);
    });
    king_moves([](int f, int t, bool cap) {
        if (!cap) gen_push(f, t, 0);
    });
    castling_moves();
}

// ---------------------------------------------------------------- predicates

namespace {
inline bool killer_at(move m, int p)
{
    return p >= 0 && (m.u == mkiller1[p].u || m.u == killer1[p].m.u || m.u == killer2[p].m.u);
}
} // namespace

bool important_moves(move m) { return (m.b.flags & 35) != 0; }

bool PasserPush(move m)
{
    const int row = m.b.to >> 3;
    return piece[m.b.from] == PAWN && (row == 1 || row == 6);
}

bool good_move(move m, int s)
{
    if (m.b.flags & 35) return true;
    if (killer_at(m, ply - 1)) return true;
    if (ply > 2 && killer_at(m, ply - 3)) return true;
    const int to = m.b.to, row = to >> 3;
    return piece[to] == PAWN && ((s == 1 && row == 1) || (s == 0 && row == 6));
}

bool UseNull(move m, move best)
{
    if (m.u == best.u || m.u == pv[0][ply].u) return false;
    if (ply - 1 >= 0 && m.u == mkiller1[ply - 1].u) return false;
    if (ply - 3 >= 0 && m.u == mkiller1[ply - 3].u) return false;
    return true;
}

bool bad_previous_move(move m, int score, int alpha)
{
    return (m.b.flags & (1 | 32)) == 0 || score - 250 > alpha;
}

// ---------------------------------------------------------------- exchange evaluation

namespace {
u64 behind(int t, u64 occ, int to_bit)
{
    u64 r = 0;
    if (t == PAWN || t == BISHOP || t == QUEEN)
        r |= bishopAttacksBB(occ, to_bit) &
             (myPiece[0][BISHOP] | myPiece[0][QUEEN] | myPiece[1][BISHOP] | myPiece[1][QUEEN]);
    if (t == ROOK || t == QUEEN)
        r |= rookAttacksBB(occ, to_bit) & (myPiece[0][ROOK] | myPiece[0][QUEEN] | myPiece[1][ROOK] | myPiece[1][QUEEN]);
    return r & occ;
}
} // namespace

int see(int from, int to)
{
    int gain[33];
    gain[0] = seeValues[piece[to]];
    int onSquare = seeValues[piece[from]];
    const int to_bit = to ^ 56;
    u64 occ = Pos[2] & ~(1ULL << (from ^ 56));
    u64 attackers = AttacksTo(to) | behind(piece[from], occ, to_bit);
    int stm = side ^ 1;
    if (!(attackers & Pos[stm])) return gain[0];
    attackers &= occ;
    int d = 1;
    if (!attackers) return gain[0];
    for (;;) {
        u64 set = 0;
        int t = PAWN;
        for (; t <= KING; ++t) {
            set = attackers & myPiece[stm][t];
            if (set) break;
        }
        if (!set || d >= 32) break;
        occ &= ~(set & (0 - set));
        attackers |= behind(t, occ, to_bit);
        gain[d] = onSquare - gain[d - 1];
        onSquare = seeValues[t];
        ++d;
        if (gain[d - 1] - onSquare > 0) break;
        attackers &= occ;
        stm ^= 1;
        if (!attackers) break;
    }
    if (d == 1) return gain[0];
    for (int k = d - 1; k >= 1; --k) gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}

int see_move(move m) { return see(m.b.from, m.b.to); }

int see_sign(move m)
{
    if (seeValues[piece[m.b.from]] <= seeValues[piece[m.b.to]]) return 1;
    return see(m.b.from, m.b.to);
}

// ---------------------------------------------------------------- helpers

namespace {
void swap_records(pv_store_t& a, pv_store_t& b)
{
    std::swap(a.score, b.score);
    const int n = std::max(a.pv_length, b.pv_length);
    for (int k = 0; k < n && k < 301; ++k) std::swap(a.pv[k], b.pv[k]);
    std::swap(a.pv_length, b.pv_length);
    std::swap(a.extra, b.extra);
    std::swap(a.nodes, b.nodes);
}
} // namespace

void SortByPvScore(int n, pv_store_t* recs)
{
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (recs[i].score < recs[j].score) swap_records(recs[i], recs[j]);
}

void SortByPvScoreAscending(int n, pv_store_t* recs)
{
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (recs[i].score > recs[j].score) swap_records(recs[i], recs[j]);
}

bool my_StringIsEqual(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
        if (*a == 0) return true;
    }
}

int RandRange(int lo, int hi)
{
    return lo + static_cast<int>(static_cast<float>(rand15()) * (static_cast<float>(hi - lo + 1) / 32767.0f));
}

} // namespace posket
