#pragma once
// Principal-variation search below the root, quiescence and move ordering.

#include "board/position.h"

namespace lorwend {

inline constexpr int Infinity = 32767;
inline constexpr int MateScore = 32500;  // being mated at ply p scores p - 32500
inline constexpr int MateBound = 32000;  // scores at or beyond it are mate scores

// Fail-soft search of the position reached by `move` (0 after a null move) at
// `ply`; the full-width search ends at ply `depth`; `budget` is the extension
// budget in hundredths of a ply.
int SearchNode(PositionRecord& p, int alpha, int beta, int ply, int depth, MoveWord move, int budget);

int Quiesce(PositionRecord& p, int alpha, int beta, int ply, int qdepth);

// Promotions, captures and quiet checking moves of the legal moves, ordered.
int GenerateTacticalMoves(PositionRecord& p, MoveWord* list);

// Moves into buckets (promotions, captures, killers, checks, the rest; the
// hash move first), generation order reversed within a bucket, captures sorted
// by at most three bubble passes. Killers and hash move 0 mean none.
int OrderMoves(const MoveWord* moves, int count, MoveWord* ordered, MoveWord hash, MoveWord killer1,
               MoveWord killer2);

// Bubble passes from the end toward the start, captured code ascending, then
// moving piece code descending; stops after a pass without exchange.
void SortCaptures(MoveWord* moves, int count, int maxPasses);

// Stores a node result in its slot with the mate and replacement rules.
void StoreHashEntry(std::uint64_t key, int depth, std::uint16_t bound, int score, MoveWord move);

} // namespace lorwend
