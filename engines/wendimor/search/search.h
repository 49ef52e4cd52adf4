// Alpha-beta search, quiescence, move ordering and exchange evaluation, and
// the globals of the search driver.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/search_tables.h"

namespace wendimor {

inline constexpr int kMate = 10000;
inline constexpr int kMateThreshold = 9800;
inline constexpr int kInfinity = 99999;
inline constexpr int kMaxIterations = 64;

struct Killers {
  Move first, second, mate;
};

extern int stop_search;
extern std::uint32_t search_start_ms;
extern int time_check_armed;
extern int null_move_active;
extern int selective_depth;
extern int current_score, previous_score, last_depth;
extern std::uint32_t iteration_ms[kMaxIterations + 1];
extern std::uint32_t last_iteration_end_ms;
extern Killers KillerMoves[kMaxPly];
extern int history_max;

int Search(int depth, int ply, int alpha, int beta);
int Quiesce(int ply, int qply, int alpha, int beta);
void OrderMoves(Move* list, Move* end, int ply, int depth);
// The best unpicked move; a move with equal from and to when none is left.
Move PickNextMove(Move* list, Move* end);
void OrderCaptures(Move* list, Move* end);
int StaticExchange(const Move& move);
int IsDrawByRule();
// Entries of PositionHistory since the last irreversible move (never before the
// set-up) with the key of the current position.
int EarlierOccurrences();
int MatedScore(int ply);

// Same from, to and flag.
inline bool SameMove(const Move& a, const Move& b) { return (a.word & 0xFC00FFFFu) == (b.word & 0xFC00FFFFu); }
inline bool SameSquares(const Move& a, const Move& b) { return (a.word & 0xFFFFu) == (b.word & 0xFFFFu); }
inline bool IsEmptyMove(const Move& m) { return MoveFrom(m) == MoveTo(m); }

}  // namespace wendimor
