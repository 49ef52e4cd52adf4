#pragma once
// Limits, flags and counters of the current or next search, the clock, the
// principal-variation rows and the MultiPV slots.

#include <cstdint>

#include "board/types.h"

namespace sabeline {

struct SearchControl {
    // Set by "go".
    std::int32_t max_depth;
    std::uint64_t node_limit;
    bool use_clock;
    std::int32_t time_allotted;
    std::int32_t time_allotted_saved;
    bool infinite;
    bool stop;
    // Kept by the search.
    std::int32_t start_time;
    std::int32_t elapsed;
    std::int32_t last_input_check;
    std::int32_t last_info_time;
    std::uint64_t nodes;
    std::uint64_t nodes_at_last_info;
    Move best_move;
    Move ponder_move;
    std::uint16_t root_ply;
    std::int32_t seldepth;
};

extern SearchControl search_control;

// Milliseconds since the process started (monotonic).
std::int32_t now();

// Scores: a mate given at ply p is 100000 - p; the infinities bound a window.
constexpr std::int32_t INFINITE_SCORE = 2147483392;
constexpr std::int32_t MATE_SCORE = 100000;
constexpr std::int32_t MATE_BOUND = 99744;
constexpr bool is_winning_mate(std::int32_t v) { return v > MATE_BOUND && v != INFINITE_SCORE; }
constexpr bool is_losing_mate(std::int32_t v) { return v < -MATE_BOUND && v != -INFINITE_SCORE; }
constexpr bool is_mate_score(std::int32_t v) { return is_winning_mate(v) || is_losing_mate(v); }

// Principal-variation rows: row p holds a count and up to 200 moves.
constexpr int PV_ROWS = 102;
constexpr int PV_MOVES = 200;
struct PvRow {
    std::int32_t count;
    Move moves[PV_MOVES];
};
extern PvRow pv_rows[PV_ROWS];

// Root lines of the MultiPV table.
constexpr int MULTIPV_SLOTS = 50;
struct MultiPvSlot {
    std::int32_t length;
    std::int32_t depth;
    std::int32_t score;
    Move moves[PV_MOVES];
    // The score is the move's own: a full-window result inside its window,
    // of a search not stopped; a zero-window result is only a bound.
    bool exact;
};
extern MultiPvSlot multipv_slots[MULTIPV_SLOTS];
extern int multipv_count;
// The MultiPV option: number of lines reported.
extern int multipv;

} // namespace sabeline
