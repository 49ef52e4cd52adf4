#pragma once
// King safety while the opponent can attack, king placement otherwise, rooks
// shut in by their king and the bonus for material ahead in a bare ending.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Adds the king terms (White minus Black) to S; may raise or cap `static_danger`.
void evaluate_king_safety(const Board& board, SearchFrame& ply, std::int32_t& S);

// Combines a static king danger with an attack count into one danger index.
std::int32_t combine_king_danger(std::int32_t static_danger, std::int32_t attack_count);

} // namespace brint
