#pragma once
// Leaf counts of the legal move tree (a development check, not an engine command).

#include <cstdint>

#include "board/board.h"

namespace tarno {

std::int64_t Perft(Board& board, int depth);

} // namespace tarno
