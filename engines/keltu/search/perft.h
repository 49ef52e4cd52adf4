#pragma once
// Move path enumeration over the legal-move generator.

#include <cstdint>

#include "engine/search_state.h"

namespace keltu {

// Leaf count of the legal-move tree of the search state's working board.
std::uint64_t perft(SearchState& s, int depth, int ply = 0);

} // namespace keltu
