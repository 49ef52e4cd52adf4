#include "search/picker.h"

#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "search/exchange.h"

namespace brint {

std::atomic<std::int32_t> shared_history[2][4096];

namespace {

// The king table of the quiescence evasion order, rank 1 first.
const std::int32_t QS_KING_TABLE[64] = {
    20, 20, 17, 16, 16, 17, 20, 20, //
    19, 18, 16, 14, 14, 16, 18, 19, //
    15, 14, 13, 10, 10, 13, 14, 15, //
    13, 12, 12, 7,  7,  12, 12, 13, //
    12, 11, 11, 6,  6,  11, 11, 12, //
    11, 10, 10, 5,  5,  10, 10, 11, //
    10, 9,  9,  4,  4,  9,  9,  4,  //
    9,  8,  8,  3,  3,  8,  8,  9,
};

// Keys of history moves stay below every other kind of key.
constexpr std::int64_t kMaxHistoryKey = 0x3FFFFFFF;

std::int32_t history_key(std::int64_t value)
{
    return static_cast<std::int32_t>(value < 0 ? 0 : (value > kMaxHistoryKey ? kMaxHistoryKey : value));
}

std::uint64_t pair(std::int32_t key, Move move)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u) << 32) | move;
}

void quicksort(std::uint64_t* items, int low, int high)
{
    while (high - low + 1 >= 8) {
        const std::uint64_t pivot = items[low];
        int i = low, j = high + 1;
        for (;;) {
            do
                ++i;
            while (i <= high && items[i] > pivot);
            do
                --j;
            while (items[j] < pivot);
            if (i >= j)
                break;
            std::swap(items[i], items[j]);
        }
        std::swap(items[low], items[j]);
        if (j - low < high - j) {
            quicksort(items, low, j - 1);
            low = j + 1;
        } else {
            quicksort(items, j + 1, high);
            high = j - 1;
        }
    }
}

SearchFrame& frame_of(CpuContext& cpu) { return *cpu.stack[cpu.stack_index].frame; }

bool hand_out(CpuContext& cpu, Move move)
{
    cpu.stack[cpu.stack_index].move = move;
    return true;
}

const KillerRecord* killers_at(const CpuContext& cpu, int ply, int colour)
{
    return ply >= 0 && ply < kStackLevels ? &cpu.killers[ply][colour] : nullptr;
}

// killer1(ply), killer1(ply - 2), killer2(ply), killer2(ply - 2).
void killer_list(const CpuContext& cpu, int ply, int colour, Move (&out)[4])
{
    const KillerRecord* here = killers_at(cpu, ply, colour);
    const KillerRecord* above = killers_at(cpu, ply - 2, colour);
    out[0] = here ? here->killer1 : 0;
    out[1] = above ? above->killer1 : 0;
    out[2] = here ? here->killer2 : 0;
    out[3] = above ? above->killer2 : 0;
}

// Sorts, drops negative keys from the end, and sets the count.
void finish_list(SearchFrame& f, std::int32_t* keys, int count, bool drop)
{
    sort_moves(keys, f.moves, count);
    if (drop)
        while (count > 0 && keys[count - 1] < 0)
            --count;
    f.move_count = count;
    f.next_index = 0;
}

bool take_tt_move(SearchFrame& f, const Board& b)
{
    if (f.tt_move != 0 && f.tt_bound != 0 && (f.tt_score > f.alpha - 75 || f.tt_depth > 8) &&
        pseudo_legal(b, f.tt_move)) {
        f.first_move = f.tt_move;
        return true;
    }
    return false;
}

std::int32_t capture_key(const Board& b, Move m)
{
    const std::int32_t gain = see(b, m);
    return gain > 0 ? KEY_WINNING + gain : (gain == 0 ? KEY_EVEN : KEY_LOSING + gain);
}

void generate_phase_captures(CpuContext& cpu, SearchFrame& f)
{
    const Board& b = cpu.board;
    std::int32_t keys[256];
    int n = generate_captures(b, f.moves, 0);
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        if (m == f.first_move || m == f.singular_moves[0] || m == f.singular_moves[1]) {
            keys[i] = KEY_EXCLUDED;
        } else if (b.square[move_to(m)] == EMPTY && move_captured(m) == EMPTY && (move_from(m) & 7) == (move_to(m) & 7)) {
            keys[i] = KEY_QUEEN_PUSH;
        } else {
            const std::int32_t gain = see(b, m);
            if (gain < 0) {
                f.bad[f.bad_count++] = m;
                keys[i] = KEY_EXCLUDED;
            } else {
                keys[i] = gain == 0 ? KEY_EVEN : KEY_WINNING + gain;
            }
        }
    }
    Move killers[4];
    killer_list(cpu, f.ply, b.turn, killers);
    for (int i = 0; i < 4; ++i) {
        f.killers_tried[i] = 0;
        const Move k = killers[i];
        bool skip = k == 0 || k == f.first_move || k == f.singular_moves[0] || k == f.singular_moves[1];
        for (int j = 0; j < i && !skip; ++j)
            skip = k == killers[j];
        if (skip || !pseudo_legal(b, k) || see(b, k) < 0)
            continue;
        f.killers_tried[i] = k;
        f.moves[n] = k;
        keys[n++] = KEY_KILLER + (threat(b, k) ? 1 : 0) + 3 - i;
    }
    for (Move s : f.singular_moves) {
        if (s != 0 && s != f.first_move) {
            f.moves[n] = s;
            keys[n++] = KEY_SINGULAR;
        }
    }
    finish_list(f, keys, n, true);
}

bool tried_elsewhere(const SearchFrame& f, Move m)
{
    return m == f.first_move || m == f.singular_moves[0] || m == f.singular_moves[1] || m == f.killers_tried[0] ||
           m == f.killers_tried[1] || m == f.killers_tried[2] || m == f.killers_tried[3];
}

void generate_phase_quiet(CpuContext& cpu, SearchFrame& f)
{
    const Board& b = cpu.board;
    const int side = b.turn;
    std::int32_t keys[256];
    const int n = generate_non_captures(b, f.moves, 0);
    const Bitboard enemy_pawns = b.pieces[make_piece(PAWN, side ^ 1)];
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        const std::int64_t history = f.ply <= 8 ? shared_history[side][m & 0xFFF].load(std::memory_order_relaxed)
                                                : cpu.history[side][m & 0xFFF];
        if (tried_elsewhere(f, m)) {
            keys[i] = KEY_EXCLUDED;
        } else if (f.depth >= 0) {
            if (see(b, m) < 0) {
                f.bad[f.bad_count++] = m;
                keys[i] = KEY_EXCLUDED;
            } else {
                keys[i] = history_key(history << (threat(b, m) ? 2 : 0));
            }
        } else if (piece_type(move_piece(m)) == PAWN) {
            keys[i] = history_key(history);
        } else {
            const int to = move_to(m);
            const Bitboard attackers =
                side == WHITE ? square_masks[to].white_pawn_attacks : square_masks[to].black_pawn_attacks;
            keys[i] = (attackers & enemy_pawns) ? 0 : history_key(history);
        }
    }
    finish_list(f, keys, n, true);
}

void generate_phase_evasions(CpuContext& cpu, SearchFrame& f)
{
    const Board& b = cpu.board;
    std::int32_t keys[256];
    const int n = generate_evasions(b, f.moves, 0);
    if (n == 1)
        f.one_reply = 1;
    Move killers[4];
    killer_list(cpu, f.ply, b.turn, killers);
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        if (m == f.first_move) {
            keys[i] = KEY_EXCLUDED;
        } else if (move_captured(m) != EMPTY || (piece_type(move_piece(m)) == PAWN && (move_from(m) & 7) != (move_to(m) & 7))) {
            keys[i] = capture_key(b, m);
        } else {
            bool killer = false;
            for (Move k : killers)
                killer = killer || (k != 0 && k != f.first_move && k == m);
            keys[i] = killer ? KEY_KILLER : history_key(cpu.history[b.turn][m & 0xFFF]);
        }
    }
    finish_list(f, keys, n, true);
}

void generate_phase_all(CpuContext& cpu, SearchFrame& f)
{
    Board& b = cpu.board;
    int n = 0;
    if (f.in_check) {
        n = generate_evasions(b, f.moves, 0);
    } else {
        n = generate_captures(b, f.moves, 0);
        n = generate_non_captures(b, f.moves, n);
    }
    if (f.first_move == 0)
        take_tt_move(f, b);
    Move killers[4];
    killer_list(cpu, f.ply, b.turn, killers);
    static thread_local SearchFrame scratch;
    std::int32_t keys[256];
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        if (m == f.singular_moves[0] && m != 0) {
            keys[i] = KEY_SINGULAR;
        } else if (m == f.singular_moves[1] && m != 0) {
            keys[i] = KEY_SECOND_SINGULAR;
        } else if (m == f.first_move && m != 0) {
            keys[i] = KEY_HASH_MOVE;
        } else {
            const std::int32_t gain = see(b, m);
            if (gain > 0) {
                keys[i] = KEY_WINNING + gain;
            } else if (gain < 0) {
                keys[i] = KEY_LOSING + gain;
            } else if (m == killers[0]) {
                keys[i] = KEY_KILLER;
            } else if (m == killers[1]) {
                keys[i] = KEY_KILLER - 1;
            } else if (m == killers[2]) {
                keys[i] = KEY_KILLER - 2;
            } else if (m == killers[3]) {
                keys[i] = KEY_KILLER - 3;
            } else {
                make_move(b, m);
                const std::int32_t value = evaluate(cpu, scratch);
                unmake_move(b);
                keys[i] = KEY_QUIET_EVAL - value;
            }
        }
    }
    finish_list(f, keys, n, false);
}

void generate_qsearch_captures(CpuContext& cpu, SearchFrame& f)
{
    const Board& b = cpu.board;
    std::int32_t keys[256];
    const int n = generate_captures(b, f.moves, 0);
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        if (b.square[move_to(m)] == EMPTY && (move_from(m) & 7) == (move_to(m) & 7)) {
            keys[i] = KEY_QUEEN_PUSH_QS;
        } else {
            const std::int32_t gain = see(b, m);
            keys[i] = gain > 0 ? KEY_WINNING + gain : (gain == 0 ? KEY_EVEN : KEY_EXCLUDED);
        }
    }
    finish_list(f, keys, n, true);
}

void generate_qsearch_evasions(CpuContext& cpu, SearchFrame& f)
{
    const Board& b = cpu.board;
    std::int32_t keys[256];
    const int n = generate_evasions(b, f.moves, 0);
    if (n == 1)
        f.one_reply = 1;
    const int s = b.piece_count[WHITE] >= 2 ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        const Move m = f.moves[i];
        const int piece = move_piece(m);
        if (move_captured(m) != EMPTY || (piece_type(piece) == PAWN && (move_from(m) & 7) != (move_to(m) & 7))) {
            keys[i] = capture_key(b, m);
        } else if (see(b, m) < 0) {
            keys[i] = KEY_LOSING;
        } else if (piece_type(piece) == KING) {
            auto t = [&](int sq) { return QS_KING_TABLE[piece_colour(piece) == WHITE ? sq : 63 - sq]; };
            keys[i] = KEY_QUIET_EVAL + (t(move_to(m)) - t(move_from(m))) * s;
        } else {
            keys[i] = KEY_QUIET_EVAL;
        }
    }
    finish_list(f, keys, n, true);
}

bool skip_quiet_check(const Board& b, const SearchFrame& f, Move m)
{
    const int type = piece_type(move_piece(m));
    if (type == QUEEN || type == KING) {
        if (f.attacks_no_king[piece_colour(move_piece(m)) ^ 1] & (Bitboard{1} << move_to(m)))
            return true;
    } else if (see(b, m) < 0) {
        return true;
    }
    return useless_check(b, m, f);
}

} // namespace

void sort_moves(std::int32_t* keys, Move* moves, int count)
{
    std::uint64_t items[256];
    for (int i = 0; i < count; ++i)
        items[i] = pair(keys[i], moves[i]);
    quicksort(items, 0, count - 1);
    for (int i = 1; i < count; ++i) {
        const std::uint64_t item = items[i];
        int j = i - 1;
        while (j >= 0 && items[j] < item) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = item;
    }
    for (int i = 0; i < count; ++i) {
        keys[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(items[i] >> 32) ^ 0x80000000u);
        moves[i] = static_cast<Move>(items[i]);
    }
}

bool next_move(CpuContext& cpu)
{
    SearchFrame& f = frame_of(cpu);
    for (;;) {
        switch (f.phase) {
        case 0:
            f.bad_count = 0;
            f.move_count = 0;
            f.next_index = 0;
            for (Move& k : f.killers_tried)
                k = 0;
            if (f.depth >= 8000) {
                f.phase = 8;
                continue;
            }
            f.phase = f.in_check ? 6 : 1;
            if (f.first_move != 0 && pseudo_legal(cpu.board, f.first_move))
                return hand_out(cpu, f.first_move);
            f.first_move = 0;
            if (take_tt_move(f, cpu.board))
                return hand_out(cpu, f.first_move);
            continue;
        case 1:
            generate_phase_captures(cpu, f);
            f.phase = 2;
            continue;
        case 2:
            if (f.next_index < f.move_count)
                return hand_out(cpu, f.moves[f.next_index++]);
            f.phase = 3;
            continue;
        case 3:
            generate_phase_quiet(cpu, f);
            f.phase = 4;
            continue;
        case 4:
            if (f.next_index < f.move_count)
                return hand_out(cpu, f.moves[f.next_index++]);
            f.phase = 5;
            f.next_index = 0;
            continue;
        case 5:
            if (f.next_index < f.bad_count)
                return hand_out(cpu, f.bad[f.next_index++]);
            return false;
        case 6:
            generate_phase_evasions(cpu, f);
            if (f.move_count == 0 && f.first_move == 0)
                return false;
            f.phase = 7;
            continue;
        case 7:
        case 9:
            if (f.next_index < f.move_count)
                return hand_out(cpu, f.moves[f.next_index++]);
            return false;
        case 8:
            generate_phase_all(cpu, f);
            f.phase = 9;
            continue;
        default:
            return false;
        }
    }
}

bool next_qsearch_move(CpuContext& cpu)
{
    SearchFrame& f = frame_of(cpu);
    for (;;) {
        switch (f.phase) {
        case 0:
            f.move_count = 0;
            f.next_index = 0;
            f.phase = (f.in_check && f.depth >= -11) ? 6 : 1;
            continue;
        case 1:
            generate_qsearch_captures(cpu, f);
            f.phase = 2;
            continue;
        case 2:
            if (f.next_index < f.move_count)
                return hand_out(cpu, f.moves[f.next_index++]);
            if (f.depth <= -8)
                return false;
            f.phase = 3;
            continue;
        case 3:
            f.move_count = generate_quiet_checks(cpu.board, f.moves, 0);
            f.next_index = 0;
            f.phase = 4;
            continue;
        case 4:
            while (f.next_index < f.move_count) {
                const Move m = f.moves[f.next_index++];
                if (!skip_quiet_check(cpu.board, f, m))
                    return hand_out(cpu, m);
            }
            return false;
        case 6:
            generate_qsearch_evasions(cpu, f);
            f.phase = 7;
            continue;
        case 7:
            if (f.next_index < f.move_count)
                return hand_out(cpu, f.moves[f.next_index++]);
            return false;
        default:
            return false;
        }
    }
}

void update_history_and_killers(CpuContext& cpu)
{
    const SearchFrame& f = frame_of(cpu);
    if (f.legal_count <= 0 || f.depth <= 0 || f.best_score <= f.alpha || move_captured(f.best_move) != EMPTY)
        return;
    const int turn = cpu.board.turn;
    const int index = static_cast<int>(f.best_move & 0xFFF);
    const std::int32_t bonus = f.depth * f.depth;
    if (f.ply <= 8) {
        shared_history[turn][index].fetch_add(bonus, std::memory_order_relaxed);
    } else {
        cpu.history[turn][index] += bonus;
        if (++cpu.history_updates > 30000) {
            cpu.history_updates = 0;
            for (std::int32_t& h : cpu.history[turn])
                h >>= 2;
        }
    }
    if (f.ply < 0 || f.ply >= kStackLevels)
        return;
    KillerRecord& k = cpu.killers[f.ply][turn];
    if (f.best_move == k.killer1) {
        if (k.count1 < 100)
            ++k.count1;
    } else if (f.best_move == k.killer2) {
        ++k.count2;
        if (k.count2 > k.count1) {
            std::swap(k.killer1, k.killer2);
            std::swap(k.count1, k.count2);
        }
    } else {
        k.killer2 = f.best_move;
        k.count2 = 0;
    }
}

void clear_shared_history()
{
    for (auto& colour : shared_history)
        for (auto& entry : colour)
            entry.store(0, std::memory_order_relaxed);
}

void clear_cpu_history(CpuContext& cpu)
{
    std::memset(cpu.history, 0, sizeof cpu.history);
    std::memset(cpu.killers, 0, sizeof cpu.killers);
    cpu.history_updates = 0;
}

} // namespace brint
