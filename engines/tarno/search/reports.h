#pragma once
// What the search tells the front end while it thinks, and the texts of
// lines, chains and games.

#include <cstdint>

#include "board/board.h"
#include "tarno_support/string.h"

namespace tarno {

class Search;
struct RootMoveList;

// Think time of the last current-move report.
extern std::int64_t lastInfoTime;

void ReportIteration(Search& search, BoardMove move, int depth, int score, std::int64_t elapsed,
                     std::int64_t nodes, int alpha, int beta);
void ReportCurrentMove(Search& search, BoardMove move, int index);
void ReportRefutation(Search& search, BoardMove move, bool force);

tarno_support::String GetRootPvText(int index, const RootMoveList& list);
// The moves of a PV chain from the cell on, each followed by a blank.
tarno_support::String PvChainText(const Search& search, int cell);
// "1. e2e4 e7e5 2. g1f3 ": the moves made on the board since its set position.
tarno_support::String GameText(const Board& board);
// The principal variation of the best root move (the first record), at most
// `most` moves; numbered in XBoard mode.
tarno_support::String BestLineText(const Search& search, int most);
// The variation from the PV cell (or, without one, from the hash table) as
// text, made on the board and taken back; numbered in XBoard mode.
tarno_support::String BuildPvText(Search& search, int index, int ply, int remaining);

} // namespace tarno
