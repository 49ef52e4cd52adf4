#include "eval/evaluate.h"

#include "board/board.h"
#include "eval/weights.h"
#include "moves/movegen.h"
#include "platform/sync.h"
#include "search/control.h"
#include "search/tt.h"

namespace sabeline {

int MOBILITY_MG[4] = {6, 6, 4, 1};
int MOBILITY_EG[4] = {2, 1, 1, 2};
int OUTPOST[64];
int KING_DANGER[100];

const int KING_ZONE_BASE[64] = {
    5, 1, 0, 11, 1, 1, 0, 2,
    3, 1, 2, 8, 8, 2, 1, 1,
    6, 3, 3, 8, 8, 3, 3, 4,
    6, 4, 4, 12, 12, 4, 4, 6,
    4, 4, 4, 9, 9, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,
};

const int CORNER_KBB[64] = {
    200, 150, 125, 100, 100, 125, 150, 200,
    150, 100, 75, 50, 50, 75, 100, 150,
    125, 75, 50, 25, 25, 50, 75, 125,
    100, 50, 25, 0, 0, 25, 50, 100,
    100, 50, 25, 0, 0, 25, 50, 100,
    125, 75, 50, 25, 25, 50, 75, 125,
    150, 100, 75, 50, 50, 75, 100, 150,
    200, 150, 125, 100, 100, 125, 150, 200,
};

const int CORNER_KBN[64] = {
    90, 91, 92, 108, 124, 140, 171, 202,
    91, 76, 77, 93, 109, 125, 156, 171,
    92, 77, 62, 78, 94, 110, 125, 140,
    93, 78, 63, 63, 79, 79, 94, 109,
    109, 94, 79, 79, 63, 63, 78, 93,
    140, 125, 110, 94, 78, 62, 77, 92,
    171, 156, 125, 109, 93, 77, 76, 91,
    202, 171, 140, 124, 108, 92, 91, 90,
};

bool limit_strength = false;
int uci_elo = 2600;
std::int32_t strength_rate = 7210;
std::int32_t strength_calls = 0;
std::function<void()> strength_sleep = [] { platform::sleepMs(10); };

namespace {

constexpr std::int32_t ELO_RATE[27] = {1,   2,   3,   4,   5,   7,   9,    12,   16,   22,   31,   43,   60,  84,
                                       118, 166, 234, 329, 463, 652, 919, 1295, 1825, 2573, 3627, 5114, 7210};

constexpr int RANK_FACTOR[8] = {0, 0, 5, 10, 30, 60, 100, 0};

int sign_of(int color) { return color == WHITE ? 1 : -1; }
int relative_rank(int sq, int color) { return color == WHITE ? rank_of(sq) : 7 - rank_of(sq); }
Bitboard forward_one(Bitboard b, int color) { return color == WHITE ? b << 8 : b >> 8; }
int count(int type, int color) { return board.counts[piece_code(type, color)]; }

} // namespace

std::int32_t elo_rate(int elo)
{
    int index = (elo - 1300) / 50;
    if (index < 0)
        index = 0;
    if (index > 26)
        index = 26;
    return ELO_RATE[index];
}

void init_other_eval_tables()
{
    constexpr int OR[8] = {0, 0, 0, 1, 2, 2, 1, 0};
    constexpr int OF[8] = {0, 1, 1, 2, 2, 1, 1, 0};
    for (int sq = 0; sq < 64; ++sq)
        OUTPOST[sq] = 9 * OR[rank_of(sq)] * OF[file_of(sq)];
    for (int i = 0; i < 100; ++i) {
        int v = i * i * 10 / 100 + 20 * i / 10 - 8;
        KING_DANGER[i] = v < 0 ? 0 : v > 600 ? 600 : v;
    }
    constexpr int first[5] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
        KING_DANGER[i] = first[i];
}

bool eval_material(int& mg, int& eg)
{
    const PlyRecord& r = current_record();
    mg = r.material_mg + r.pst_mg;
    eg = r.material_eg + r.pst_eg;
    for (int color = WHITE; color <= BLACK; ++color)
        if (count(BISHOP, color) == 2) {
            mg += 50 * sign_of(color);
            eg += 50 * sign_of(color);
        }

    int rooks = count(ROOK, WHITE) + count(ROOK, BLACK);
    int queens = count(QUEEN, WHITE) + count(QUEEN, BLACK);
    int minors = count(KNIGHT, WHITE) + count(KNIGHT, BLACK) + count(BISHOP, WHITE) + count(BISHOP, BLACK);
    int pawns = count(PAWN, WHITE) + count(PAWN, BLACK);
    // Exact material of one side: pawns, knights, bishops, rooks.
    auto has = [](int color, int p, int n, int b, int rk) {
        return count(PAWN, color) == p && count(KNIGHT, color) == n && count(BISHOP, color) == b &&
               count(ROOK, color) == rk && count(QUEEN, color) == 0;
    };
    auto either = [&](int p1, int n1, int b1, int r1, int p2, int n2, int b2, int r2) {
        return (has(WHITE, p1, n1, b1, r1) && has(BLACK, p2, n2, b2, r2)) ||
               (has(BLACK, p1, n1, b1, r1) && has(WHITE, p2, n2, b2, r2));
    };

    if (rooks == 0 && queens == 0 && minors < 3) {
        if (pawns == 0) {
            bool kbn = either(0, 1, 1, 0, 0, 0, 0, 0);
            bool kbb = either(0, 0, 2, 0, 0, 0, 0, 0);
            if (kbn || kbb) {
                int strong = r.material_eg > 0 ? WHITE : BLACK;
                int k = king_square(strong ^ 1);
                int d = king_distance(king_square(WHITE), king_square(BLACK));
                int corner;
                if (kbn) {
                    int bishop_sq = lsb(board.pieces[piece_code(BISHOP, strong)]);
                    bool dark = (file_of(bishop_sq) + rank_of(bishop_sq)) % 2 == 0;
                    corner = CORNER_KBN[dark ? k ^ 56 : k];
                } else {
                    corner = CORNER_KBB[k];
                }
                int mop = (200 - 25 * d + corner) * sign_of(strong);
                mg += mop - r.pst_mg;
                eg += mop - r.pst_eg;
            }
            return false;
        }
        if (either(0, 1, 0, 0, 1, 0, 0, 0) || either(0, 0, 1, 0, 1, 0, 0, 0) || either(0, 2, 0, 0, 1, 0, 0, 0) ||
            either(1, 1, 0, 0, 0, 1, 0, 0) || either(1, 1, 0, 0, 0, 0, 1, 0) || either(1, 0, 1, 0, 0, 1, 0, 0) ||
            either(1, 0, 1, 0, 0, 0, 1, 0))
            return true;
        if (count(BISHOP, WHITE) == 1 && count(BISHOP, BLACK) == 1 && count(KNIGHT, WHITE) + count(KNIGHT, BLACK) == 0) {
            int w = lsb(board.pieces[WB]), b = lsb(board.pieces[BB]);
            bool different = (file_of(w) + rank_of(w)) % 2 != (file_of(b) + rank_of(b)) % 2;
            int diff = count(PAWN, WHITE) - count(PAWN, BLACK);
            if (different && diff >= -2 && diff <= 2)
                return true;
        }
        return false;
    }
    if (rooks == 1 && queens == 0)
        return either(0, 0, 0, 1, 0, 0, 1, 0) || either(0, 0, 0, 1, 0, 1, 0, 0) || either(0, 0, 0, 1, 1, 0, 1, 0) ||
               either(0, 0, 0, 1, 1, 1, 0, 0);
    if (rooks == 2 && queens == 0)
        return either(0, 0, 0, 1, 0, 1, 0, 1) || either(0, 0, 0, 1, 0, 0, 1, 1);
    return false;
}

void eval_patterns(int& mg, int& eg)
{
    auto at = [](int piece, int sq) { return board.mailbox[sq] == piece; };
    auto penalties = [&](int c) {
        int pen = 0;
        // Squares seen from colour c: flip the rank for black.
        auto s = [c](int sq) { return c == WHITE ? sq : sq ^ 56; };
        int bishop = piece_code(BISHOP, c), king = piece_code(KING, c), rook = piece_code(ROOK, c);
        int knight = piece_code(KNIGHT, c), enemy_pawn = piece_code(PAWN, c ^ 1);
        // Bishop trapped on h7 / a7 behind enemy pawns.
        if (at(bishop, s(55)) && at(enemy_pawn, s(46)) && at(enemy_pawn, s(53)))
            pen += 80;
        if (at(bishop, s(48)) && at(enemy_pawn, s(41)) && at(enemy_pawn, s(50)))
            pen += 80;
        // King shutting in its own rook.
        if ((at(king, s(1)) || at(king, s(2))) && (at(rook, s(0)) || at(rook, s(8)) || at(rook, s(1))))
            pen += 60;
        if ((at(king, s(5)) || at(king, s(6))) && (at(rook, s(7)) || at(rook, s(15)) || at(rook, s(6))))
            pen += 60;
        // Knight caught in the enemy corner.
        if (at(knight, s(56)) && at(enemy_pawn, s(48)))
            pen += 120;
        if (at(knight, s(63)) && at(enemy_pawn, s(55)))
            pen += 120;
        return pen;
    };
    int term = penalties(BLACK) - penalties(WHITE);
    mg += term;
    eg += term;
}

void eval_pawns(EvalInfo& info, int& mg, int& eg)
{
    PlyRecord& r = current_record();
    for (int c = WHITE; c <= BLACK; ++c) {
        Bitboard pawns = board.pieces[piece_code(PAWN, c)];
        info.pawn_attacks[c] = pawn_attacks(pawns, c);
        r.attacks[c][PAWN] = info.pawn_attacks[c];
        Bitboard beside = ((pawns & ~FILE_A) >> 1) | ((pawns & ~FILE_H) << 1);
        info.weak[c] = (beside | forward_one(pawns, c)) & ~info.pawn_attacks[c];
        for (int f = 0; f < 8; ++f)
            info.pawn_files[c][f] = popcount(pawns & (FILE_A << f));
    }
    bool pawns_only = true;
    for (int c = WHITE; c <= BLACK; ++c)
        if (count(KNIGHT, c) + count(BISHOP, c) + count(ROOK, c) + count(QUEEN, c) > 0)
            pawns_only = false;

    for (int c = WHITE; c <= BLACK; ++c) {
        int s = sign_of(c);
        int enemy = c ^ 1;
        Bitboard all_pawns = board.pieces[WP] | board.pieces[BP];
        int enemy_king = king_square(enemy);
        int pmg = 0, peg = 0;
        Bitboard pawns = board.pieces[piece_code(PAWN, c)];
        for (Bitboard b = pawns; b;) {
            int sq = pop_lsb(b);
            Bitboard span = c == WHITE ? NORTH_SPAN[sq] : SOUTH_SPAN[sq];
            if ((info.pawn_attacks[enemy] & bit(sq)) || (span & all_pawns) || (span & info.pawn_attacks[enemy]))
                continue;
            int rel = relative_rank(sq, c);
            int front = c == WHITE ? sq + 8 : sq - 8;
            int d = king_distance(enemy_king, front);
            int p = RANK_FACTOR[rel];
            int u = 0;
            if (pawns_only) {
                int promotion = c == WHITE ? 56 + file_of(sq) : file_of(sq);
                int king_steps = king_distance(enemy_king, promotion) - (side_to_move() == enemy ? 1 : 0);
                int pawn_steps = 7 - rel;
                if (king_steps > (pawn_steps < 5 ? pawn_steps : 5))
                    u = 599;
            }
            pmg += (21 * d + 53) * p / 100;
            peg += (52 * d + 101 + u) * p / 100 + 17;
            if (rel >= 5)
                ++r.advanced_passers[c];
        }
        int groups = 0;
        for (int f = 0; f < 8; ++f) {
            int n = info.pawn_files[c][f];
            if (n >= 2) {
                pmg -= 7 * (n - 1);
                peg -= 37 * (n - 1);
            }
            if (n > 0 && (f == 0 || info.pawn_files[c][f - 1] == 0))
                ++groups;
        }
        if (groups >= 1) {
            pmg += 26 * (1 - groups);
            peg += 27 * (1 - groups);
        }
        mg += s * pmg;
        eg += s * peg;
    }
}

int king_shield(int color, int& missing)
{
    missing = 0;
    int ksq = king_square(color);
    int seen = color == WHITE ? ksq : ksq ^ 56;
    int first_file;
    if (seen >= 5 && seen <= 7)
        first_file = 5;
    else if (seen <= 2)
        first_file = 0;
    else
        return 0;
    int pawn = piece_code(PAWN, color);
    int second = color == WHITE ? 1 : 6, third = color == WHITE ? 2 : 5;
    int sum = 0;
    for (int f = first_file; f < first_file + 3; ++f) {
        if (board.mailbox[8 * second + f] == pawn) {
            sum += 6;
        } else if (board.mailbox[8 * third + f] == pawn) {
            sum += 1;
        } else {
            sum -= 15;
            ++missing;
        }
    }
    return sum;
}

void eval_king_shield(EvalInfo& info, int& mg)
{
    int white = king_shield(WHITE, info.missing_shield[WHITE]);
    int black = king_shield(BLACK, info.missing_shield[BLACK]);
    mg += white - black;
}

void eval_pieces(EvalInfo& info, int& mg, int& eg)
{
    PlyRecord& r = current_record();
    for (int c = WHITE; c <= BLACK; ++c) {
        int s = sign_of(c);
        int enemy = c ^ 1;
        int ksq = king_square(enemy);
        Bitboard zone = KING_ATTACKS[ksq];
        Bitboard own = board.occupancy[c];
        Bitboard safe = ~own & ~info.pawn_attacks[enemy];
        int defender_view = enemy == WHITE ? ksq : ksq ^ 56;
        int u = info.missing_shield[enemy] * 4 + KING_ZONE_BASE[defender_view] +
                3 * popcount(zone & info.pawn_attacks[c]);
        int pmg = 0, peg = 0;
        Bitboard reached = 0;
        Bitboard minor_rook_attacks = 0;
        Bitboard knight_checks = KNIGHT_ATTACKS[ksq];
        Bitboard bishop_checks = bishop_attacks(ksq, board.occupied);
        Bitboard rook_checks = rook_attacks(ksq, board.occupied);
        Bitboard own_pawns = board.pieces[piece_code(PAWN, c)];

        // Adds the safe checks among `targets` from `from`.
        auto checks = [&](int from, Bitboard targets, bool queen) {
            for (Bitboard b = targets; b;) {
                int sq = pop_lsb(b);
                int value = see(from, sq, c);
                if (value < 0)
                    continue;
                u += 10;
                if (queen && (zone & bit(sq)) && (board.mailbox[sq] == NO_PIECE || value > 0))
                    u += 15;
            }
        };

        for (int type = KNIGHT; type <= QUEEN; ++type) {
            Bitboard set_of_kind = 0;
            int k = type - KNIGHT;
            for (Bitboard b = board.pieces[piece_code(type, c)]; b;) {
                int sq = pop_lsb(b);
                Bitboard att;
                switch (type) {
                case KNIGHT: att = KNIGHT_ATTACKS[sq]; break;
                case BISHOP: att = bishop_attacks(sq, board.occupied); break;
                case ROOK: att = rook_attacks(sq, board.occupied); break;
                default: att = queen_attacks(sq, board.occupied); break;
                }
                set_of_kind |= att;
                int m = popcount(att & safe);
                pmg += MOBILITY_MG[k] * m;
                peg += MOBILITY_EG[k] * m;
                reached |= att & safe;
                switch (type) {
                case KNIGHT:
                    if ((bit(sq) & info.weak[enemy]) && (bit(sq) & info.pawn_attacks[c])) {
                        int v = OUTPOST[c == WHITE ? sq : 63 - sq];
                        pmg += v;
                        peg += v;
                    }
                    if (att & safe & zone)
                        u += 6;
                    checks(sq, att & ~own & knight_checks, false);
                    break;
                case BISHOP:
                    if (att & safe & zone)
                        u += 8;
                    checks(sq, att & safe & bishop_checks, false);
                    break;
                case ROOK:
                    if (!((FILE_A << file_of(sq)) & own_pawns)) {
                        pmg += 22;
                        peg += 22;
                    }
                    if (att & safe & zone)
                        u += 5;
                    checks(sq, att & safe & rook_checks, false);
                    break;
                default:
                    if (att & safe & zone)
                        u += 9;
                    checks(sq, att & safe & (bishop_checks | rook_checks), true);
                    break;
                }
            }
            r.attacks[c][type] = set_of_kind;
            if (type != QUEEN)
                minor_rook_attacks |= set_of_kind;
        }
        r.attacks[c][KING] = KING_ATTACKS[king_square(c)];

        pmg += 3 * popcount(minor_rook_attacks & info.weak[enemy]);
        peg += 5 * popcount(minor_rook_attacks & info.weak[enemy]);
        pmg += 3 * popcount(minor_rook_attacks & info.weak[c]);
        peg += 10 * popcount(minor_rook_attacks & info.weak[c]);

        // The rank just outside the zone toward the attacker.
        Bitboard around = zone | bit(ksq);
        Bitboard outside = (c == WHITE ? around >> 8 : around << 8) & ~around;
        u += 3 * popcount(outside & (info.pawn_attacks[c] | reached));

        if (u > 99)
            u = 99;
        pmg += KING_DANGER[u];
        mg += s * pmg;
        eg += s * peg;
    }
}

void eval_threats(int& mg, int& eg)
{
    PlyRecord& r = current_record();
    for (int c = WHITE; c <= BLACK; ++c) {
        Bitboard all = 0;
        for (int type = PAWN; type <= KING; ++type)
            all |= r.attacks[c][type];
        r.attacks_all[c] = all;
    }
    // Threat values by attacker type and victim type.
    constexpr int THREAT[4][6] = {
        {0, 15, 15, 20, 21, 0}, // pawn
        {0, 0, 0, 20, 21, 0},   // knight
        {0, 0, 0, 20, 21, 0},   // bishop
        {0, 0, 0, 0, 21, 0},    // rook
    };
    int n[2], sum[2];
    for (int c = WHITE; c <= BLACK; ++c) {
        int enemy = c ^ 1;
        Bitboard pieces = board.occupancy[c] & ~board.pieces[piece_code(KING, c)];
        Bitboard hanging = pieces & r.attacks_all[enemy] & ~r.attacks_all[c];
        r.threatened[c] = hanging;
        n[c] = popcount(hanging);
        sum[c] = 40 * n[c];
        for (int attacker = PAWN; attacker <= ROOK; ++attacker) {
            for (Bitboard b = pieces & r.attacks[enemy][attacker]; b;) {
                int sq = pop_lsb(b);
                int value = THREAT[attacker][type_of(board.mailbox[sq])];
                if (value <= 0)
                    continue;
                sum[c] += value;
                ++n[c];
                r.threatened[c] |= bit(sq);
            }
        }
    }
    int term = n[BLACK] * sum[BLACK] - n[WHITE] * sum[WHITE];
    mg += term;
    eg += term;
}

int evaluate()
{
    if (limit_strength) {
        ++strength_calls;
        if (search_control.best_move != 0 && strength_calls > strength_rate) {
            strength_calls = 0;
            strength_sleep();
        }
    }
    PlyRecord& r = current_record();
    if (const EvalCacheEntry* hit = eval_cache_probe(r.key)) {
        ++eval_cache_hits;
        r.threatened[WHITE] = hit->info & board.occupancy[WHITE];
        r.threatened[BLACK] = hit->info & board.occupancy[BLACK];
        return hit->value;
    }
    for (int c = WHITE; c <= BLACK; ++c) {
        r.threatened[c] = 0;
        r.attacks_all[c] = 0;
        r.advanced_passers[c] = 0;
        for (Bitboard& a : r.attacks[c])
            a = 0;
    }
    EvalInfo info{};
    int mg = 0, eg = 0;
    bool drawish = eval_material(mg, eg);
    eval_patterns(mg, eg);
    eval_pawns(info, mg, eg);
    eval_king_shield(info, mg);
    if (drawish) {
        mg /= 10;
        eg /= 10;
    }
    eval_pieces(info, mg, eg);
    eval_threats(mg, eg);
    int score = (board.phase * mg + (MAX_PHASE - board.phase) * eg) / MAX_PHASE;
    if (r.side == BLACK)
        score = -score;
    eval_cache_store(r.key, score, r.threatened[WHITE] | r.threatened[BLACK]);
    return score;
}

} // namespace sabeline
