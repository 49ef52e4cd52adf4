#pragma once
// XBoard command actions used by the command dispatcher.

namespace brint {

void stop_search_and_ponder();
void start_engine_search();
// In analysis mode, analyses the game board again.
void restart_analysis();
void parse_level(const char* argument);
void set_clock(const char* argument, bool own);
void user_move(const char* argument);
void print_status();
void result_command(const char* argument);

} // namespace brint
