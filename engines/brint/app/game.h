#pragma once
// Game state, move output and the end-of-search actions.

#include <cstdint>

#include "search/search_types.h"

namespace brint {

enum GameState : std::int32_t {
    WHITE_WINS = 0, BLACK_WINS = 1, DRAW = 2, IN_PROGRESS = 3, DRAW_REPETITION = 4, DRAW_FIFTY = 5,
    DRAW_MATERIAL = 6, STALEMATE = 7, WHITE_MATES = 8, BLACK_MATES = 9, WHITE_RESIGNS = 10, BLACK_RESIGNS = 11,
    WHITE_WINS_ON_TIME = 12, BLACK_WINS_ON_TIME = 13,
};

std::int32_t game_result();
std::int32_t game_make_move(Move move);
void game_undo_move();
void game_new();
// Sends an error line and returns true when the game record has no room for the engine's move.
bool refuse_full_record();
void print_result();
std::int32_t simplify_result(std::int32_t code);
void print_move(Move move);
void print_bestmove(const IterationRecord& record);
bool should_kibitz();

// What the engine tells the interface when a search has been stopped with a stop code.
void end_of_search(const IterationRecord& result, std::int32_t stop_code);

} // namespace brint
