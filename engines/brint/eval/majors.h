#pragma once
// The rook and queen terms; completes both sides' attack sets.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

// Adds the weighted rook and queen score (White minus Black) to S, the rooks'
// and queens' king pressure to `attack_count`, and fills `attacks_below_queen`,
// `queen_attacks`, `attacks_no_king` and `attacks_all`.
void evaluate_majors(const Board& board, SearchFrame& ply, std::int32_t& S);

// The score, for its own side, of one rook or queen of `colour` on `square`;
// extends the frame's attack sets and attack counts.
int rook_term(const Board& board, SearchFrame& ply, int colour, int square);
int queen_term(const Board& board, SearchFrame& ply, int colour, int square);

} // namespace brint
