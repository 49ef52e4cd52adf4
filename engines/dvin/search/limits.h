#pragma once
// Search limits and flags shared by the front end and the search.

#include <cstdint>

#include "uci/clock.h"

namespace dvin {

enum SearchModeKind : int { MODE_CLOCK = 0, MODE_DEPTH = 1, MODE_NODES = 2, MODE_INFINITE = 3, MODE_MOVETIME = 4, MODE_MATE = 5 };

extern int searchMode, pondering;
extern int wtime, btime, winc, binc, movestogo;
extern int depthLimit, nodeLimit, mateLimit, movetimeLimit;
extern int stopSearch, pollCounter, maxSearchPly;

struct SearchStats {
    std::uint64_t treeNodes = 0;
    std::uint64_t qNodes = 0;
    std::uint64_t tbHits = 0;
    int selDepth = 1;
    Timer timer{};
    int nextInfoMs = 2000;
};

// Reads the limits of a "go" line into the globals (mode, times, depth...).
void go_parseLimits(const char* args, int whiteToMove);
// Milliseconds a clock search may use, from the limits and the side to move.
int clock_budgetMs(int whiteToMove);

void search_stop();

// Decimal number at text (leading blanks and a sign allowed), read in 64 bits
// with saturation; 0 when there is none.
std::int64_t read_decimal(const char* text);

} // namespace dvin
