// Thinking lines of the current protocol.
#pragma once

#include "board/move.h"

namespace wendimor {

enum ThinkingKind { kIterationLine = 1, kFinalLine = 2 };

// Moves of a mate score: positive when the side to move mates.
int MateMoves(int score);
void PrintThinking(int depth, int score, int kind);
// The line for a new best move at the root of a deep iteration.
void PrintRootLine(int depth, int score, const Move& move);
// Walks the variation from row-0 entry [0][0] through the hash table, refilling
// row 0; prints the moves when print is set. Returns the number of moves walked.
int WalkPrincipalVariation(int score, bool print);

// The row-0 move whose walk last refilled entry [0][1]: the reply there belongs
// to that move's line only. Cleared with the row when a search starts.
extern Move ponder_line_head;
// The ponder move to send with `best`: entry [0][1] when it came from best's own
// line and is legal after it; false otherwise.
bool PonderMoveFor(const Move& best, Move& ponder);

}  // namespace wendimor
