#pragma once
// The "info" lines of the search and their log mirror.

#include <cstdint>
#include <string>

#include "search/quiescence.h"

namespace velsun {

// The score field ("cp 12", "mate -3", with " lowerbound"/" upperbound" for
// bounds 1 and 2); `printed` receives the score the text shows.
std::string scoreText(int score, int bound, int& printed);
std::string scoreText(int score, int bound);
std::string pvText(const Move* line);

// Seconds since the search start, at least 0.001.
double searchElapsed();

void printIterationHeader(int depth);
void printIterationLine(int depth, int score, const Move* pv, int bound);
void printMultiPvLine(int k, int depth, int score, const Move* pv);
void printFinalInfo(int depth);

} // namespace velsun
