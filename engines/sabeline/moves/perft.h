#pragma once
// Move-path count through the main move picker.

#include <cstdint>

namespace sabeline {

// Leaf count of `depth` plies from the current position; 1 at depth 0 or below.
std::uint64_t perft(int depth);

} // namespace sabeline
