// Leaf count of the legal move tree, each child generated with the check
// information of the move that led to it (the engine's own perft rule).
#pragma once

#include <cstdint>

#include "board.h"
#include "gen_move.h"

namespace oskal::testing {

inline std::uint64_t Perft(TBoard& board, int depth, int checkInfo, bool black) {
  if (depth <= 0) return 0;
  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(board, list, checkInfo, true, true, black);
  if (n < 0) return 0;
  if (depth == 1) return static_cast<std::uint64_t>(n);
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    TBoard child = board;
    MakeMove(child, list[i]);
    total += Perft(child, depth - 1, GivesCheck(child, list[i], !black), !black);
  }
  return total;
}

inline std::uint64_t PerftFromFen(const char* fen, int depth) {
  TBoard board;
  bool white = true;
  if (!SetupFromFen(board, fen, white)) return 0;
  return Perft(board, depth, InCheck(board, !white), !white);
}

}  // namespace oskal::testing
