#pragma once
// Static exchange evaluation and the move tests of the pickers.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

extern const std::int32_t see_value[16];

// Gain in centipawns of the exchange that the move starts on its destination.
std::int32_t see(const Board& board, Move move);

// Minus what `colour` wins by starting an exchange on `square` (0 or negative).
std::int32_t exchange_loss(const Board& board, int square, int colour);

// True when the moved piece attacks a more valuable enemy piece from its destination.
bool threat(const Board& board, Move move);

// True when a quiet checking move is not worth searching in the quiescence search.
bool useless_check(const Board& board, Move move, const SearchFrame& frame);

} // namespace brint
