#pragma once
// Passed pawns, candidates, pawn races and pure pawn endings: terms that need
// the pieces and kings as well as the pawns, added to the pawn accumulator.

#include <cstdint>

#include "eval/pawn_record.h"
#include "search/search_types.h"

namespace brint {

// Adds White-minus-Black amounts to `P`; fills `ply.passer_squares`.
// Reads `ply.pawn_attacks`, which must be set first.
void evaluate_passers(const Board& board, const PawnRecord& record, SearchFrame& ply, std::int32_t& P);

// The pawn race when a side without pieces faces passers: +540 when White
// queens first or wins the queening race, -540 for Black, else 0.
int race_score(const Board& board, const PawnRecord& record);

// The pure pawn ending terms (both sides without pieces); reads `ply.pawn_attacks`.
int pawn_ending_score(const Board& board, const PawnRecord& record, const SearchFrame& ply);

} // namespace brint
