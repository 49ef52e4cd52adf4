// The search driver: book, iterative deepening, result, game end; input and
// the clock while searching.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace wendimor {

// analyze_state values besides 0 (none) and 1 (analysing): the command that ended an analysis search.
enum AnalyzeState {
  kAnalyzeOff = 0,
  kAnalyzing = 1,
  kAnalyzeExit = 2,
  kAnalyzeUserMove = 3,
  kAnalyzeUndo = 4,
  kAnalyzeNew = 5,
  kAnalyzeSetBoard = 6,
  kAnalyzeRemove = 7,
  kAnalyzeQuit = 8,
};

// Lines read during a search that are carried out after it, in order: UCI
// commands, and the XBoard clock and output lines.
extern std::deque<std::string> deferred_lines;
// 0 while a benchmark runs: the search then never looks at the input.
extern int poll_input;
// The rest of the analysis command that ended the search (the move or the FEN).
extern std::string analysis_line;

void Think();
// The side to move has no legal move and is not in check.
bool IsStalemate();
// Answers a UCI "go" when there is no position to search: "bestmove 0000", held
// like a search until "stop" (or a ponder hit) when the search would be open-ended.
void AnswerWithoutPosition();
// Stands in for an open-ended search (ponder, infinite, analysis) when there is
// no position: reads the input as the search would until it is stopped.
void WaitWithoutPosition();
void CheckInputAndTime();
// Puts the lines kept during a search back before the unread input, in order,
// so that the search of a "go" among them reads the lines written behind it.
void ReturnDeferredLines();
int InputAvailable();
std::uint32_t ReadClockMs();

}  // namespace wendimor
