#pragma once
// Keys of a board computed from scratch by their definitions.

#include <cstdint>

#include "board/board.h"

namespace brint {

std::uint64_t full_hash_key(const Board& board);
std::uint64_t full_pawn_key(const Board& board);

} // namespace brint
