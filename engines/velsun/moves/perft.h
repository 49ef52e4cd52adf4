#pragma once
// Perft: leaf count of the legal move tree, over generateAll and make move.

#include <cstdint>

#include "board/position.h"

namespace velsun {

std::uint64_t perft(const Position& pos, int depth);

} // namespace velsun
