#include "app/search_control.h"

#include <mutex>

#include "app/log.h"
#include "app/thinking.h"
#include "board/movegen.h"
#include "book/book.h"
#include "board/text.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/workers.h"

namespace brint {

SearchLimits g_limits;

namespace {

std::int64_t non_negative(std::int64_t v) { return v < 0 ? 0 : v; }

// A book move is published as a finished search: the monitor ends it in its
// next pass without any worker having run.
bool probe_book_at_start()
{
    const Move move = book_choose_move();
    if (g_state.mode == XBOARD_ANALYSIS || move == 0)
        return false;
    IterationRecord record{};
    record.pv[0] = move;
    record.pv_length = 1;
    record.alpha = -1;
    record.beta = 1;
    record.depth = 63;
    record.selective_depth = 63;
    publish_iteration(record);
    return true;
}

} // namespace

void allocate_time(TimeControl& tc, std::int32_t move_number, std::int32_t searches_since_book, bool ponder)
{
    if (tc.fixed_time != -1) {
        tc.target = tc.maximum = non_negative(tc.fixed_time);
        tc.reserve = 0;
        return;
    }
    if (tc.moves_per_control > 0) {
        tc.moves_to_go = tc.moves_per_control - ((move_number + 1) / 2) % tc.moves_per_control;
    }
    std::int64_t moves_to_go = tc.moves_to_go;
    if (moves_to_go == 0)
        moves_to_go = 1;
    const std::int64_t own = non_negative(tc.own_time);
    if (moves_to_go > 0) {
        const std::int64_t k = (3 * moves_to_go) / 10 > 3 ? (3 * moves_to_go) / 10 : 3;
        tc.reserve = own * k / (moves_to_go + k);
    } else {
        tc.reserve = own / 5;
    }
    const std::int64_t available = own < 100 ? 1 : own - tc.reserve;
    std::int64_t target;
    if (moves_to_go > 0) {
        const std::int64_t share = (2 * moves_to_go) / 3 > 1 ? (2 * moves_to_go) / 3 : 1;
        target = ponder ? available / share : available / moves_to_go;
    } else {
        target = ponder ? available / 30 : available / 40;
    }
    const std::int32_t s = searches_since_book;
    if (s == 1)
        target *= 4;
    else if (s == 0 || (s >= 2 && s <= 6))
        target *= 2;
    else if (s >= 7 && s <= 15)
        target = target * 3 / 2;
    if (tc.increment != -1)
        target += non_negative(tc.increment) * (ponder ? 13 : 10) / 10;
    tc.maximum = own / 2;
    if (target > tc.maximum)
        target = tc.maximum;
    if (target < 1)
        target = 1;
    if (tc.maximum < 1)
        tc.maximum = 1;
    tc.target = target;
}

void keep_answer_margin(TimeControl& tc)
{
    if (tc.fixed_time != -1)
        return;
    const std::int64_t keep = tc.increment > kAnswerMarginMs / 4 ? 4 * tc.increment : kAnswerMarginMs;
    const std::int64_t room = tc.own_time - keep;
    const std::int64_t cap = room / 2 > 1 ? room / 2 : 1;
    if (tc.target > cap)
        tc.target = cap;
    if (tc.maximum > cap)
        tc.maximum = cap;
}

void set_time_limits()
{
    TimeControl& tc = g_state.time_control;
    allocate_time(tc, g_state.board.move_number, g_state.searches_since_book, g_state.ponder);
    keep_answer_margin(tc);
    std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
    g_limits.target = static_cast<std::uint64_t>(tc.target);
    g_limits.hard = static_cast<std::uint64_t>(tc.maximum);
}

bool game_start_search()
{
    if (g_state.searching)
        return true;
    wait_for_idle_workers();
    Move legal[kMaxMoves];
    const int count = legal_moves(g_state.board, legal);
    g_state.root_move_count = count;
    g_state.first_root_move = count > 0 ? legal[0] : 0;
    g_search.last_score.store(0);
    if (count == 0)
        return false;
    log_printf("%s", board_sprint(g_state.board, false).c_str());
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        g_published.count = 0;
        g_published.next_to_print = 0;
        g_search.use_hard_limit.store(false);
        g_search.start_time = platform::monotonicMs();
    }
    g_state.stop_code = STOP_NONE;
    g_search.node_limit.store(g_state.mode == UCI ? g_state.node_limit : 0);
    g_search.node_limit_reached.store(false);
    set_stop_flag(false);
    g_search.root_alpha = -10000;
    g_search.root_beta = 10000;
    g_search.iteration.store(1);
    g_search.max_depth = g_state.max_depth;
    g_state.engine_colour = g_state.board.turn;
    g_trans_table.age = (g_trans_table.age + 1) & 7;
    g_state.searching = true;
    g_search.searching.store(true);
    reset_search(g_state.board);
    if (probe_book_at_start()) {
        g_state.searches_since_book = 0;
        return true;
    }
    start_root_search();
    wake_workers();
    return true;
}

void game_stop_search()
{
    if (!g_state.searching)
        return;
    set_stop_flag(true);
    g_state.searching = false;
    g_search.searching.store(false);
    wait_for_idle_workers();
    sum_statistics();
    log_search_statistics();
}

std::int32_t stop_rules(bool keep_running, std::uint64_t now)
{
    std::int32_t code = STOP_NONE;
    const int count = g_published.count;
    if (count > 0) {
        const IterationRecord& last = g_published.records[count - 1];
        if (last.depth >= 63 || last.depth >= g_search.max_depth)
            code = STOP_DEPTH;
        if (g_state.mode == XBOARD &&
            ((last.score > 9500 && last.depth >= 10000 - last.score) ||
             (last.score < -9500 && last.depth >= last.score + 10000)))
            code = STOP_DEPTH;
    }
    if (count > 2) {
        const std::uint64_t elapsed = now >= g_search.start_time ? now - g_search.start_time : 0;
        const std::uint64_t limit = g_search.use_hard_limit.load() ? g_limits.hard : g_limits.target;
        if (elapsed > limit)
            code = STOP_TIME;
    }
    // The searching CPUs stop themselves at a node limit; the result is given as after "stop".
    if (g_search.node_limit_reached.load())
        code = STOP_TIME;
    if (!keep_running)
        code = STOP_QUIT;
    return code;
}

int monitor_wait_ms(std::uint64_t now, int longest)
{
    if (!g_state.searching)
        return longest;
    if (g_state.stop_code != STOP_NONE)
        return 0;
    std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
    const std::uint64_t limit = g_search.use_hard_limit.load() ? g_limits.hard : g_limits.target;
    const std::uint64_t elapsed = now >= g_search.start_time ? now - g_search.start_time : 0;
    // The stop rule fires once the limit is passed: one ms after it.
    if (elapsed > limit)
        return 0;
    const std::uint64_t left = limit - elapsed;
    return left < static_cast<std::uint64_t>(longest) ? static_cast<int>(left) + 1 : longest;
}

bool search_monitor(bool keep_running, std::uint64_t now, IterationRecord& result)
{
    if (!g_state.searching)
        return false;
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        while (g_published.next_to_print < g_published.count)
            print_record(g_published.records[g_published.next_to_print++]);
        if (g_state.stop_code == STOP_NONE)
            g_state.stop_code = stop_rules(keep_running, now);
    }
    if (g_state.stop_code == STOP_NONE)
        return false;
    game_stop_search();
    // The result: the newest record with a PV; a search stopped before its first
    // record answers with the first legal root move.
    result = IterationRecord{};
    for (int i = g_published.count - 1; i >= 0; --i) {
        if (g_published.records[i].pv_length > 0) {
            result = g_published.records[i];
            return true;
        }
    }
    result.pv[0] = g_state.first_root_move;
    result.pv_length = 1;
    return true;
}

void game_set_threads(std::int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxCpus)
        count = kMaxCpus;
    // Worker counts never change under a running search: callers stop it first.
    if (g_search.searching.load())
        game_stop_search();
    while (g_state.running_workers > count) {
        game_stop_thread(g_state.running_workers - 1);
        --g_state.running_workers;
    }
    while (g_state.running_workers < count) {
        game_start_thread(g_state.running_workers);
        ++g_state.running_workers;
    }
}

} // namespace brint
