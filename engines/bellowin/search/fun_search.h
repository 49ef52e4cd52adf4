// The strength-limited search: plain alpha-beta at a node rate, then a chosen move
// that is sometimes not the best; every decision goes to a log.
#pragma once
#include <cstdint>
#include <utility>

#include "io/log_sink.h"
#include "platform/rand15.h"
#include "search/search.h"

namespace bellowin {

struct EngineSettings;

struct FunSettings {
    int hideScoreThreshold = 500;
    int hidePvThreshold = 20000;
    int pickPercentMin = 0;
    int pickPercentMax = 10;
    int blunderDistance = 0;
};

// One root move's result (the move first in its line).
using RootRecord = PvLine;

// (maximum loss, percentage) for a root evaluation.
std::pair<int, int> pickRanges(int evaluation);
// Whether record i (i >= 1, records sorted best first) loses material along its line;
// `value` = best - its score, `distance` = moves played when the loss shows.
bool isBlunder(const RootRecord* records, int i, const Board& root, int* value, int* distance);
// Sorts the records best first and picks the one to play (its index), logging each step.
int chooseMove(RootRecord* records, int count, const Board& root, const FunSettings& settings,
               platform::Rand15& random, LogSink& log);

int weakSearch(SearchContext& context, int alpha, int beta, int ply, int depth);
int weakQuiesce(SearchContext& context, int alpha, int beta, int ply, int qdepth);

// The whole run for one "go". `seed` 0 seeds from the clock (seconds).
int funSearch(SearchPosition& position, const EngineSettings& settings, LogSink& log, std::uint32_t seed = 0);

}  // namespace bellowin
