#pragma once
// What the search routines share: constant tables, the move-ordering
// memories and their update, small score helpers and the main thread's poll.

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "frontend/threads.h"
#include "tt/transposition_table.h"

namespace velsun {

extern int historyThreshold[400];
extern int bonusDepthFactor[200];
extern int historyDepthFactor[200];
extern int rfpMargin[2][14];
extern int futilityMargin[16][2];
extern std::uint8_t lmrNonPv[2][64][64];  // [improving][depth][moves]
extern std::uint8_t lmrPv[2][64][64];

// The constant tables (first search, and after every changed option).
void initSearchTables();
// The reduction tables, from "Threads" and "Reduction" (first step of initEvaluation).
void initReductionTables();

constexpr int MaxPly = 160;
constexpr int HistoryCentre = 16000;

struct Killers {
    std::uint32_t killer1, killer2, evasionKiller;
};

// Per-thread move-ordering memories and poll counter.
struct ThreadSearchData {
    Killers killers[MaxPly + 2];
    std::uint16_t counterMoves[14][4096];
    std::uint32_t pollCounter;
};
extern ThreadSearchData searchData[MaxThreads];

// Fills the continuation tables and thread 0's history with 16000 (the
// process's first search), or clears killers and counter moves (every search).
void fillHistoriesForFirstSearch();
void clearKillersAndCounterMoves(int threads = MaxThreads);

// counterMoves slot of a position (0 when the last move was none or a null move).
std::uint16_t& counterMoveSlot(const Position& pos);

struct QuietMove {
    std::uint8_t type;
    std::uint8_t to;
};
// The bonus for quiets[best] and, when `withMalus`, the malus for every other
// listed move (all of `quiets[0..count)` except `best`).
void updateQuietHistory(const Position& pos, int depth, const QuietMove* quiets, int count, int best, bool withMalus);
// hist(m): the three raw stored values for a quiet move.
int rawHistory(const Position& pos, int type, int to);

int ttAdjustEval(const TTEntry& entry, int eval, int ply);
bool isRepetitionTwice(const Position& pos);
// The key occurs `times` times among the positions 4, 6, ... plies back within rule50.
bool repeatsKey(const Position& pos, int times);

// The score of a WDL result: with the 50-move rule -1, 0, 1 give 2*wdl; off, 0 gives 0; else a win 31800 - ply,
// a loss ply - 31800.
int tbScoreFromWdl(int wdl, int ply, bool fiftyMoveRule);
// tbScoreFromWdl of the position's WDL probe; false when the probe fails.
bool tbProbeScore(const Position& pos, int ply, int& score);

// Limits and root progress the poll reads (set by the root search).
struct SearchClock {
    std::atomic<bool> timeUp{false};
    double hardStop = 1e18;
    double softLimit = 1e18;
    double mateStop = 1e18;
    double failHighLimit = 1e18;
    double firstMoveLimit = 1e18;
    double nextProgress = 1e18;
    double startTime = 0;
    int rootMoveNumber = 0;
    bool rootMoveCompleted = false;
    std::atomic<int> rootBest{0};
};
extern SearchClock searchClock;

bool nodePoll(int thread);
bool pollInputAndTime(int thread);
std::uint64_t totalNodes();

} // namespace velsun
