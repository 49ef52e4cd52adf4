#pragma once
// The fixed search benchmark: ten positions to a fixed depth, one thread.

#include <cstdint>
#include <functional>
#include <string>

namespace torvek {

struct BenchResult {
    std::uint64_t nodes = 0;
    std::uint64_t milliseconds = 0;
};

inline constexpr int BenchDepth = 6;

// Searches each position with cleared tables; `perPosition` sees each FEN and
// its nodes. Needs the tables and keys filled.
BenchResult RunSearchBench(const std::function<void(const std::string&, std::uint64_t)>& perPosition = {});

} // namespace torvek
