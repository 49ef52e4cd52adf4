// Console diagnostics: test suite, evaluation symmetry, perft and displays.
#pragma once

#include <cstdint>
#include <string>

#include "board/tables.h"

namespace wendimor {

// The ten positions of the speed test.
extern const char* const kTestSuite[10];

void RunTestSuite();
// The ten positions searched to a fixed depth from fresh tables (32 MB and
// 4 MB) and the fixed key seed, without input polling; returns the nodes of all searches.
std::uint64_t SearchBench(int depth);
inline constexpr int kSearchBenchDepth = 7;
void TestEvalSymmetry(const std::string& file_name);
std::uint64_t PerftHashed(int depth);
std::uint64_t Divide(int depth, int ply);
void ShowBoard();
void ShowBitboard(u64 b);
void ListMoves();
void ShowStatistics();
void ShowSettings();

}  // namespace wendimor
