#pragma once
// Counting the legal move paths of a given length from the board.

#include <cstdint>

namespace nessary {

extern uint64_t perftNodes;

void PerftWhite(int depth, int epSquare, int inCheck);
void PerftBlack(int depth, int epSquare, int inCheck);
// Runs the count for the side to move from zero and returns it.
uint64_t CountPerft(int depth);

} // namespace nessary
