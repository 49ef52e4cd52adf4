#pragma once
// Start-up, the command loop and the UCI command handler.

#include <cstdint>
#include <string>

namespace sabeline {

constexpr const char* ENGINE_VERSION = "1.4.3";
constexpr const char* ENGINE_BUILD = "x32";
constexpr const char* ENGINE_AUTHOR = "The Sabeline Authors";
constexpr const char* ENGINE_COUNTRY = "Canada";
constexpr const char* ENGINE_WEB_PAGE = "https://sabeline.example.org/";

// True while a "go" runs (commands that would change what it uses wait).
extern bool searching;

void init_engine();
void print_banner();
[[noreturn]] void uci_loop();
// Reads one line (or takes the one a search put aside) and carries it out.
void uci_command();
// Carries out one command line.
void execute_command(char* line);
void print_options();

// The "go" clock words, milliseconds; -1 when not given.
struct GoClock {
    std::int64_t wtime = 0, btime = 0, winc = 0, binc = 0;
    std::int64_t movestogo = -1, movetime = 0;
};
// Milliseconds allotted to the side to move.
std::int32_t allot_time(const GoClock& clock, int side);

// Keeps the stack room for a search: restarts the stack at the last
// capture or pawn move once the game fills too many records.
void keep_stack_room();

} // namespace sabeline
