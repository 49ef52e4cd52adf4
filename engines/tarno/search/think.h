#pragma once
// The parts of a think that tests and the front end reach directly.

#include "board/board.h"

namespace tarno {

class Search;
struct AspirationWindow;

// The book move for the Board position; 0 when none.
BoardMove ProbeBook(Search& search);
// The window of the next iteration after a result s at depth d.
void AdjustWindow(AspirationWindow& window, int s, int d);
// Stores the variation from entry i on, move by move, as exact or bound entries.
void StorePvInHash(Search& search, const BoardMove* pv, int i, int score, int alpha, int beta, int depth);
// Position learning at the end of a think.
void FinishThink(Search& search, int score);

} // namespace tarno
