#include "search/search.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "hash/hash_tables.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/parallel.h"
#include "search/picker.h"
#include "search/search_state.h"
#include "tablebase/tablebase.h"

namespace brint {

WindowHook g_window_hook = nullptr;

namespace {

// Return points of a node waiting for its child.
enum ReturnPoint : std::uint8_t {
    AFTER_NULL_MOVE = 0,
    AFTER_IID = 1,
    AFTER_IID_AGAIN = 2,
    AFTER_SCOUT = 3,
    AFTER_RESEARCH = 4,
    AFTER_SINGULAR = 5,
};

SearchFrame& top(CpuContext& cpu) { return *cpu.stack[cpu.stack_index].frame; }

bool in_range(std::int32_t depth, std::int32_t low, std::int32_t high) { return depth >= low && depth <= high; }

// The last real move made on the board (an empty move leaves the position alone).
Move previous_move(const Board& b)
{
    for (int i = b.stack_pos; i > 0; --i)
        if (b.undo[i].move != EMPTY_MOVE)
            return b.undo[i].move;
    return 0;
}

// Evaluation of the position from its side to move, for a node that would not fit the stack.
std::int32_t leaf_value(CpuContext& cpu)
{
    static thread_local SearchFrame scratch;
    return evaluate(cpu, scratch);
}

} // namespace

void cpu_init(CpuContext& cpu, int id)
{
    cpu.id = id;
    cpu.stack_index = -1;
    cpu.free_list = nullptr;
    cpu.returned_list = nullptr;
    cpu.shared_frame = nullptr;
    for (int i = kFramesPerCpu - 1; i >= 0; --i) {
        SearchFrame& f = cpu.frames[i];
        f.owner = &cpu;
        f.cpus = 1;
        f.next = cpu.free_list;
        cpu.free_list = &f;
    }
    for (PlyEntry& e : cpu.stack)
        e = PlyEntry{};
}

void push_frame(CpuContext& cpu, std::int32_t alpha, std::int32_t beta, std::int32_t depth, std::int32_t kind,
                bool in_check, std::int32_t ply)
{
    PlyEntry& entry = cpu.stack[cpu.stack_index + 1];
    if (entry.frame == nullptr)
        entry.frame = get_free_frame(cpu);
    ++cpu.stack_index;
    SearchFrame& f = *entry.frame;
    f.alpha = alpha;
    f.beta = beta;
    f.depth = depth;
    f.kind = kind;
    f.in_check = in_check ? 1 : 0;
    f.ply = ply;
    if (g_window_hook != nullptr)
        g_window_hook(cpu, f);
}

int repetition_test(const Board& b, int ply, SearchFrame& f)
{
    f.no_cutoff = b.half_moves > 79 ? 1 : 0;
    if (b.half_moves > 99)
        return 2;
    const int n = b.stack_pos;
    const int low = n - b.half_moves > 0 ? n - b.half_moves : 0;
    int count = 0;
    for (int i = n - 3; i >= low && i > 0; i -= 2) {
        const std::uint64_t key = b.undo[i].hash_low | (std::uint64_t{b.undo[i].hash_high} << 32);
        if (key == b.hash_key) {
            if (ply > 3)
                return 1;
            ++count;
        }
    }
    if (ply > 3)
        return 0;
    if (count > 0 || b.half_moves > 90)
        f.no_cutoff = 1;
    return count >= 2 ? 1 : 0;
}

std::int32_t qsearch(CpuContext& cpu)
{
    SearchFrame& f = top(cpu);
    Board& b = cpu.board;
    const Options& options = g_state.options;
    f.singular_moves[0] = f.singular_moves[1] = 0;
    if (f.depth < -8)
        f.depth = -8;
    ++cpu.stats.nodes;
    ++cpu.stats.qnodes;
    if (f.ply > cpu.selective_depth)
        std::atomic_ref<std::int32_t>(cpu.selective_depth).store(f.ply, std::memory_order_relaxed);
    if (f.depth < 0)
        ++cpu.stats.deep_qnodes;
    f.extension = 0;
    f.legal_count = 0;
    f.tt_bound = 0;
    f.best_move = 0;
    f.phase = 0;
    f.static_eval = -10000;
    if (repetition_test(cpu.board, f.ply, f) > 0)
        return 0;
    if (options.probe_in_qsearch && tt_probe(cpu))
        return f.best_score;
    if (f.in_check && f.depth > -12) {
        f.best_score = -10000;
    } else {
        f.best_score = f.static_eval = evaluate(cpu, f);
        if (f.best_score >= f.beta) {
            if (options.probe_in_qsearch)
                tt_store(cpu);
            return f.best_score;
        }
    }
    f.cur_alpha = f.alpha > f.best_score ? f.alpha : f.best_score;
    while (f.best_score < f.beta) {
        if (!next_qsearch_move(cpu))
            break;
        const Move m = cpu.stack[cpu.stack_index].move;
        if (f.in_check && f.move_count <= 2)
            f.extension = 4;
        const int mover = b.turn;
        make_move(b, m);
        if (in_check(b, mover)) {
            unmake_move(b);
            continue;
        }
        ++f.legal_count;
        std::int32_t v;
        if (cpu.stack_index + 1 >= kStackLevels) {
            v = -leaf_value(cpu);
        } else {
            push_frame(cpu, -f.beta, -f.cur_alpha, f.depth + f.extension - 4, 0, in_check(b, b.turn), f.ply + 1);
            v = -qsearch(cpu);
            --cpu.stack_index;
        }
        unmake_move(b);
        if (v > f.best_score) {
            if (v > f.cur_alpha)
                f.cur_alpha = v;
            f.best_score = v;
            f.best_move = m;
        }
    }
    if (f.in_check && f.legal_count == 0 && f.depth > -12)
        f.best_score = f.ply - 10000;
    if (options.probe_in_qsearch)
        tt_store(cpu);
    return f.best_score;
}

std::int32_t negascout(CpuContext& cpu)
{
    Board& b = cpu.board;
    const Options& options = g_state.options;
    // The value handed between nodes: a node's own score at EndNode, the
    // parent's view of its child's score at Resume.
    std::int32_t value = 0;
    enum class Step {
        Entry, NullDone, IidDone, SingularStart, SingularLoop, SingularDone, MoveLoop, AfterMove, EndOfLoop, EndNode,
        Resume,
    };
    Step step = Step::Entry;
    if (cpu.join_pending) {
        // A copy of another CPU's stack: down to the shared frame, then its next move.
        replay_joined_stack(cpu);
        step = Step::MoveLoop;
    }

    // Starts a child from the current level: pushes it and enters it (main
    // search above depth 3, else a quiescence search that ends at once); a
    // child that would not fit the stack is scored by its evaluation.
    auto child = [&](std::uint8_t point, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                     std::int32_t kind, bool check, std::int32_t ply) -> Step {
        PlyEntry& entry = cpu.stack[cpu.stack_index];
        entry.search = point;
        entry.check = check ? 1 : 0;
        entry.child_depth = static_cast<std::int16_t>(depth);
        if (cpu.stack_index + 1 >= kStackLevels) {
            value = -leaf_value(cpu);
            return Step::Resume;
        }
        push_frame(cpu, alpha, beta, depth, kind, check, ply);
        if (depth > 3)
            return Step::Entry;
        value = qsearch(cpu);
        return Step::EndNode;
    };

    for (;;) {
        SearchFrame& f = top(cpu);
        PlyEntry& entry = cpu.stack[cpu.stack_index];
        switch (step) {
        case Step::Entry: {
            f.legal_count = -1;
            ++cpu.stats.nodes;
            if (const std::uint64_t limit = g_search.node_limit.load(std::memory_order_relaxed);
                limit != 0 && (cpu.stats.nodes & 255) == 0 && total_nodes() >= limit &&
                !g_search.node_limit_reached.exchange(true)) {
                set_stop_flag(true);
                wake_monitor();
            }
            f.best_move = 0;
            f.singular_moves[0] = f.singular_moves[1] = 0;
            f.singular = 0;
            if (g_search.stop.load(std::memory_order_relaxed)) {
                abandon_work(cpu);
                return -10000;
            }
            if (cpu.shared_frame != nullptr &&
                std::atomic_ref<const std::uint32_t>(cpu.shared_frame->stop).load(std::memory_order_relaxed)) {
                abandon_work(cpu);
                return 0;
            }
            if ((cpu.stats.nodes & 15) == 0 && g_search.iteration.load(std::memory_order_relaxed) > 3 && f.ply > 0 &&
                idle_cpu_waiting()) {
                const int level = choose_split_level(cpu);
                if (level > 0 && split(cpu, level))
                    return 0;
            }
            if (f.kind == 0 && repetition_test(cpu.board, f.ply, f) > 0) {
                value = 0;
                step = Step::EndNode;
                break;
            }
            if (tt_probe(cpu)) {
                value = f.best_score;
                step = Step::EndNode;
                break;
            }
            if (!b.pieces[BPAWN] && !b.pieces[WPAWN] && b.piece_count[WHITE] == 0 && b.piece_count[BLACK] == 0 &&
                f.ply >= 2) {
                value = 0;
                step = Step::EndNode;
                break;
            }
            if (tb_probe(cpu)) {
                // An exact value: stored deeper than any search reaches.
                f.alpha = f.best_score - 1;
                f.beta = f.best_score + 1;
                f.best_move = 0;
                f.depth = 127;
                tt_store(cpu);
                value = f.best_score;
                step = Step::EndNode;
                break;
            }
            f.extension = 0;
            step = Step::NullDone;
            if (options.enable_null_move && f.kind < 2 && !f.in_check && f.depth >= 4 && f.beta < 9500 &&
                b.piece_count[b.turn] > 0) {
                std::int32_t R = 12;
                if (b.piece_count[b.turn] > 2)
                    R = f.depth >= options.null_move_r4_min_depth   ? 20
                        : f.depth >= options.null_move_r3_min_depth ? 16
                                                                    : 12;
                const std::int32_t null_depth = f.depth - R > 0 ? f.depth - R : 0;
                const bool skip =
                    (f.tt_bound == 1 || f.tt_bound == 3) && f.tt_score < f.beta && f.tt_depth >= null_depth;
                if (!skip) {
                    entry.move = NULL_MOVE;
                    make_move(b, NULL_MOVE);
                    step = child(AFTER_NULL_MOVE, -f.beta, 1 - f.beta, null_depth, f.kind + 1, false, f.ply + 1);
                }
            }
            break;
        }

        case Step::NullDone:
            if (f.mate_threat && in_range(f.depth, 0, options.mate_extension_max_depth)) {
                f.extension += options.mate_extension_ply;
                ++cpu.stats.mate_extensions;
            }
            f.first_move = 0;
            step = Step::SingularStart;
            if (f.depth >= 12 && (f.tt_bound == 0 || f.tt_depth < f.depth - 8)) {
                entry.move = EMPTY_MOVE;
                make_move(b, EMPTY_MOVE);
                step = child(AFTER_IID, f.alpha, f.beta, f.depth - 8, 1, f.in_check, f.ply);
            }
            break;

        case Step::IidDone: {
            unmake_move(b);
            // Only the table fields are wanted here; the cut-off verdict is ignored.
            const std::int32_t best = f.best_score;
            tt_probe(cpu);
            f.best_score = best;
            step = Step::SingularStart;
            break;
        }

        case Step::SingularStart:
            step = Step::SingularDone;
            if (options.enable_singular_extension &&
                in_range(f.depth, options.singular_extension_min_depth, options.singular_extension_max_depth) &&
                (!f.in_check ||
                 (options.singular_extension_in_check && f.depth <= options.singular_extension_in_check_min_depth)) &&
                f.tt_depth < f.depth && b.pieces[BQUEEN] && b.pieces[WQUEEN]) {
                f.singular_threshold = f.alpha <= -9900 ? f.tt_score : f.alpha;
                f.singular_count = 0;
                f.picked = 0;
                f.phase = 0;
                step = Step::SingularLoop;
            }
            break;

        case Step::SingularLoop: {
            step = Step::SingularDone;
            f.singular = f.singular_count == 1 ? 1 : 0;
            while (f.singular_count <= 1 && next_move(cpu)) {
                const int mover = b.turn;
                make_move(b, entry.move);
                if (in_check(b, mover)) {
                    unmake_move(b);
                    ++f.picked;
                    continue;
                }
                const std::int32_t margin = options.singular_margin;
                step = child(AFTER_SINGULAR, margin - f.singular_threshold, margin - f.singular_threshold + 1,
                             f.depth - 16, 0, in_check(b, b.turn), f.ply + 1);
                break;
            }
            break;
        }

        case Step::SingularDone:
            if (options.enable_futility_pruning && f.depth <= 4) {
                static thread_local SearchFrame scratch;
                if (evaluate(cpu, scratch) < f.alpha - options.futility_margin) {
                    value = qsearch(cpu);
                    step = Step::EndNode;
                    break;
                }
            }
            f.picked = 0;
            f.legal_count = 0;
            f.cur_alpha = f.alpha;
            f.scout_beta = f.beta;
            f.best_score = -200000;
            f.phase = 0;
            step = Step::MoveLoop;
            break;

        case Step::MoveLoop: {
            if (shared_load(f.cur_alpha) >= f.beta) {
                step = Step::EndOfLoop;
                break;
            }
            bool more;
            if (&f == cpu.shared_frame) {
                spin_acquire(f.lock);
                more = next_move(cpu);
                spin_release(f.lock);
                if (!more) {
                    leave_shared_frame(cpu);
                    if (cpu.left.load(std::memory_order_relaxed))
                        return 0;
                }
            } else {
                more = next_move(cpu);
            }
            if (!more) {
                step = Step::EndOfLoop;
                break;
            }
            const Move m = entry.move;
            if (f.ply == 0) {
                g_search.root_move.store(m, std::memory_order_relaxed);
                g_search.root_move_number.store(f.legal_count + 1, std::memory_order_relaxed);
            }
            const Move previous = previous_move(b);
            const int mover = b.turn;
            make_move(b, m);
            // Evasions are legal by construction; a hash move tried first need not be.
            if (in_check(b, mover)) {
                unmake_move(b);
                shared_add(f.picked, 1);
                break;
            }
            shared_add(f.legal_count, 1);
            const bool gives_check = in_check(b, b.turn);
            std::int32_t extension = f.extension;
            if (options.enable_check_extension && !options.enable_check_evasion_extension && gives_check &&
                f.depth < options.check_extension_max_depth) {
                extension += options.check_extension_ply;
                ++cpu.stats.check_extensions;
            }
            if (options.enable_check_evasion_extension && f.in_check &&
                f.depth < options.check_evasion_extension_max_depth && piece_type(move_piece(m)) == KING &&
                (piece_type(move_captured(m)) == PAWN || move_to(m) != move_to(previous))) {
                extension += options.check_evasion_extension_ply;
                ++cpu.stats.check_extensions;
            }
            if (f.singular && shared_load(f.picked) == 0) {
                extension += options.singular_extension_ply;
                ++cpu.stats.singular_extensions;
            }
            if (options.enable_one_rep_extension && f.one_reply && f.depth <= options.one_rep_extension_max_depth) {
                extension += options.one_rep_extension_ply;
                ++cpu.stats.one_reply_extensions;
            }
            if (extension > 4)
                extension = 4;
            if (f.ply >= 2 * g_search.iteration.load(std::memory_order_relaxed) + 4)
                extension = 0;
            // Other CPUs at a shared frame may raise the window meanwhile; a stale one is harmless.
            step = child(AFTER_SCOUT, -shared_load(f.scout_beta), -shared_load(f.cur_alpha), f.depth + extension - 4,
                         0, gives_check, f.ply + 1);
            break;
        }

        case Step::AfterMove: {
            const Move m = entry.move;
            const std::int32_t v = value;
            const bool shared = &f == cpu.shared_frame;
            if (shared)
                spin_acquire(f.lock);
            if (v > f.best_score) {
                f.best_score = v;
                f.best_move = m;
                const std::int32_t alpha = v > f.cur_alpha ? v : f.cur_alpha;
                shared_store(f.cur_alpha, alpha);
                shared_store(f.scout_beta, alpha + 1);
            }
            if (shared)
                spin_release(f.lock);
            unmake_move(b);
            if (f.ply == 0 && !g_search.stop.load(std::memory_order_relaxed) && f.depth > 20 && m == f.best_move &&
                f.best_score < f.beta) {
                if (f.best_score > f.alpha) {
                    // Stored as an exact value: the window's top just above the score.
                    const std::int32_t beta = f.beta;
                    f.beta = f.best_score + 1;
                    tt_store(cpu);
                    f.beta = beta;
                    // Being mated is the root's score only once no later move escapes:
                    // that line waits for the iteration's own report.
                    if (f.best_score > -9500)
                        report_search(cpu, f.alpha, f.beta, f.best_score, f.depth / 4);
                }
                if (f.best_score <= g_search.last_score.load(std::memory_order_relaxed) - 20) {
                    std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
                    g_search.use_hard_limit.store(true, std::memory_order_relaxed);
                }
            }
            shared_add(f.picked, 1);
            step = Step::MoveLoop;
            break;
        }

        case Step::EndOfLoop:
            if (&f == cpu.shared_frame && shared_load(f.cur_alpha) >= f.beta && shared_cutoff(cpu))
                return 0;
            if (f.legal_count == 0)
                f.best_score = f.in_check ? f.ply - 10000 : 0;
            if (!g_search.stop.load(std::memory_order_relaxed))
                tt_store(cpu);
            update_history_and_killers(cpu);
            value = f.best_score;
            step = Step::EndNode;
            break;

        case Step::EndNode:
            --cpu.stack_index;
            if (cpu.stack_index < 0)
                return value;
            value = -value;
            step = Step::Resume;
            break;

        case Step::Resume: {
            const std::int32_t v = value;
            switch (entry.search) {
            case AFTER_NULL_MOVE:
                unmake_move(b);
                step = Step::NullDone;
                if (v >= f.beta) {
                    f.best_score = v;
                    f.best_move = 0;
                    value = f.beta;
                    step = Step::EndNode;
                } else if (options.enable_mate_extension && v <= -9500 &&
                           in_range(f.depth, 0, options.mate_extension_max_depth)) {
                    f.mate_threat = 1;
                }
                break;
            case AFTER_IID:
                step = Step::IidDone;
                if (-v <= f.alpha)
                    step = child(AFTER_IID_AGAIN, -10000, f.beta, f.depth - 8, 1, f.in_check, f.ply);
                break;
            case AFTER_IID_AGAIN:
                step = Step::IidDone;
                break;
            case AFTER_SINGULAR:
                unmake_move(b);
                if (v >= f.singular_threshold - options.singular_margin) {
                    ++f.singular_count;
                    f.singular_moves[f.singular_moves[0] == 0 ? 0 : 1] = entry.move;
                }
                ++f.picked;
                step = Step::SingularLoop;
                break;
            case AFTER_SCOUT:
                step = Step::AfterMove;
                if (v > shared_load(f.cur_alpha) && v < f.beta && shared_load(f.picked) > 0)
                    step = child(AFTER_RESEARCH, -f.beta, 1 - v, entry.child_depth, 0, entry.check != 0, f.ply + 1);
                break;
            case AFTER_RESEARCH:
                step = Step::AfterMove;
                break;
            default:
                std::printf("reached end of negascout()! you screwed something up.\n");
                platform::flushOutput();
                terminate_process(1);
            }
            break;
        }
        }
    }
}

} // namespace brint
