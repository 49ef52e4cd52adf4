// Fixed-depth searches of fixed positions, one thread, fresh tables.
#pragma once
#include <cstdint>

namespace bellowin {

constexpr int kBenchDepth = 6;
// Total nodes of the bench searches; with `report`, one line per position.
std::uint64_t benchNodes(int depth, bool report);

}  // namespace bellowin
