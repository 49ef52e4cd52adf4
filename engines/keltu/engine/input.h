#pragma once
// The command line shared by the loops and the search, and the reading of
// lines while an analysis runs.

#include <string>

namespace keltu {

extern std::string inputLine;
extern std::string commandWord;

// Takes `line` as the current line: `inputLine` and its first word.
void takeLine(std::string line);

// Letters a-h at 0 and 2, digits 1-9 at 1 and 3.
bool isMoveWord(const std::string& word);

// Blocks for input while an analysis runs. Returns when a line ends it
// ("exit", "setboard", "new", "undo", "quit" or a move); other lines are
// dropped. End of input ends it as "quit".
void waitForAnalysisEnd();

} // namespace keltu
