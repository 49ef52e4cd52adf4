// Test data of our own: every ending of three and four men solved by
// retrograde analysis with a small move generator, and written as table files
// through the library's index functions. Not part of the library.
//
// A stored byte is 0 for a draw, 127 - n for a win of the side to move in n
// moves, n - 126 for a loss in n moves (-126: the side to move is mated); 127
// is no value. Indices that no legal position takes hold 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/config.h"

namespace TABLEBASE_NS::generator {

inline constexpr int kLastFourMenTable = 35;

inline constexpr int8_t StoredWin(int moves) { return static_cast<int8_t>(127 - moves); }
inline constexpr int8_t StoredLoss(int moves) { return static_cast<int8_t>(moves - 126); }

class Solution {
 public:
  // Solves tables 1..35 in the order their captures and promotions need, on
  // up to `threads` threads.
  void solveAll(int threads);
  // Solves one table; the tables its captures and promotions reach must be
  // solved already.
  void solve(int table);

  bool solved(int table) const { return !stored_[table][0].empty() || !stored_[table][1].empty(); }
  // Indexed by the side's index; both sides also for symmetric tables.
  const std::vector<int8_t>& stored(int table, int side) const { return stored_[table][side]; }

 private:
  std::vector<int8_t> stored_[kLastFourMenTable + 1][2];
};

// Writes the tables' files into `folder`: plain "kqkr.nbw" files, or
// compressed "kqkr.nbw.emd" copies. Symmetric tables get their white-to-move
// file only.
void WritePlainFiles(const Solution& solution, const std::vector<int>& tables, const std::string& folder);
void WriteCompressedFiles(const Solution& solution, const std::vector<int>& tables, const std::string& folder,
                          int threads);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

std::vector<int> ThreeAndFourMenTables();

}  // namespace TABLEBASE_NS::generator
