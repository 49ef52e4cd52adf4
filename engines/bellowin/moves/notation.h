// Coordinate and algebraic move texts.
#pragma once
#include "board/board.h"

namespace bellowin {

// Writes into the next of eight rotating 8-character buffers when `buffer` is null.
char* moveToText(Move move, char* buffer = nullptr);
Move parseCoordinateMove(const Board& board, const char* text);
char* moveToSan(Board& board, Move move, char* buffer);
Move parseSanMove(Board& board, const char* text);

}  // namespace bellowin
