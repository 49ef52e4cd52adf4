#pragma once
// Console commands for inspecting and exercising the engine by hand.

#include "board/types.h"

namespace sabeline {

void print_board();
// Plays a move after the pseudo-legality and king tests; false (nothing
// played) when it fails either. NOT_A_MOVE always fails.
bool play_checked_move(Move move);

// A move token of "position" or "move ": four characters and a promotion
// letter; NOT_A_MOVE when it names no squares or has a letter no promotion has.
Move token_to_move(const char* token);
// Fail-hard alpha-beta without table, draw test, pruning or extensions.
int plain_alphabeta(int depth, int alpha, int beta);

void gen_command(char* line);
void gencap_command(char* line);
void genquiet_command(char* line);
void eval_command(char* line);
void play_move_command(char* line);
void pretty_command(char* line);
void set_weights_command(char* line);
void alphabeta_command(char* line);
void pvs_command(char* line);
void forced_command(char* line);
void perft_command(char* line);

} // namespace sabeline
