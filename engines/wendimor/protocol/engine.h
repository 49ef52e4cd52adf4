// Engine-wide mode flags, start-up, the line loop and the UCI handler.
#pragma once

#include <cstdint>
#include <string>

#include "board/tables.h"

namespace wendimor {

inline constexpr const char* kEngineName = "Wendimor";
inline constexpr const char* kEngineVersion = "1.00";
inline constexpr const char* kAuthorName = "Ilse Varndal";
inline constexpr const char* kAuthorCountry = "Norvaland";

extern int engine_mode;  // 0 console, 1 UCI, 2 XBoard
extern int ics_mode, book_enabled, egbb_enabled, egbb_cache_mb;
extern std::string egbb_dir;
extern int hash_mb, pawn_hash_mb;
extern int time_mode, fixed_depth, mate_depth;
extern std::int64_t allotted_ms, node_limit;
extern int level_moves, level_base, level_increment_ms;

// Leading decimal digits of text; no digits give 0, values past 32 bits 2147483647.
int ReadNumber(const std::string& text);
// Takes the first blank-separated word off the front of text.
std::string TakeWord(std::string& text);

// An allotment kept to at most half of the time left on the clock (at least 1 ms).
std::int64_t CapToClock(std::int64_t allotment_ms, std::int64_t clock_ms);

void InitDefaults();
void NewGame();
void StartProtocol();
// Runs start-up and the line loop; returns the exit code at end of input or "quit".
int RunEngine(int argc, char** argv);

// Each handler returns false when the line asks the program to end.
bool HandleUciCommand(const std::string& line);
bool HandleXboardCommand(const std::string& line);
// Set while the last UCI position or XBoard board was refused: UCI "go" then
// answers "bestmove 0000"; XBoard plays nothing until "new" or a valid board.
extern int position_refused;
void ParsePosition(std::string text);
// Plays the move words in order. An illegal one is reported and skipped, or with
// stop_at_illegal ends the list unreported and is returned (empty otherwise).
std::string PlayMoveList(std::string text, bool stop_at_illegal = false);
// The line that reports a move word that cannot be played.
void ReportIllegalMove(const std::string& word);
void ParseGo(std::string text);
// Returns 1 when the word is known; -1 when it asks the program to end.
int HandleConsoleCommand(const std::string& word, const std::string& rest);

}  // namespace wendimor
