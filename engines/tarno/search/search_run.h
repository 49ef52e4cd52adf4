#pragma once
// One search command from start to the move handed to the front end.

#include "board/board.h"

namespace tarno {

class Search;

int RunUci(Search& search);
int RunXBoard(Search& search);
// The expected reply to the best move: legal after it, or 0.
BoardMove FindPonderMove(Search& search);
bool IsPlausibleMove(BoardMove move, const Board& board);
// One of the legal moves of the board's current position.
bool IsLegalMove(Board& board, BoardMove move);
void SendBestMove(Search& search, BoardMove best, int score, bool resign);
bool ShouldResign(int score);
// Set (by the front end, around a stop) when the XBoard think being stopped
// must neither play nor send its move.
void AbandonRunningSearch(bool on);

} // namespace tarno
