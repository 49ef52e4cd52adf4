#pragma once
// The command line shared by the loops and the search, and the input read
// while a search runs.

#include <optional>
#include <string>
#include <vector>

namespace keltu {

struct SearchState;

extern std::string inputLine;
extern std::string commandWord;

// XBoard state the search's input handling shares with the loop: force mode,
// the "ping" numbers held until the move is out, and the loop's handler for
// the idle commands an analysis carries out ("force", "result").
extern int forceMode;
extern std::vector<int> heldPings;
extern void (*carryOutIdleCommand)();
// UCI: "quit" arrived while a search ran or waited.
extern int quitRequested;

// UCI: the next line for the command loop, a line held back during the last
// search first; nothing at the end of input.
std::optional<std::string> nextUciLine();
// UCI: a "go" is about to start a search; the held lines behind it are its
// search's input.
void beginUciSearch();

// Takes `line` as the current line: `inputLine` and its first word.
void takeLine(std::string line);

// Letters a-h at 0 and 2, digits 1-9 at 1 and 3.
bool isMoveWord(const std::string& word);

// A whole line, or the end of input, can be read without blocking.
bool inputPending();
// Blocking read of the next line into `inputLine`/`commandWord`; the end of
// input reads as "quit".
void readInputLine();

// Reads a line if one is pending during an analysis (or a UCI infinite
// search); 1 when it ends the analysis.
int analysisInput(SearchState& s);
// Blocks until a line ends the analysis.
void waitForAnalysisEnd(SearchState& s);
// Reads a line if one is pending during a normal search; 1 when the search
// must stop.
int searchInput(SearchState& s);
// Blocks until "ponderhit" or "stop" (or "quit").
void waitForPonderEnd(SearchState& s);

} // namespace keltu
