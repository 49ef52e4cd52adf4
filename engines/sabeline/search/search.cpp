#include "search/search.h"

#include "eval/evaluate.h"
#include "eval/weights.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/root.h"
#include "search/tt.h"

namespace sabeline {

bool IID_ENABLED = true;
int IID_MIN_DEPTH = 7;
int STATIC_NULL_MARGIN[3] = {0, 115, 117};
int RAZOR_MARGIN_MG[4];
int RAZOR_MARGIN_EG[4];

namespace {

constexpr bool SINGULAR_ENABLED = true;
constexpr int SINGULAR_MIN_DEPTH = 8;
constexpr bool PV_SINGULAR_ENABLED = true;
constexpr int PV_SINGULAR_MIN_DEPTH = 5;
constexpr int SINGULAR_MARGIN = 30;
constexpr int SINGULAR_REDUCTION = 4;
constexpr int PRUNING_MAX_DEPTH = 3;
constexpr bool RAZOR_ENABLED = true;
constexpr int RAZOR_MAX_DEPTH = 3;
constexpr bool STATIC_NULL_ENABLED = true;
constexpr int STATIC_NULL_MAX_DEPTH = 2;
constexpr int NULL_MIN_DEPTH = 3;
constexpr int PV_IID_MIN_DEPTH = 5;
constexpr int LMP_MAX_DEPTH = 3;
constexpr int LMP_MOVES[5] = {0, 4, 8, 12, 16};
constexpr bool LMR_ENABLED = true;
constexpr int LMR_MIN_DEPTH = 3, LMR_MIN_MOVES = 1, LMR_DEEP_DEPTH = 5, LMR_DEEP_MOVES = 3;
constexpr bool PV_LMR_ENABLED = true;
constexpr int PV_LMR_MIN_DEPTH = 3, PV_LMR_MIN_MOVES = 1, PV_LMR_DEEP_DEPTH = 5, PV_LMR_DEEP_MOVES = 3;
constexpr int DELTA_MARGIN = 340;
constexpr int HISTORY_LIMIT = 131071;
constexpr int HISTORY_TRIES_STEP = 1;

// Rows are touched only up to these plies.
constexpr int ROW_CLEAR_MAX = 99;
constexpr int ROW_UPDATE_MAX = 98;

bool is_draw() { return insufficient_material() || is_repetition(); }

int razor_margin(int depth)
{
    return (board.phase * RAZOR_MARGIN_MG[depth] + (MAX_PHASE - board.phase) * RAZOR_MARGIN_EG[depth]) / MAX_PHASE;
}

void clear_row(int p)
{
    if (p <= ROW_CLEAR_MAX)
        pv_rows[p].count = 0;
}

void note_seldepth(int p)
{
    if (p > search_control.seldepth)
        search_control.seldepth = p;
}

// The move that led here took a piece (en passant included): no killer, no history.
bool was_capture(const PlyRecord& r, Move move, int captured, int piece)
{
    if (captured != NO_PIECE)
        return true;
    int diff = move_to(move) - move_from(move);
    if (diff < 0)
        diff = -diff;
    return type_of(piece) == PAWN && (diff == 7 || diff == 9) && r.ep_square != 0 && move_to(move) == r.ep_square;
}

bool gives_check() { return side_in_check(); }

// Mate-distance pruning: narrows the window to the mates still possible
// here; true with the value to return when nothing is left of it.
bool mate_distance_cut(int p, int& alpha, int& beta, int& cut)
{
    if (p - MATE_SCORE > alpha) {
        alpha = p - MATE_SCORE;
        if (alpha >= beta) {
            cut = alpha;
            return true;
        }
    }
    if (MATE_SCORE - p < beta) {
        beta = MATE_SCORE - p;
        if (alpha >= beta) {
            cut = beta;
            return true;
        }
    }
    return false;
}

// Entry values as seen from this node.
struct Probe {
    bool found = false;
    int upper = INFINITE_SCORE, lower = -INFINITE_SCORE;
    int upper_depth = 0, lower_depth = 0;
    Move move = 0;
};

Probe probe(int p)
{
    Probe r;
    const HashEntry* e = tt_probe(current_record().key);
    if (!e)
        return r;
    r.found = true;
    r.upper = score_from_tt(e->upper, p);
    r.lower = score_from_tt(e->lower, p);
    r.upper_depth = e->upper_depth;
    r.lower_depth = e->lower_depth;
    r.move = e->move != 0 && move_is_pseudo_legal(e->move) ? e->move : 0;
    return r;
}

void drop_lower(Probe& t)
{
    t.lower = -INFINITE_SCORE;
    t.lower_depth = 0;
}

// The periodic test at every move: true to leave the node at once.
enum class Check { Go, Return, Leave };
Check periodic_check()
{
    SearchControl& sc = search_control;
    if (sc.best_move == 0)
        return Check::Go;
    if (sc.node_limit != 0 && sc.nodes > sc.node_limit) {
        sc.stop = true;
        return Check::Return;
    }
    if (sc.stop)
        return Check::Return;
    if (check_time_and_input())
        return Check::Leave;
    return Check::Go;
}

// The mover's king is attacked after make_move: take the move back.
bool make_legal(Move m)
{
    make_move(m);
    if (left_in_check()) {
        unmake_move();
        return false;
    }
    return true;
}

} // namespace

void init_search_parameters()
{
    RAZOR_MARGIN_MG[1] = MAT_MG[WP] + 10;
    RAZOR_MARGIN_EG[1] = MAT_EG[WP] + 10;
    RAZOR_MARGIN_MG[2] = MAT_MG[WB] + 30;
    RAZOR_MARGIN_EG[2] = MAT_EG[WB] + 40;
    RAZOR_MARGIN_MG[3] = MAT_MG[WQ] + 20;
    RAZOR_MARGIN_EG[3] = MAT_EG[WQ] + 20;
    IID_MIN_DEPTH = PV_IID_MIN_DEPTH + 2;
}

int current_ply() { return board.ply_index - search_control.root_ply; }

void update_pv_row(int p, Move move)
{
    if (p > ROW_UPDATE_MAX)
        return;
    PvRow& row = pv_rows[p];
    const PvRow& child = pv_rows[p + 1];
    row.moves[0] = move_low(move);
    int n = child.count;
    if (n > PV_MOVES - 1)
        n = PV_MOVES - 1;
    if (n < 0)
        n = 0;
    for (int i = 0; i < n; ++i)
        row.moves[i + 1] = child.moves[i];
    row.count = n + 1;
}

void start_row_with_table_move(int p, Move move)
{
    if (p > ROW_UPDATE_MAX || !move_is_pseudo_legal(move) || !make_legal(move))
        return;
    unmake_move();
    clear_row(p + 1);
    update_pv_row(p, move);
}

void update_killers(PlyRecord& r, Move move)
{
    Move low = move_low(move);
    if (low != move_low(r.killer1)) {
        r.killer2 = r.killer1;
        r.killer1 = low;
    }
}

bool is_castling_move(int piece, int from, int to)
{
    return (piece == WK && from == 4 && (to == 2 || to == 6)) || (piece == BK && from == 60 && (to == 58 || to == 62));
}

bool is_passed_pawn_move(int piece, int from)
{
    if (piece == NO_PIECE || type_of(piece) != PAWN)
        return false;
    int color = color_of(piece);
    Bitboard span = color == WHITE ? NORTH_SPAN[from] : SOUTH_SPAN[from];
    if (span & (board.pieces[WP] | board.pieces[BP]))
        return false;
    return !(span & pawn_attacks(board.pieces[piece_code(PAWN, color ^ 1)], color ^ 1));
}

bool move_touches_threat(int piece, int from, int to, Bitboard set)
{
    if (set & bit(from))
        return true;
    if (!set)
        return false;
    Bitboard tested = 0;
    Bitboard occupancy = board.occupied & ~bit(from);
    switch (piece) {
    case WP:
        if (to + 7 < 64 && file_of(to) > 0) tested |= bit(to + 7);
        if (to + 9 < 64 && file_of(to) < 7) tested |= bit(to + 9);
        break;
    case BP:
        if (to - 7 >= 0 && file_of(to) < 7) tested |= bit(to - 7);
        if (to - 9 >= 0 && file_of(to) > 0) tested |= bit(to - 9);
        break;
    case WN: case BN: tested = KNIGHT_ATTACKS[to]; break;
    case WK: case BK: tested = KING_ATTACKS[to]; break;
    case WB: case BB: tested = bishop_attacks(to, occupancy); break;
    case WR: case BR: tested = rook_attacks(to, occupancy); break;
    case WQ: case BQ: tested = rook_attacks(to, occupancy) | bishop_attacks(to, occupancy); break;
    default: break;
    }
    return (tested & set) != 0;
}

void update_history(Move move, PlyRecord& r, int depth, bool with_tries)
{
    int s = r.side, f = move_from(move), t = move_to(move);
    if (HISTORY_GOOD[s][f][t] >= HISTORY_LIMIT) {
        int tries = HISTORY_TRIES[s][f][t] / depth;
        HISTORY_TRIES[s][f][t] = tries < 1 ? 1 : tries;
        HISTORY_GOOD[s][f][t] /= depth;
    }
    HISTORY_GOOD[s][f][t] += depth * depth;
    if (with_tries && r.pick_stage == STAGE_QUIETS) {
        for (int i = 0; i + 1 < r.next_index; ++i) {
            Move m = r.move_list[i];
            HISTORY_TRIES[s][move_from(m)][move_to(m)] += HISTORY_TRIES_STEP;
        }
    }
}

bool is_singular(Move move, int depth, int bound)
{
    PlyRecord& r = current_record();
    reset_picker(r, move);
    while (Move m = next_move(r)) {
        if (move_low(m) == move_low(move))
            continue;
        if (!make_legal(m))
            continue;
        int v = -search(depth, -bound, 1, false);
        unmake_move();
        if (v > bound)
            return false;
    }
    return true;
}

int search(int depth, int beta, int node_kind, bool singular_allowed)
{
    SearchControl& sc = search_control;
    int alpha = beta - 1;
    int p = current_ply();
    note_seldepth(p);
    if (p > 100)
        return evaluate();
    if (depth < 1)
        return quiescence(QS_DEPTH, alpha, beta);
    ++sc.nodes;
    if (p != 100)
        clear_row(p);
    if (is_draw())
        return 0;
    if (int cut; mate_distance_cut(p, alpha, beta, cut))
        return cut;

    PlyRecord& r = current_record();
    bool null_allowed = r.move != 0;
    Probe t = probe(p);
    Move hash_move = 0;
    if (t.found) {
        if (t.upper_depth >= depth && alpha >= t.upper)
            return t.upper;
        if (t.lower_depth >= depth && t.lower >= beta)
            return t.lower;
        hash_move = t.move;
        if (t.upper_depth != 0) {
            null_allowed = null_allowed && (t.upper_depth < depth - NULL_REDUCTION - 1 || t.upper >= beta);
            if (t.lower_depth < t.upper_depth)
                drop_lower(t);
        }
        if (t.lower_depth < depth - 2)
            drop_lower(t);
    } else {
        drop_lower(t);
    }

    bool in_check = side_in_check();
    int static_eval = evaluate();
    int threat_square = -1;

    if (!in_check) {
        bool try_null = true;
        if (depth <= PRUNING_MAX_DEPTH && !is_mate_score(beta)) {
            if (RAZOR_ENABLED && depth <= RAZOR_MAX_DEPTH) {
                int rz = beta - razor_margin(depth);
                if (static_eval < rz) {
                    if (depth == 1)
                        return quiescence(QS_DEPTH, beta - 1, beta);
                    int v = quiescence(QS_DEPTH, rz - 1, rz);
                    if (v < rz)
                        return beta - 1;
                }
            }
            if (STATIC_NULL_ENABLED && depth <= STATIC_NULL_MAX_DEPTH) {
                if (!null_allowed) {
                    try_null = false;
                } else if (static_eval > beta + STATIC_NULL_MARGIN[depth] && has_pieces(r.side) &&
                           !pawn_on_seventh(r.side ^ 1)) {
                    return beta;
                }
            }
        }
        if (try_null && null_allowed && !is_mate_score(beta) && depth >= NULL_MIN_DEPTH &&
            (t.lower > beta || static_eval > beta) && has_pieces(r.side)) {
            make_null_move();
            int v = -search(depth - NULL_REDUCTION - 1, 1 - beta, -1, false);
            unmake_move();
            if (v >= beta)
                return beta;
            if (p <= ROW_UPDATE_MAX && pv_rows[p + 1].moves[0] != 0) {
                threat_square = move_to(pv_rows[p + 1].moves[0]);
                r.threatened[r.side] |= bit(threat_square);
            }
        }
    }

    if (hash_move == 0 && IID_ENABLED && depth > IID_MIN_DEPTH && node_kind == 1) {
        IID_ENABLED = false;
        int v = search(depth - 2, beta, 1, false);
        IID_ENABLED = true;
        if (p <= ROW_UPDATE_MAX && pv_rows[p].moves[0] != 0) {
            hash_move = pv_rows[p].moves[0];
            if (v >= beta) {
                t.lower = v;
                t.lower_depth = depth - 2;
            }
        }
    }

    bool singular = SINGULAR_ENABLED && hash_move != 0 && singular_allowed && t.lower > alpha && t.lower_depth > 0 &&
                    depth > SINGULAR_MIN_DEPTH &&
                    is_singular(hash_move, depth - SINGULAR_REDUCTION, t.lower - SINGULAR_MARGIN);

    reset_picker(r, hash_move);
    bool lmr_allowed = LMR_ENABLED && !in_check && depth >= LMR_MIN_DEPTH && !is_mate_score(beta);
    int best = alpha;
    Move best_move = 0;
    int n = 0, reduced = 0;

    while (Move m = next_move(r)) {
        Check c = periodic_check();
        if (c == Check::Return)
            return best;
        if (c == Check::Leave)
            break;
        int from = move_from(m), to = move_to(m);
        int piece = board.mailbox[from], captured = board.mailbox[to];
        bool passed = is_passed_pawn_move(piece, from);
        if (!make_legal(m))
            continue;
        bool check = gives_check();
        int e = in_check ? 1 : (move_low(m) == move_low(hash_move) && singular) ? 1 : 0;
        int moves = n + 1;
        if (depth <= LMP_MAX_DEPTH && moves > LMP_MOVES[depth] && null_allowed && r.pick_stage == STAGE_QUIETS &&
            e == 0 && !is_mate_score(best) && !check && !passed && !is_castling_move(piece, from, to)) {
            unmake_move();
            bool touches = move_touches_threat(piece, from, to, r.threatened[r.side]);
            if (!touches) {
                n = moves;
                continue;
            }
            make_move(m);
        }
        int child_kind = node_kind == 1 ? (n == 0 ? -1 : 1) : node_kind == -1 ? 1 : 0;
        n = moves;
        int v;
        if (lmr_allowed && r.pick_stage == STAGE_QUIETS && e == 0 && moves > LMR_MIN_MOVES && !is_mate_score(best) &&
            !passed && from != threat_square && !check) {
            ++reduced;
            int R = depth < LMR_DEEP_DEPTH ? 1 : (moves > LMR_DEEP_MOVES && reduced > 1 ? 2 : 1);
            v = -search(depth - R - 1, -alpha, child_kind, singular_allowed);
            if (v >= beta)
                v = -search(depth - 1, -alpha, -1, singular_allowed);
        } else {
            v = -search(depth - 1 + e, -alpha, child_kind, singular_allowed);
        }
        unmake_move();
        if (v > best) {
            best = v;
            best_move = m;
            update_pv_row(p, m);
        }
        if (v >= beta) {
            if (!was_capture(r, m, captured, piece)) {
                update_killers(r, m);
                update_history(m, r, depth, true);
            }
            break;
        }
    }

    if (sc.stop)
        return best;
    if (n == 0)
        return in_check ? p - MATE_SCORE : 0;
    tt_store(r.key, depth, best, best_move, best >= beta ? BOUND_LOWER : BOUND_UPPER, p);
    return best;
}

int pv_search(int depth, int alpha, int beta)
{
    SearchControl& sc = search_control;
    int p = current_ply();
    if (p > 100)
        return evaluate();
    if (depth < 1)
        return quiescence(QS_DEPTH, alpha, beta);
    ++sc.nodes;
    note_seldepth(p);
    clear_row(p);
    if (is_draw())
        return 0;
    if (int cut; mate_distance_cut(p, alpha, beta, cut))
        return cut;

    PlyRecord& r = current_record();
    Probe t = probe(p);
    Move hash_move = 0;
    if (t.found) {
        hash_move = t.move;
        if (hash_move)
            start_row_with_table_move(p, hash_move);
        // A mate bound holds at any depth, but only as a bound: below beta it is no value.
        if (t.lower_depth != 0 && is_winning_mate(t.lower) && t.lower >= beta)
            return t.lower;
        if (t.upper_depth >= depth && alpha >= t.upper)
            return t.upper;
        if (t.lower_depth >= depth && t.lower >= beta)
            return t.lower;
        if (!(t.lower_depth >= t.upper_depth && t.lower_depth >= depth - 2))
            drop_lower(t);
    } else {
        drop_lower(t);
    }

    bool in_check = side_in_check();
    bool lmr_allowed = PV_LMR_ENABLED && !in_check && depth >= PV_LMR_MIN_DEPTH && !is_mate_score(alpha) &&
                       !is_mate_score(beta);

    if (hash_move == 0 && IID_ENABLED && depth > PV_IID_MIN_DEPTH) {
        IID_ENABLED = false;
        int v = pv_search(depth - 2, alpha, beta);
        IID_ENABLED = true;
        if (p <= ROW_UPDATE_MAX && pv_rows[p].moves[0] != 0) {
            hash_move = pv_rows[p].moves[0];
            t.lower = v;
            t.lower_depth = depth - 2;
        }
    }

    bool singular = PV_SINGULAR_ENABLED && t.lower_depth > 0 && hash_move != 0 && t.lower > alpha &&
                    depth >= PV_SINGULAR_MIN_DEPTH &&
                    is_singular(hash_move, depth - SINGULAR_REDUCTION, t.lower - SINGULAR_MARGIN);

    reset_picker(r, hash_move);
    int best = alpha;
    Move best_move = 0;
    bool first = true;
    int n = 0, reduced = 0;
    while (Move m = next_move(r)) {
        Check c = periodic_check();
        if (c == Check::Return)
            return best;
        if (c == Check::Leave)
            break;
        int from = move_from(m);
        int piece = board.mailbox[from];
        bool passed = is_passed_pawn_move(piece, from);
        if (!make_legal(m))
            continue;
        ++n;
        bool check = gives_check();
        int e = in_check ? 1 : (move_low(m) == move_low(hash_move) && singular) ? 1 : 0;
        int v;
        if (first) {
            v = -pv_search(depth - 1 + e, -beta, -best);
        } else {
            int R = 0;
            if (lmr_allowed && r.pick_stage == STAGE_QUIETS && e == 0 && n > PV_LMR_MIN_MOVES && !is_mate_score(best) &&
                !passed && !check) {
                R = depth < PV_LMR_DEEP_DEPTH ? 1 : (n > PV_LMR_DEEP_MOVES && reduced > 0 ? 2 : 1);
                ++reduced;
            }
            v = -search(depth - 1 + e - R, -best, 1, true);
            if (v > best && v < beta && beta != alpha + 1)
                v = -pv_search(depth - 1 + e, -beta, -best);
        }
        unmake_move();
        if (v > best) {
            best = v;
            best_move = m;
            update_pv_row(p, m);
            first = false;
        }
        if (best >= beta)
            break;
    }

    if (best_move != 0 && best > alpha) {
        int captured = board.mailbox[move_to(best_move)];
        if (!was_capture(r, best_move, captured, board.mailbox[move_from(best_move)])) {
            update_killers(r, best_move);
            update_history(best_move, r, depth, false);
        }
    }
    if (sc.stop)
        return n == 0 ? alpha : best;
    if (n == 0)
        return in_check ? p - MATE_SCORE : 0;
    Bound bound = best > alpha && best < beta ? BOUND_EXACT : best >= beta ? BOUND_LOWER : BOUND_UPPER;
    tt_store(r.key, depth, best, best_move, bound, p);
    return best;
}

int quiescence(int qdepth, int alpha, int beta)
{
    SearchControl& sc = search_control;
    int p = current_ply();
    ++sc.nodes;
    note_seldepth(p);
    clear_row(p);
    if (is_draw())
        return 0;
    PlyRecord& r = current_record();

    auto probe_cut = [&](int& result) {
        const HashEntry* e = tt_probe(r.key);
        if (!e || e->upper_depth == 0) {
            if (e && e->lower_depth != 0 && score_from_tt(e->lower, p) >= beta) {
                result = score_from_tt(e->lower, p);
                return true;
            }
            return false;
        }
        int upper = score_from_tt(e->upper, p), lower = score_from_tt(e->lower, p);
        if (e->upper_depth == e->lower_depth && lower == upper) {
            result = lower;
            return true;
        }
        if (alpha >= upper) {
            result = upper;
            return true;
        }
        if (e->lower_depth != 0 && lower >= beta) {
            result = lower;
            return true;
        }
        return false;
    };

    if (side_in_check()) {
        int result;
        if (probe_cut(result))
            return result;
        // The last records of the stack: stop with the static evaluation.
        if (board.ply_index >= MAX_PLY_RECORDS - 2)
            return evaluate();
        reset_picker(r, 0);
        bool any = false;
        while (Move m = next_move(r)) {
            if (!make_legal(m))
                continue;
            any = true;
            int v = -quiescence(qdepth - 1, -beta, -alpha);
            unmake_move();
            if (v > alpha) {
                alpha = v;
                update_pv_row(p, m);
            }
            if (alpha >= beta)
                break;
        }
        return any ? alpha : p - MATE_SCORE;
    }

    if (qdepth == QS_DEPTH) {
        const HashEntry* e = tt_probe(r.key);
        if (e && e->lower_depth != 0 && is_winning_mate(score_from_tt(e->lower, p)) &&
            score_from_tt(e->lower, p) >= beta)
            return score_from_tt(e->lower, p);
        int result;
        if (probe_cut(result))
            return result;
    }
    if (qdepth < 1 || p > 60)
        return evaluate();
    int stand = evaluate();
    if (stand >= beta)
        return beta;
    int side = r.side, enemy = side ^ 1;
    if (has_pieces(side)) {
        int v = 0;
        for (int type : {QUEEN, ROOK, BISHOP, KNIGHT, PAWN})
            if (board.counts[piece_code(type, enemy)]) {
                v = MAT_MG[piece_code(type, WHITE)];
                break;
            }
        if (pawn_on_seventh(enemy))
            v += 800;
        if (stand + v + DELTA_MARGIN < alpha)
            return alpha;
    }
    int best = stand > alpha ? stand : alpha;
    reset_picker(r, 0);
    while (Move m = next_qmove(r)) {
        if (!make_legal(m))
            continue;
        int v = -quiescence(qdepth - 1, -beta, -best);
        unmake_move();
        if (v > best) {
            best = v;
            update_pv_row(p, m);
        }
        if (best >= beta)
            return best;
    }
    if (qdepth == QS_DEPTH && best < beta) {
        int count = gen_quiet_checks(r.move_list);
        for (int i = 0; i < count; ++i) {
            Move m = pick_best(r.move_list, i, count - 1);
            if (see(move_from(m), move_to(m), side) < 0)
                continue;
            if (!make_legal(m))
                continue;
            int v = -quiescence(qdepth - 1, -beta, -best);
            unmake_move();
            if (v > best) {
                best = v;
                update_pv_row(p, m);
            }
            if (best >= beta)
                break;
        }
    }
    return best;
}

} // namespace sabeline
