// Per-ply move tables shared by the search and the hash table, and the
// search statistics.
#pragma once

#include <cstdint>

#include "board/move.h"

namespace wendimor {

inline constexpr int kMaxPly = 128;

extern Move HashMoves[kMaxPly];                     // hash move found at each ply
extern Move PrincipalVariation[kMaxPly][kMaxPly];  // [ply][ply] is the best move of that ply

struct SearchStats {
  std::uint64_t nodes, qnodes, evals, cutoffs, first_cutoffs, second_cutoffs;
  std::uint64_t null_tries, null_cutoffs, check_extensions, hash_cutoffs;
  std::uint64_t pawn_eval_hits;  // pawn-structure parts served by the table (or without pawns)
};
extern SearchStats stats;

}  // namespace wendimor
