#pragma once
// Move generators, the staged move pickers, the history tables and the
// static exchange evaluation.

#include <cstdint>

#include "board/board.h"

namespace sabeline {

extern std::int32_t HISTORY_TRIES[2][64][64];
extern std::int32_t HISTORY_GOOD[2][64][64];
// HISTORY_TRIES all 1, HISTORY_GOOD all 0.
void reset_history();

constexpr int SEE_VALUE[12] = {100, 100, 300, 300, 300, 300, 500, 500, 900, 900, 10000, 10000};

// Picker stages.
enum PickStage : std::uint8_t {
    STAGE_HASH = 1,
    STAGE_GEN_CAPTURES = 2,
    STAGE_CAPTURES = 3,
    STAGE_KILLER1 = 4,
    STAGE_KILLER2 = 5,
    STAGE_GEN_QUIETS = 6,
    STAGE_QUIETS = 7,
    STAGE_BAD_START = 10,
    STAGE_BAD_CAPTURES = 11,
    STAGE_DONE = 12,
};

// Each generator writes at most MOVE_LIST_SIZE moves and returns the count.
int gen_captures(Move* list);
int gen_quiets(Move* list);
int gen_quiet_checks(Move* list);
int gen_qsearch_captures(Move* list, bool with_promotions);
int gen_all(Move* list);

// Swaps the highest-scored move of list[first..last] into list[first]
// (the first of equal scores wins) and returns it.
Move pick_best(Move* list, int first, int last);

// Sets a record's picker to its first stage.
void reset_picker(PlyRecord& record, Move hash_move);
Move next_move(PlyRecord& record);
Move next_qmove(PlyRecord& record);

// Static exchange value of the capture from -> to for `side`.
int see(int from, int to, int side);

// True when the move takes a piece, en passant included.
bool move_is_capture(Move move);

} // namespace sabeline
