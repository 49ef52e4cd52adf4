#pragma once
// The "test", "bench" and "perft" commands and the fixed-depth search benchmark.

#include <cstdint>
#include <string>

namespace nessary {

void RunTestSuite(const std::string& fileName);
void RunBench();
void BenchPosition(const std::string& fen);
void RunPerftCommand(int64_t depth);

// Searches the bench positions to a fixed depth (no time limits, no input) and
// returns the node count (alpha-beta and quiescence nodes).
uint64_t SearchBenchNodes(int depth);

} // namespace nessary
