#pragma once
// Threatened pieces, queen contact threats, pins and batteries, and the
// material rules for the exchange, far passers and the piece count.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Adds the unweighted threat score (White minus Black) to S and the threats
// against each king to `attack_count`. Needs the complete attack sets.
void evaluate_threats(const Board& board, SearchFrame& ply, std::int32_t& S);

} // namespace brint
