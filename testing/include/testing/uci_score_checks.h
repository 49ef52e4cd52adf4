#pragma once
// Checks of the scores of UCI info lines against the board they were
// searched on.

#include "testing/chess_rules.h"

#include <string>
#include <vector>

namespace enginetest {

// What an info line with a "score" lacks of "time" and "nodes" (some
// interfaces show no line without both); empty when it has both or no score.
std::string uciScoreLineMissing(const std::string& line);

// What is false in the "score mate N" of an info line read for a search of
// `position`, or empty. A mate line without a bound must give the true
// distance of its first pv move (checked where |N| <= `maxMoves`); on the
// best line (no "multipv", or "multipv 1") a mate against the side to move
// must also be the longest its best defence allows. "mate 1 lowerbound" and
// "mate -1 upperbound" are exact and must say so (no bound word).
std::string uciMateLineFault(const chess::Position& position, const std::string& line, int maxMoves);

// Both checks over the lines of one search of `position`: each fault as the
// line, a colon and what is wrong.
std::vector<std::string> uciScoreFaults(const chess::Position& position, const std::vector<std::string>& lines,
                                        int maxMoves);

} // namespace enginetest
