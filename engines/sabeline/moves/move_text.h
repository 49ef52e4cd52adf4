#pragma once
// Coordinate and algebraic move text, and the analysis and result lines.

#include <string>

#include "board/types.h"
#include "search/control.h"
#include "search/tt.h"

namespace sabeline {

// text_to_move's answer for a text that names no squares on the board.
constexpr Move NOT_A_MOVE = 0xFFFFFFFFu;

// "e2e4", "e7e8q"; "0000" for move 0. `buffer` holds at least 6 characters.
void move_to_text(Move move, char* buffer);
std::string move_text(Move move);
// No legality check. "0000" is 0; a text shorter than four characters or
// with squares outside a-h / 1-8 is NOT_A_MOVE.
Move text_to_move(const char* text);
// Algebraic notation of a coordinate move in the current position; empty
// when the text is no move. `buffer` holds at least 16 characters.
void move_to_san(const char* text, char* buffer);

// A bound (a fail high against the window) carries its word after the score.
void print_info_score(const PvRow& pv, int depth, int score, Bound bound);
void print_multipv();
void print_bestmove();

} // namespace sabeline
