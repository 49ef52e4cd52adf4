#include "search/root.h"

#include <cinttypes>
#include <utility>

#include "board/board.h"
#include "io/io.h"
#include "moves/move_text.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/search.h"
#include "search/tt.h"

namespace sabeline {

RootMove root_moves[MAX_ROOT_MOVES];
int root_move_count = 0;
int ASPIRATION_WIDTHS[5] = {30, 120, 480, 1920, 7680};

void reset_search_control()
{
    SearchControl& sc = search_control;
    sc.max_depth = 100;
    sc.node_limit = 0;
    sc.use_clock = true;
    sc.time_allotted = 0;
    sc.start_time = sc.elapsed = sc.last_input_check = sc.last_info_time = 0;
    sc.nodes_at_last_info = 0;
    sc.infinite = false;
    sc.stop = false;
    sc.best_move = sc.ponder_move = 0;
    sc.nodes = 0;
    sc.seldepth = 0;
}

void start_search_clock()
{
    SearchControl& sc = search_control;
    sc.stop = false;
    sc.start_time = sc.last_input_check = sc.last_info_time = now();
    sc.elapsed = 0;
    sc.nodes = sc.nodes_at_last_info = 0;
    sc.best_move = sc.ponder_move = 0;
    sc.root_ply = static_cast<std::uint16_t>(board.ply_index);
}

bool check_time_and_input()
{
    SearchControl& sc = search_control;
    int t = now();
    sc.elapsed = t - sc.start_time;
    if (!sc.infinite && sc.use_clock && sc.elapsed >= sc.time_allotted && sc.best_move != 0) {
        sc.stop = true;
        return true;
    }
    if (t - sc.last_input_check > 50) {
        if (!sc.stop && input_available())
            uci_command();
        sc.last_input_check = now();
    }
    if (t - sc.last_info_time >= 2000) {
        std::int32_t speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(sc.nodes - sc.nodes_at_last_info)) / 2;
        send("info nodes %" PRIu64 " time %d nps %d ", sc.nodes, sc.elapsed, speed);
        sc.last_info_time = t;
        sc.nodes_at_last_info = sc.nodes;
    }
    return false;
}

void build_root_moves()
{
    Move list[MOVE_LIST_SIZE];
    int n = gen_all(list);
    root_move_count = 0;
    for (int i = 0; i < n; ++i) {
        if (!move_is_pseudo_legal(list[i]))
            continue;
        make_move(list[i]);
        if (!left_in_check() && root_move_count < MAX_ROOT_MOVES)
            root_moves[root_move_count++] = {move_low(list[i]), -quiescence(QS_DEPTH, -INFINITE_SCORE, INFINITE_SCORE)};
        unmake_move();
    }
    // Stable selection: the first of the highest scores moves up, the rest shift down.
    for (int i = 0; i < root_move_count; ++i) {
        int best = i;
        for (int j = i + 1; j < root_move_count; ++j)
            if (root_moves[j].score > root_moves[best].score)
                best = j;
        RootMove taken = root_moves[best];
        for (int j = best; j > i; --j)
            root_moves[j] = root_moves[j - 1];
        root_moves[i] = taken;
    }
}

void swap_multipv_slots(int i, int j)
{
    std::swap(multipv_slots[i], multipv_slots[j]);
}

namespace {

bool should_stop_at_root()
{
    SearchControl& sc = search_control;
    if (sc.best_move == 0)
        return false;
    if (sc.node_limit != 0 && sc.nodes > sc.node_limit) {
        sc.stop = true;
        return true;
    }
    if (sc.stop)
        return true;
    return check_time_and_input();
}

void copy_row_to_slot(MultiPvSlot& slot, int depth, int score, bool exact)
{
    slot.depth = depth;
    slot.score = score;
    slot.exact = exact;
    slot.length = pv_rows[0].count;
    for (int i = 0; i < slot.length; ++i)
        slot.moves[i] = pv_rows[0].moves[i];
}

} // namespace

int search_root(int depth, int alpha, int beta)
{
    SearchControl& sc = search_control;
    if (depth < 1)
        return quiescence(QS_DEPTH, alpha, beta);
    ++sc.nodes;
    pv_rows[0].count = 0;
    PlyRecord& r = current_record();

    if (const HashEntry* e = tt_probe(r.key); e && e->move != 0 && move_is_pseudo_legal(e->move)) {
        for (int i = 0; i < root_move_count; ++i) {
            if (move_low(root_moves[i].move) != move_low(e->move))
                continue;
            RootMove taken = root_moves[i];
            for (int j = i; j > 0; --j)
                root_moves[j] = root_moves[j - 1];
            root_moves[0] = taken;
            break;
        }
    }

    bool in_check = side_in_check();
    bool reduce_allowed = !in_check && depth >= 3 && !is_mate_score(alpha) && !is_mate_score(beta) &&
                          has_pieces(r.side);
    // A search again with another window starts the table afresh: a score left
    // from the last window is no bound in this one.
    multipv_count = 0;
    for (MultiPvSlot& slot : multipv_slots) {
        slot.length = 0;
        slot.score = -INFINITE_SCORE;
        slot.depth = 0;
        slot.exact = false;
    }
    int best = alpha;
    Move best_root = 0;
    int n = 0;
    bool first = true;
    bool mated_line_waits = false;
    if (alpha < beta) {
        for (int i = 0; i < root_move_count; ++i) {
            if (should_stop_at_root())
                break;
            Move m = root_moves[i].move;
            int from = move_from(m), to = move_to(m);
            bool passed = is_passed_pawn_move(board.mailbox[from], from);
            int exchange = see(from, to, r.side);
            make_move(m);
            if (left_in_check()) {
                unmake_move();
                continue;
            }
            ++n;
            bool check = side_in_check();
            int R = !first && reduce_allowed && exchange <= 0 && !is_mate_score(best) && !passed && !check ? 1 : 0;
            if (depth > 9)
                send("info currmove %s currmovenumber %d", move_text(m).c_str(), n);
            int v;
            bool exact = false; // for the MultiPV table
            if (first) {
                v = -pv_search(depth - 1, -beta, -alpha);
                exact = alpha < v && v < beta;
            } else if (multipv <= 1) {
                v = -search(depth - 1 - R, -best, 1, true);
                if (v > best && v < beta)
                    v = -pv_search(depth - 1, -beta, -best);
            } else {
                int slot = multipv < multipv_count ? multipv : multipv_count;
                int o = multipv_count > 0 ? multipv_slots[slot].score : alpha;
                v = -search(depth - 1, -(o + 1), 1, true);
                if (v >= o + 1 && v < beta) {
                    v = -pv_search(depth - 1, -INFINITE_SCORE, -alpha);
                    exact = alpha < v && v < INFINITE_SCORE;
                }
            }
            unmake_move();

            if (multipv > 1) {
                update_pv_row(0, m);
                if (n <= MULTIPV_SLOTS) {
                    int k = n - 1;
                    copy_row_to_slot(multipv_slots[k], depth, v, exact && !sc.stop);
                    ++multipv_count;
                    while (k > 0 && multipv_slots[k - 1].score < multipv_slots[k].score) {
                        swap_multipv_slots(k - 1, k);
                        --k;
                    }
                    // A first row that is mated waits, as a single line does.
                    if (k < multipv) {
                        mated_line_waits = is_losing_mate(multipv_slots[0].score) && i + 1 < root_move_count;
                        if (!mated_line_waits)
                            print_multipv();
                    }
                }
            }

            if (v > best && !should_stop_at_root()) {
                update_pv_row(0, m);
                // Only a score above best, so above alpha, is shown: its bound is a fail high.
                // Being mated is the root's score only once no later move escapes: that
                // line waits for the end of the move list.
                if (multipv <= 1) {
                    mated_line_waits = v < beta && is_losing_mate(v) && i + 1 < root_move_count;
                    if (!mated_line_waits)
                        print_info_score(pv_rows[0], depth, v, v >= beta ? BOUND_LOWER : BOUND_EXACT);
                }
                sc.best_move = pv_rows[0].moves[0];
                sc.ponder_move = pv_rows[0].count >= 2 ? pv_rows[0].moves[1] : 0;
                best = v;
                best_root = m;
            }
            first = false;
            if (best >= beta)
                break;
        }
    }
    // Cut short, the waiting line holds only as a bound: the position is at least that.
    if (mated_line_waits && multipv <= 1)
        print_info_score(pv_rows[0], depth, best, sc.stop ? BOUND_LOWER : BOUND_EXACT);
    else if (mated_line_waits && !sc.stop)
        print_multipv();
    if (best_root != 0 && best > alpha && !move_is_capture(best_root))
        update_killers(r, best_root);
    if (n == 0)
        return in_check ? -MATE_SCORE : 0;
    if (!sc.stop) {
        Bound bound = best > alpha && best < beta ? BOUND_EXACT : best >= beta ? BOUND_LOWER : BOUND_UPPER;
        tt_store(r.key, depth, best, best_root, bound, 0);
    }
    return best;
}

void iterative_deepening()
{
    SearchControl& sc = search_control;
    start_search_clock();
    eval_cache_hits = 0;
    for (PvRow& row : pv_rows)
        row.count = 0;
    tt_new_search();
    reset_history();
    for (PlyRecord& rec : plies)
        rec.hash_move = rec.killer1 = rec.killer2 = 0;

    build_root_moves();
    if (sc.max_depth >= 1) {
        int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
        for (int d = 1;; ++d) {
            if (should_stop_at_root())
                break;
            if (d == 101)
                break;
            send("info depth %d", d);
            int v;
            for (int k = 0;;) {
                v = search_root(d, alpha, beta);
                if (v > alpha && v < beta)
                    break;
                ++k;
                if (k >= ASPIRATION_TRIES) {
                    if (v <= alpha)
                        alpha = -INFINITE_SCORE;
                    if (v >= beta)
                        beta = INFINITE_SCORE;
                } else {
                    if (v <= alpha)
                        alpha = v - ASPIRATION_WIDTHS[k];
                    if (v >= beta)
                        beta = v + ASPIRATION_WIDTHS[k];
                }
            }
            int score = v;
            alpha = score - ASPIRATION_WIDTHS[0];
            beta = score + ASPIRATION_WIDTHS[0];
            send("info nodes %" PRIu64, sc.nodes);
            int dd = d * d;
            for (int s = 0; s < 2; ++s)
                for (int f = 0; f < 64; ++f)
                    for (int t = 0; t < 64; ++t) {
                        HISTORY_GOOD[s][f][t] /= dd;
                        int tries = HISTORY_TRIES[s][f][t] / dd;
                        HISTORY_TRIES[s][f][t] = tries < 1 ? 1 : tries;
                    }
            if (sc.max_depth < d + 1 || is_mate_score(score))
                break;
        }
    }
    // "go infinite" and "go ponder" report only after "stop" or "ponderhit".
    while (sc.infinite && !sc.stop)
        uci_command();
    print_bestmove();
    if (!move_is_pseudo_legal(sc.best_move))
        send("ILLEGAL");
}

} // namespace sabeline
