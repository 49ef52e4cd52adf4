#pragma once
// Start-up and the UCI command loop.

#include <cstdint>
#include <string>

#include "board.h"

namespace platform {
class InputReader;
}

namespace posket {

// Search state that commands set (the search driver reads it).
struct search_info_t {
    bool pondering, fixed_time, infinite, abort, bench_mode, ponder_enabled, stop, check_input;
    std::int64_t time_left, last_iteration_time, ponder_limit;
    // The reply "bestmove" offers for pondering, and the move it answers: it
    // is sent only after that move.
    move ponder_move, ponder_after;
};
extern search_info_t si;
extern bool Searching;
extern std::string ENG_NAME_VER;
extern int out_of_book;
extern int root_hply;
extern std::int64_t start_time;
// The last "position" was refused (a FEN the reader refused or an illegal
// move in its list): every "go" answers "bestmove 0000" until a new one.
extern bool position_refused;

// Where command lines come from (standard input by default; tests swap it).
void set_input(platform::InputReader* reader);

void program_header();
void GenInit();
void Loop();
// Reads and handles one line; false at end of input. Lines that wait for a
// search come first once their turn has come.
bool LoopCall();
// Handles one command line.
void HandleLine(std::string line);
void SendInfo(const std::string& text);
void Print(const std::string& text);
int bioskey();
void eventCheck();
std::int64_t get_ms();
int parse_move(const char* text);
const char* move_str(move m);
void ResetSearch();

bool ReadSomeLines(platform::InputReader& in, std::string& line);
bool GetString(std::string& line);
bool StartString(const char* a, const char* b);
std::string move_str_pc(move m);
int GetPeriod(int a, int b);
void sleep(int ms);

} // namespace posket
