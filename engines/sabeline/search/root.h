#pragma once
// Iterative deepening, the root search and the in-search check of clock and input.

#include <cstdint>

#include "board/types.h"

namespace sabeline {

struct RootMove {
    Move move;
    std::int32_t score;
};
constexpr int MAX_ROOT_MOVES = 256;
extern RootMove root_moves[MAX_ROOT_MOVES];
extern int root_move_count;

constexpr int ASPIRATION_TRIES = 3;
extern int ASPIRATION_WIDTHS[5];

void reset_search_control();
void start_search_clock();
// The whole search of one "go"; prints the bestmove line.
void iterative_deepening();
int search_root(int depth, int alpha, int beta);
void build_root_moves();
// True when it has just set `stop` because the time is used up. Carries out
// input that waits (at most every 50 ms) and prints a progress line every 2 s.
bool check_time_and_input();
void swap_multipv_slots(int i, int j);

// The command handler that check_time_and_input runs on waiting input.
void uci_command();

} // namespace sabeline
