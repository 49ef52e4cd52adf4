#include <cstdlib>

#include "board/bitboard.h"
#include "board/tables.h"
#include "eval/eval_sets.h"
#include "eval/pawn_record.h"

namespace brint {

// White's values by square, rank 1 first; Black reads entry 63 - s.
const std::int32_t WEAK_SCALE[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,   //
    -18, -18, -21, -24, -24, -21, -18, -18, //
    -18, -18, -21, -24, -24, -21, -18, -18, //
    -18, -18, -21, -24, -24, -21, -18, -18, //
    -18, -18, -21, -24, -24, -21, -18, -18, //
    -12, -12, -16, -18, -18, -16, -12, -12, //
    0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,
};

namespace {

// White's values by square, rank 1 first; Black reads entry 63 - s.
const std::int32_t ISOLATED_CLOSED[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,   //
    -10, -12, -12, -14, -14, -12, -12, -10, //
    -10, -12, -12, -14, -14, -12, -12, -10, //
    -12, -12, -14, -15, -15, -14, -12, -12, //
    -14, -14, -14, -15, -15, -14, -14, -14, //
    -14, -14, -16, -16, -16, -16, -14, -14, //
    0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,
};
const std::int32_t BACKWARD_CLOSED_BASE[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,   //
    -4,  -6,  -12, -15, -15, -12, -6,  -4,  //
    -4,  -6,  -12, -15, -15, -12, -6,  -4,  //
    -6,  -8,  -14, -17, -17, -14, -8,  -6,  //
    -8,  -10, -14, -17, -17, -14, -10, -8,  //
    -12, -14, -14, -17, -17, -14, -14, -12, //
    0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,
};
const std::int32_t ISOLATED_OPEN_FACTOR[3] = {128, 140, 164};
// [support][attack]; entries with support above attack are never read.
const std::int32_t BACKWARD_CLOSED_FACTOR[3][3] = {{42, 128, 128}, {0, 42, 128}, {0, 0, 128}};
const std::int32_t BACKWARD_OPEN_FACTOR[3][3] = {{85, 140, 164}, {0, 95, 140}, {0, 0, 95}};
const std::int32_t DOUBLED[8] = {0, 0, -4, -20, -20, -20, -20, -20};
const std::int32_t WEAK_COUNT[9] = {0, 0, 0, -6, -22, -32, -42, -52, -62};
const std::uint8_t CENTRE_ADVANCE[64] = {
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 10, 10, 0, 0, 0, //
    0, 0, 0, 15, 15, 0, 0, 0, //
    0, 0, 4, 22, 22, 4, 0, 0, //
    0, 0, 4, 25, 25, 4, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0, //
    0, 0, 0, 0,  0,  0, 0, 0,
};

Bitboard bit(int s) { return Bitboard{1} << s; }

int count(Bitboard set) { return population_count(set); }

// Squares from which pawns of `colour` attack (or defend) s.
Bitboard pawn_sources(int colour, int s)
{
    return colour == WHITE ? square_masks[s].black_pawn_attacks : square_masks[s].white_pawn_attacks;
}

Bitboard pawn_attacks_of(int colour, Bitboard pawns)
{
    if (colour == WHITE)
        return ((pawns & not_file_h) << 9) | ((pawns & not_file_a) << 7);
    return ((pawns & not_file_a) >> 9) | ((pawns & not_file_h) >> 7);
}

// The colour-dependent view of one side's pawns.
struct Side {
    int colour;
    int forward;       // +8 or -8
    Bitboard own, enemy;
    Bitboard span;
    int weak_count;
    int sign;          // +1 White, -1 Black
    int table(const std::int32_t* t, int s) const { return t[colour == WHITE ? s : 63 - s]; }
    Bitboard ahead(int s) const { return colour == WHITE ? square_masks[s].ray_p8 : square_masks[s].ray_m8; }
    Bitboard passed(int s) const { return colour == WHITE ? square_masks[s].white_passed : square_masks[s].black_passed; }
    Bitboard behind_adjacent(int s) const
    {
        return colour == WHITE ? square_masks[s].black_adjacent_behind : square_masks[s].white_adjacent_ahead;
    }
    bool before(int a, int b) const { return colour == WHITE ? (a >> 3) < (b >> 3) : (a >> 3) > (b >> 3); }
};

void safe_span(const Board& b, Side& side, PawnRecord& r)
{
    const Bitboard all = b.all_pawns;
    for (Bitboard set = side.own; set;) {
        const int s = pop_lowest(set);
        r.pawn_files[side.colour] |= static_cast<std::uint8_t>(1u << (s & 7));
        const bool white = side.colour == WHITE;
        if (white ? s >= 48 : s <= 15)
            continue;
        for (int t = s;;) {
            side.span |= bit(t);
            if (all & bit(t + side.forward))
                break;
            const int d = count(square_masks[t].beside & side.own);
            const int a = count(pawn_sources(side.colour ^ 1, t + side.forward) & side.enemy);
            if (a > d)
                break;
            t += side.forward;
            if (white ? t >= 48 : t <= 15)
                break;
        }
    }
}

// One pawn's structure terms; P is White minus Black.
void pawn_terms(const Board& b, Side& side, int s, PawnRecord& r, int& P)
{
    const int c = side.colour;
    const int f = s & 7;
    const SquareMasks& m = square_masks[s];
    const int front = s + side.forward;
    const bool isolated = (m.adjacent_files & side.own) == 0;
    if (isolated) {
        r.weak[c] |= bit(s);
        if (side.ahead(s) & side.enemy) {
            P += side.sign * side.table(ISOLATED_CLOSED, s);
        } else {
            const int attackers = count(pawn_sources(c ^ 1, front) & side.enemy);
            r.open_weakness[c] = static_cast<std::int16_t>(
                r.open_weakness[c] - ISOLATED_OPEN_FACTOR[attackers] * side.table(WEAK_SCALE, s) / 128);
        }
        ++side.weak_count;
    } else {
        const int defenders = count(pawn_sources(c, s) & side.own);
        const int attackers = count(pawn_sources(c ^ 1, s) & side.enemy);
        bool sound = defenders > 0 && defenders > attackers;
        if (!sound) {
            // A pawn of an adjacent file behind that can come up beside it.
            const Bitboard behind = side.behind_adjacent(s) & side.own;
            for (int file : {f - 1, f + 1}) {
                if (sound || file < 0 || file > 7 || !(behind & file_mask[file]))
                    continue;
                const Bitboard on_file = behind & file_mask[file];
                const int p = c == WHITE ? highest_bit(on_file) : lowest_bit(on_file);
                int u = p + side.forward;
                while (side.before(u, s)) {
                    if ((b.all_pawns & bit(u)) || (pawn_sources(c ^ 1, u) & side.enemy))
                        break;
                    u += side.forward;
                }
                if (!side.before(u, s))
                    sound = true;
            }
        }
        if (!sound) {
            const int support = count(m.beside & side.own);
            const int attack = count(pawn_sources(c ^ 1, front) & side.enemy);
            if (support <= attack) {
                r.weak[c] |= bit(s);
                bool closed = (side.ahead(s) & side.enemy) != 0;
                for (Bitboard own_ahead = side.ahead(s) & side.own; own_ahead && !closed;) {
                    const int u = pop_lowest(own_ahead);
                    closed = (pawn_sources(c, u) & side.own) != 0;
                }
                if (closed) {
                    const int k = (b.all_pawns & bit(front)) ? 128 : BACKWARD_CLOSED_FACTOR[support][attack];
                    P += side.sign * side.table(BACKWARD_CLOSED_BASE, s) * k / 128;
                    if (k >= 64)
                        ++side.weak_count;
                } else {
                    r.open_weakness[c] = static_cast<std::int16_t>(
                        r.open_weakness[c] - BACKWARD_OPEN_FACTOR[support][attack] * side.table(WEAK_SCALE, s) / 128);
                    ++side.weak_count;
                }
            }
        }
    }

    const int on_file = count(side.own & file_mask[f]);
    if (on_file > 1)
        P += side.sign * DOUBLED[on_file > 7 ? 7 : on_file];

    if (!(side.passed(s) & side.enemy)) {
        r.passed_files[c] |= static_cast<std::uint8_t>(1u << f);
        if ((m.beside & side.own) || (pawn_sources(c, s) & side.own))
            r.protected_passer |= static_cast<std::uint8_t>(c == WHITE ? 1 : 2);
        return;
    }
    if (side.ahead(s) & side.own)
        return;

    if (!(side.ahead(s) & b.all_pawns) && (m.adjacent_files & side.own) && !(pawn_sources(c ^ 1, s) & side.enemy)) {
        int t = s + side.forward;
        while (t >= 0 && t < 64 && !(pawn_sources(c ^ 1, t) & side.enemy))
            t += side.forward;
        if (t >= 0 && t < 64) {
            const int sentries = count(pawn_sources(c ^ 1, t) & side.enemy);
            int helpers = 0;
            for (Bitboard set = pawn_sources(c, t) & side.span; set;) {
                const int u = pop_lowest(set);
                if ((side.passed(u) & side.enemy) || (side.ahead(u) & side.own))
                    ++helpers;
            }
            if (sentries <= helpers && !(side.passed(t) & side.enemy))
                r.candidate_files[c] |= static_cast<std::uint8_t>(1u << f);
        }
    }
    {
        // Majority test, for every pawn that got this far.
        const int dir = f <= 3 ? 1 : -1;
        const int f1 = f + dir, f2 = f + 2 * dir, f3 = f + 3 * dir;
        if ((side.own & file_mask[f1]) && (side.own & file_mask[f2]) && !(side.enemy & file_mask[f]) &&
            !(side.enemy & file_mask[f2]) && !(side.enemy & file_mask[f3]) && count(side.enemy & file_mask[f1]) <= 2)
            r.candidate_files[c] |= static_cast<std::uint8_t>(1u << f);
    }
}

// Centre pawn-chain patterns on one wing: files (d, e, f, g) or (e, d, c, b).
int chain_patterns(const Board& b, const int (&file)[4])
{
    auto at = [&](int f, int rank, int code) { return b.square[rank * 8 + file[f]] == code; };
    // Ranks are 0-based: rank index 5 is the sixth rank.
    int score = 0;
    const bool black_guard = at(2, 6, BPAWN) || at(2, 5, BPAWN) || at(3, 3, WPAWN) || at(3, 4, WPAWN);
    if (at(0, 5, BPAWN) && at(1, 4, BPAWN) && at(0, 4, WPAWN))
        score = black_guard ? -16 : at(2, 3, BPAWN) ? -96 : at(2, 4, BPAWN) ? -64 : -56;
    else if (at(0, 4, BPAWN) && at(1, 3, BPAWN) && at(0, 3, WPAWN))
        score = black_guard ? -16 : at(2, 2, BPAWN) ? -128 : at(2, 3, BPAWN) ? -96 : -72;
    else if (at(0, 3, BPAWN) && at(1, 2, BPAWN) && at(0, 2, WPAWN))
        score = -96;
    const bool white_guard = at(2, 1, WPAWN) || at(2, 2, WPAWN) || at(3, 4, BPAWN) || at(3, 5, BPAWN);
    if (at(0, 2, WPAWN) && at(1, 3, WPAWN) && at(0, 3, BPAWN))
        score += white_guard ? 16 : at(2, 4, WPAWN) ? 96 : at(2, 3, WPAWN) ? 64 : 56;
    else if (at(0, 3, WPAWN) && at(1, 4, WPAWN) && at(0, 4, BPAWN))
        score += white_guard ? 16 : at(2, 5, WPAWN) ? 128 : at(2, 4, WPAWN) ? 96 : 72;
    else if (at(0, 4, WPAWN) && at(1, 5, WPAWN) && at(0, 5, BPAWN))
        score += 96;
    return score;
}

} // namespace

void evaluate_pawns(const Board& b, PawnRecord& r)
{
    Side white{WHITE, 8, b.pieces[WPAWN], b.pieces[BPAWN], 0, 0, 1};
    Side black{BLACK, -8, b.pieces[BPAWN], b.pieces[WPAWN], 0, 0, -1};
    safe_span(b, white, r);
    safe_span(b, black, r);
    r.open_files = static_cast<std::uint8_t>(~(r.pawn_files[WHITE] | r.pawn_files[BLACK]));
    r.holes_white = (rank_mask[2] | rank_mask[3] | rank_mask[4]) & ~pawn_attacks_of(WHITE, white.span);
    r.holes_black = (rank_mask[3] | rank_mask[4] | rank_mask[5]) & ~pawn_attacks_of(BLACK, black.span);

    int P = 0;
    for (Side* side : {&white, &black})
        for (Bitboard set = side->own; set;)
            pawn_terms(b, *side, pop_lowest(set), r, P);
    P += WEAK_COUNT[white.weak_count > 8 ? 8 : white.weak_count] - WEAK_COUNT[black.weak_count > 8 ? 8 : black.weak_count];

    const Bitboard complexes[2] = {light_squares, dark_squares};
    for (int k = 0; k < 2; ++k) {
        for (int c : {BLACK, WHITE}) {
            const Bitboard q = b.pieces[make_piece(PAWN, c)] & complexes[k];
            const Bitboard enemy = b.pieces[make_piece(PAWN, c ^ 1)];
            const Bitboard blocked = c == WHITE ? q & (enemy >> 8) : q & (enemy << 8);
            r.colour_weight[2 * k + c] =
                static_cast<std::uint8_t>(count(q) + count(blocked) + count(q & centre16) + 2 * count(q & centre4));
        }
    }

    static const int kingside_files[4] = {3, 4, 5, 6};
    static const int queenside_files[4] = {4, 3, 2, 1};
    int kingside = chain_patterns(b, kingside_files);
    int queenside = chain_patterns(b, queenside_files);
    if ((white.own & de_files_ranks4to7) && !(black.own & de_files_ranks2to5)) {
        if (white.own & file_mask[3])
            queenside += 16;
        if (white.own & file_mask[4])
            kingside += 16;
    }
    if ((black.own & de_files_ranks2to5) && !(white.own & de_files_ranks4to7)) {
        if (black.own & file_mask[3])
            queenside -= 16;
        if (black.own & file_mask[4])
            kingside -= 16;
    }
    r.chain_kingside = static_cast<std::int16_t>(kingside);
    r.chain_queenside = static_cast<std::int16_t>(queenside);

    int advance_white = 0, advance_black = 0;
    for (int f = 0; f < 8; ++f) {
        if (const Bitboard w = white.own & white_centre_pawn_box & file_mask[f])
            advance_white += CENTRE_ADVANCE[highest_bit(w)];
        if (const Bitboard k = black.own & black_centre_pawn_box & file_mask[f])
            advance_black += CENTRE_ADVANCE[63 - lowest_bit(k)];
    }
    r.centre_advance[WHITE] = static_cast<std::uint8_t>(advance_white);
    r.centre_advance[BLACK] = static_cast<std::uint8_t>(advance_black);

    const bool white_has = (r.passed_files[WHITE] | r.candidate_files[WHITE]) != 0;
    const bool black_has = (r.passed_files[BLACK] | r.candidate_files[BLACK]) != 0;
    if (white_has && !black_has)
        r.flags |= ONLY_WHITE_PASSERS;
    if (black_has && !white_has)
        r.flags |= ONLY_BLACK_PASSERS;
    r.pawn_score = static_cast<std::int16_t>(P);
}

} // namespace brint
