#pragma once
// Tools for testing the engine: EPD suites, the evaluation symmetry test, the
// tablebase report and perft.

#include <string>

#include "board/position.h"
#include "search/statistics.h"

namespace torvek {

class SearchState;

// Console "epdtest": prompts for a suite and the seconds per position.
void RunEpdSuite();
// Console "evaltest": prompts for a file of position / mirror pairs.
void RunEvalSymmetryTest();
// XBoard "tbrep": the tablebase score after each legal move.
void ReportTablebaseScores(Position& position);
// XBoard "perft N": nodes per depth; a depth outside 1..15 prints nothing.
void Perft(SearchState& search, Position& position, int depth);

// The suite line's "bm" (or "am") operation holds (or lacks) the move's SAN.
bool EpdMoveSolves(Position& position, const std::string& line, Move move);
void AddStatistics(SearchStatistics& totals, const SearchStatistics& statistics);
// The result files' base: the name cut at the last full stop of its file part.
std::string EpdResultBase(const std::string& suite);

} // namespace torvek
