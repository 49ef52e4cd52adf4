#pragma once
// The piece stage's working fields and the knight and bishop terms.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Sets up each side's static danger, attack count and queen-attack switch,
// adds knight and bishop attacks to `attacks_below_rook` and adds the weighted
// minor-piece score (White minus Black) to S.
void evaluate_minors(const Board& board, SearchFrame& ply, std::int32_t& S);

// 125 when a bishop of `colour` is shut in an enemy corner by a pawn (once per side), else 0.
int trapped_bishop(const Board& board, int colour);

// The bishop-pair term, White minus Black: only when exactly one side has two bishops.
int bishop_pair(const Board& board);

} // namespace brint
