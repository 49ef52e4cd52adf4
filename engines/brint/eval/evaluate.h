#pragma once
// The static evaluation: centipawns for the side to move.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

inline constexpr std::int32_t kEvalLimit = 9499;

// Scores the CPU's board; `ply` is the node's frame, whose evaluation fields
// (pawn record, attack sets) are filled on the way.
std::int32_t evaluate(CpuContext& cpu, SearchFrame& ply);

} // namespace brint
