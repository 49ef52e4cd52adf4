#pragma once
// Positions and moves as text: FEN reading and writing, coordinate moves.

#include "board/board.h"
#include "board/gen_position.h"
#include "tarno_support/string.h"

namespace tarno {

bool ParseFen(const char* text, GenPosition& position);
bool ParseFenChess960(const char* text, GenPosition& position);
bool ValidatePosition(const GenPosition& position);

int ParseSquare(const char* twoCharacters);
// 0 (no move) when the text is no castling word and has no two squares on the board.
BoardMove ParseMove(const Board& board, const char* text);
BoardMove BuildMove(const Board& board, int from, int to, int promotion);
tarno_support::String MoveToText(BoardMove move);

// The coordinate text of a board square ("e4").
tarno_support::String SquareText(int square);

} // namespace tarno
