#pragma once
// Move generators into the search state's per-ply lists. Each fills its list
// from index 0 and returns the number of moves; lists stop at their size.

#include "engine/search_state.h"

namespace keltu {

// Captures and promotions (queen and knight only), pseudo-legal.
int generateCaptures(SearchState& s, Board& b, int colour, int ply);
// Castling and non-capturing moves, pseudo-legal.
int generateQuiets(SearchState& s, Board& b, int colour, int ply);
// Quiet direct checks and pawn threats, pseudo-legal.
int generateQuietChecks(SearchState& s, Board& b, int colour, int ply);
// Legal moves without castling (quiet list).
int generateLegalMoves(SearchState& s, Board& b, int colour, int ply);
// Legal moves with castling; sets the board's `inCheck`.
int generateAllLegalMoves(SearchState& s, Board& b, int colour, int ply);
// Legal captures and promotions (quiet list).
int generateLegalCaptures(SearchState& s, Board& b, int colour, int ply);
// Legal non-capturing moves without castling (quiet list).
int generateLegalQuiets(SearchState& s, Board& b, int colour, int ply);

} // namespace keltu
