#pragma once
// Progress reports of the search: UCI info lines, XBoard thinking lines,
// stat01 lines and the statistics block of the log.

#include "search/statistics.h"

namespace torvek {

class SearchState;

// kind 0 principal variation, 1 current move, 2 node status, 3 current move
// with depth; bound 0 exact, 1 lower, 2 upper.
void PrintUciInfo(SearchState& search, int score, int kind, int bound);
void PrintThinking(SearchState& search, int score, int final, int bound, bool suppressLine, bool stat01,
                   float branchingFactor);
void PrintAnalysisStatus(SearchState& search);
void LogSearchStatistics(const SearchStatistics& statistics);

// The mood text of a score in the thinking line.
const char* MoodText(int score);

} // namespace torvek
