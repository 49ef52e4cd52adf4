#pragma once
// The positional bonus of one side, its evaluation and pawn caches, and the
// endgame recogniser.

#include "engine/search_state.h"

namespace keltu {

// The fourteen partial sums, in the order the evaluation dump prints them.
struct EvalTerms {
    int pp = 0, patc = 0, ppas = 0, ptorm = 0, pc = 0, pa = 0, pt = 0, pd = 0, pr = 0;
    int ataque = 0, choques = 0, clavadas = 0, rinconesFeos = 0, otros = 0;
};

// The bonus of `side` against the other side. The caller has chosen the cache
// slots (`selectEvalSlots`). `terms`, when given, receives the partial sums of
// a computed value (a cached value leaves it untouched).
int evaluateSide(SearchState& s, const Board& b, int side, EvalTerms* terms = nullptr);

// Points the search state's cache slots at those of `b`.
void selectEvalSlots(SearchState& s, const Board& b);

// Slots chosen from `b`, then the bonus of `side`.
inline int evaluate(SearchState& s, const Board& b, int side) {
    selectEvalSlots(s, b);
    return evaluateSide(s, b, side);
}

// Endgame verdicts for the side to move S against O: 0 draw, 2 S cannot lose,
// 3 S cannot win, -1 none (1, also a draw for the search, is never produced).
int classifyEnding(const SearchState& s, const Board& b, int S, int O);
int pawnEnding(const SearchState& s, const Board& b, int S, int O);
int minorEnding(const SearchState& s, const Board& b, int S, int O);
int rookEnding(const SearchState& s, const Board& b, int S, int O);
int queenVsPawn(const SearchState& s, const Board& b, int S, int O);
int minorVsPawn(const SearchState& s, const Board& b, int S, int O);

} // namespace keltu
