#pragma once
// The engine state: one static block, cleared at start-up and filled with
// defaults. Only the main thread writes it.

#include <cstdint>

#include "board/board.h"
#include "search/search_types.h"
#include "platform/rand15.h"
#include "platform/sync.h"

namespace brint {

enum Mode : std::uint32_t { NORMAL = 1, XBOARD = 2, XBOARD_ANALYSIS = 4, UCI = 8 };

enum StopCode : std::int32_t { STOP_NONE = 0, STOP_TIME = 1, STOP_QUIT = 2, STOP_DEPTH = 3 };

inline constexpr std::int64_t kInfiniteTime = 4000000000LL;
inline constexpr std::int32_t kMaxDepthDefault = 63;
inline constexpr int kMaxLinesOfPlay = 128;

// Clock settings of the game and the results of the time allotment (ms; -1: not set).
struct TimeControl {
    std::int64_t fixed_time = -1;
    std::int32_t moves_per_control = -1;
    std::int32_t moves_to_go = -1;
    std::int64_t own_time = 0;
    std::int64_t opponent_time = 0;
    std::int64_t increment = -1;
    std::int64_t reserve = 0;
    std::int64_t maximum = 0;
    std::int64_t target = 0;
};

// A position (by its hash key) and a move to play or to avoid there.
struct LineOfPlay {
    std::uint64_t key = 0;
    std::uint32_t move = 0;
};

// Option values as stored (see options.cpp for ranges and units).
struct Options {
    std::int32_t usetb;
    std::int32_t tb_min_depth;
    std::int32_t tbcache;
    char tbpath[512];
    std::int32_t hash;
    std::int32_t khash;
    std::int32_t phash;
    std::int32_t kibitz;
    std::int32_t scorepov;
    std::int32_t qsearch_evasions;
    std::int32_t checks_in_qsearch;
    std::int32_t probe_in_qsearch;
    std::int32_t resign_score;
    std::int32_t drawscore;
    std::int32_t drawmoves;
    std::int32_t drawminmoves;
    std::int32_t enable_singular_extension;
    std::int32_t singular_margin;
    std::int32_t singular_extension_ply;
    std::int32_t singular_extension_in_check_min_depth;
    std::int32_t singular_extension_in_check;
    std::int32_t singular_extension_max_depth;
    std::int32_t singular_extension_min_depth;
    std::int32_t enable_futility_pruning;
    std::int32_t futility_margin;
    std::int32_t enable_mate_extension;
    std::int32_t mate_extension_max_depth;
    std::int32_t mate_extension_ply;
    std::int32_t enable_check_extension;
    std::int32_t check_extension_max_depth;
    std::int32_t check_extension_ply;
    std::int32_t enable_check_evasion_extension;
    std::int32_t check_evasion_extension_max_depth;
    std::int32_t check_evasion_extension_ply;
    std::int32_t enable_one_rep_extension;
    std::int32_t one_rep_extension_max_depth;
    std::int32_t one_rep_extension_ply;
    std::int32_t enable_null_move;
    std::int32_t null_move_r3_min_depth;
    std::int32_t null_move_r4_min_depth;
    float book_min_win_percent;
    std::int32_t book_min_count;
    std::int32_t book_max_failed_probes;
    std::int32_t book_require_human_move;
    char book[512];
    std::int32_t eval_passed_pawn_scoring;
    std::int32_t eval_pawn_scoring;
    std::int32_t eval_minor_scoring;
    std::int32_t eval_major_scoring;
    std::int32_t eval_static_kingsafety_scoring;
    std::int32_t eval_dynamic_kingsafety_scoring;
    std::int32_t debug_smp;
    std::int32_t nice;
    char kibitz_word[32];
    LineOfPlay booklines[kMaxLinesOfPlay];
    std::int32_t bookline_count;
    LineOfPlay avoidlines[kMaxLinesOfPlay];
    std::int32_t avoidline_count;
};

struct EngineState {
    Board board; // the game board
    Mode mode;
    std::int32_t game_state;
    TimeControl time_control;
    std::int32_t max_depth;
    std::int32_t stop_code;
    bool searching;
    bool force;
    bool post;
    bool ponder;
    bool pondering;
    bool draw_offered;
    bool opponent_is_computer;
    std::int32_t low_score_moves;
    std::int32_t engine_colour;
    std::int32_t searches_since_book;
    std::int32_t running_workers;
    std::int32_t root_move_count;
    Move first_root_move;
    Move ponder_move; // the answer of a search stopped before its first record
    // UCI: the search has no time limit ("go infinite"); a result held until "stop" or "ponderhit".
    bool infinite;
    bool bestmove_owed;
    IterationRecord held_result;
    // The last board given ("position" or "setboard") was refused: nothing is searched or played
    // on the board kept until one is taken (or "new"); a UCI "go" answers "bestmove 0000".
    bool position_refused;
    std::uint64_t node_limit; // 0: none; handed to the search when it starts
    char opponent_name[51];
    char location[201];
    std::int32_t own_rating;
    std::int32_t opponent_rating;
    Options options;
};

extern EngineState g_state;

// Guards the published iteration records, the search timing and table resizes.
extern platform::RecursiveCriticalSection g_shared_lock;

// Draws of the book's random choice (seeded with the time at start-up).
extern platform::Rand15 g_random;

// Zeroes the state and sets the start-up defaults (game, clock, mode, options).
void reset_engine_state();

} // namespace brint
