#pragma once
// Legal move tree counts.

#include <cstdint>

#include "board/position.h"

namespace torvek {

// Leaves of the legal move tree of `depth` plies (1 or more). Evasions are
// counted without a legality test: the evasion generator makes only legal ones.
std::uint64_t CountLegalTree(Position& position, int depth);

} // namespace torvek
