#pragma once
// The search benchmark: the first ten profile positions at a fixed depth.

#include <cstdint>

namespace dvin {

constexpr int BENCH_DEPTH = 8;
// Tree plus quiescence nodes over the ten searches; the table is cleared before each.
std::uint64_t run_search_bench(int depth);

} // namespace dvin
