#pragma once
// Developer commands of the command loop ("bench", "profile", "symtestpos"),
// the board printer and routines no command reaches.

#include <cstdint>
#include <string>

namespace posket {

extern const char* const BTestPosition[10];
extern const int BTestPositionDepth[10];
extern const char* const BTestPosition_Sol[10];
extern const char* const PTestPosition[20];
extern const char* const PTitle[20];
extern const char* const TestPosition[6];
extern const char* const Solution[6];
extern const int StdTime[6];
extern const char* const SymTestPosition[304];

// Test setting: when above 0, bench, profile and testpos search no deeper.
extern int bench_depth_limit;

void bench();
void profile();
void symtestpos();
// The pair table symtestpos checks (tests hand it a spoiled copy).
void symtestpos(const char* const* positions, int count);
void print_board();
void testpos();
double perft(int depth);
void start_perft(int depth);
int get_mps(const char* text);

// One quiet search of the board to a fixed depth, as bench runs it
// (no input read, no progress lines).
void think_to_depth(int depth);

// Result rows of bench and profile.
std::string bench_row(int number, int depth, double nodes, std::int64_t ms);
std::string bench_totals(double ms, double nodes, int score);
std::string profile_row(int number, int depth, double nodes, std::int64_t ms, const char* move_text);
std::string profile_totals(std::int64_t ms, double nodes);

} // namespace posket
