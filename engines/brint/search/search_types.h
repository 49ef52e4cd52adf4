#pragma once
// The records of the search: node frames, the per-level stack entries, the
// CPU (worker) context and the published iteration record.

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "eval/pawn_record.h"

namespace brint {

inline constexpr int kStackLevels = 127;
inline constexpr int kFramesPerCpu = 254;
inline constexpr int kMaxCpus = 16;
inline constexpr int kMaxPv = 127;

struct CpuContext;

// One node of the search.
struct SearchFrame {
    SearchFrame* next;
    SearchFrame* parent;
    CpuContext* owner;
    SearchFrame* children[16];
    // lock, stop and cpus are read and written across CPUs through std::atomic_ref.
    std::uint32_t lock; // spin-lock word of the move list and best score while shared
    std::uint32_t stop; // this frame and everything below it must be abandoned
    std::int32_t cpus;  // CPUs working at the frame; 1 when not shared
    std::int32_t child_count;
    PawnRecord pawn_record; // the evaluation's copy for this node
    // Move-picker state.
    Move moves[256];
    Move bad[256];
    Move killers_tried[4];
    Move first_move;
    std::int32_t bad_count;
    std::int32_t move_count;
    std::int32_t next_index;
    std::int32_t phase;
    // Filled by a transposition-table probe.
    std::int32_t tt_score;
    std::int32_t static_eval;
    std::int32_t tt_depth;
    std::int32_t tt_bound; // 0 none, 1 upper, 2 lower, 3 exact
    std::int32_t singular;
    std::int32_t one_reply;
    std::int32_t mate_threat;
    Move tt_move;
    Move best_move;
    std::int32_t best_score;
    std::int32_t legal_count;
    std::int32_t cur_alpha;
    std::int32_t scout_beta;
    std::int32_t picked;
    Move singular_moves[2];
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t depth; // quarter plies
    std::int32_t ply;
    std::int32_t in_check;
    std::int32_t extension;
    std::int32_t kind; // 0 move, 1 internal iterative deepening, 2 root
    std::int32_t no_cutoff;
    std::int32_t singular_count;
    std::int32_t singular_threshold;
    // Working fields of the evaluation ("ply record"), [BLACK], [WHITE].
    std::int32_t eval_score;
    Bitboard pawn_attacks[2];
    Bitboard attacks_below_rook[2];
    Bitboard attacks_below_queen[2];
    Bitboard queen_attacks[2];
    Bitboard attacks_no_king[2];
    Bitboard attacks_all[2];
    Bitboard passer_squares[2];
    std::int32_t static_danger[2];
    std::int32_t attack_count[2];
    std::int32_t queen_attack[2];
};

// One level of a CPU's stack.
struct PlyEntry {
    SearchFrame* frame;
    Move move;
    std::uint8_t search; // return point
    std::uint8_t check;
    std::int16_t child_depth;
};

// A per-CPU table of 80-byte entries (pawn or king hash).
struct EvalTable {
    std::uint32_t* words = nullptr; // 20 words an entry
    std::uint32_t count = 0;
    std::uint32_t mask = 0;
};

// A statistics counter that only its CPU writes and others read while it
// counts (the totals are approximate during a search).
struct Counter {
    std::atomic<std::uint64_t> value{0};
    void operator++() { value.store(value.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void operator+=(std::uint64_t n) { value.store(value.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
    operator std::uint64_t() const { return value.load(std::memory_order_relaxed); }
    void clear() { value.store(0, std::memory_order_relaxed); }
};

struct TableCounters {
    Counter tt_probes;
    Counter tt_hits;
    Counter tt_cutoffs;
    Counter pawn_probes;
    Counter pawn_hits;
    Counter king_probes;
    Counter king_hits;
};

// Killer moves of one ply and colour to move.
struct KillerRecord {
    Move killer1;
    Move killer2;
    std::int32_t count1;
    std::int32_t count2;
};

struct SearchCounters {
    Counter nodes;
    Counter qnodes;
    Counter deep_qnodes;
    Counter tb_probes;
    Counter tb_hits;
    Counter check_extensions;
    Counter mate_extensions;
    Counter singular_extensions;
    Counter one_reply_extensions;
    Counter splits;
    Counter aborts;
    Counter idle_spins;
};

struct alignas(64) CpuContext {
    Board board;
    PlyEntry stack[kStackLevels];
    SearchFrame frames[kFramesPerCpu];
    SearchFrame* free_list;     // own frames, taken without a lock
    SearchFrame* returned_list; // own frames given back by other CPUs, under returned_lock
    SearchFrame* shared_frame;  // deepest frame of the shared tree this CPU works at
    std::uint32_t returned_lock;
    bool join_pending; // given a copy of another CPU's stack, not replayed yet
    EvalTable king_table;
    EvalTable pawn_table;
    CpuContext* idle_next;           // idle-list link
    std::atomic<bool> idle;          // on the idle list, waiting for work
    std::atomic<bool> exit;          // the thread must end
    std::atomic<bool> work_assigned; // given a root or a copy of another CPU's stack
    std::atomic<bool> left;          // gave up its work
    std::int32_t history[2][4096]; // used above ply 8
    KillerRecord killers[kStackLevels][2];
    std::int32_t id;
    std::int32_t stack_index; // -1: empty
    std::int32_t history_updates;
    std::int32_t selective_depth;
    std::int32_t root_stack_pos; // the board's stack_pos at the root
    TableCounters counters;
    SearchCounters stats;
};

// The running CPUs by id (null for the others).
extern CpuContext* cpu_table[kMaxCpus];

// One report of the root search.
struct IterationRecord {
    Move pv[kMaxPv];
    std::int32_t pv_length;
    std::uint64_t nodes;
    std::uint64_t splits;
    std::uint64_t aborts;
    std::int32_t score;
    std::int64_t time_ms;
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t depth;
    std::int32_t selective_depth;
};

} // namespace brint
