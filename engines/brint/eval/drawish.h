#pragma once
// The drawishness index of light endings that are hard to win.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// 0 (no scaling) to 18; the evaluation scales its score by DRAW_SCALE[index].
int draw_scale_index(const Board& board, const SearchFrame& ply, std::int32_t S);

// King and two knights against a bare king: no mate can be forced, the ending scores as a draw.
bool two_knights_against_bare_king(const Board& board);

} // namespace brint
