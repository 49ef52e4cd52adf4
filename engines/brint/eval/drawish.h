#pragma once
// The drawishness index of light endings that are hard to win.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// 0 (no scaling) to 18; the evaluation scales its score by DRAW_SCALE[index].
int draw_scale_index(const Board& board, const SearchFrame& ply, std::int32_t S);

} // namespace brint
