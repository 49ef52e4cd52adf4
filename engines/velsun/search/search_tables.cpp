#include "search/search_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "eval/eval_tables.h"
#include "frontend/options.h"
#include "frontend/uci.h"
#include "frontend/utilities.h"
#include "moves/history.h"
#include "platform/console.h"
#include "search/iterate.h"
#include "syzygy/probe.h"
#include "syzygy/tablebase.h"

namespace velsun {

int historyThreshold[400];
int bonusDepthFactor[200];
int historyDepthFactor[200];
int rfpMargin[2][14];
int futilityMargin[16][2];
std::uint8_t lmrNonPv[2][64][64];
std::uint8_t lmrPv[2][64][64];
ThreadSearchData searchData[MaxThreads];
SearchClock searchClock;

void initSearchTables()
{
    historyThreshold[0] = 0;
    double power = 1.0;
    for (int n = 1; n < 400; ++n) {
        historyThreshold[n] = static_cast<int>(18000 * power);
        power *= 0.92;
    }
    for (int i = 0; i < 200; ++i) {
        bonusDepthFactor[i] = i <= 21 ? i * i / 4 : 110;
        historyDepthFactor[i] = std::min(i, 25) * std::min(i, 25) / 4;
    }
    for (int d = 0; d < 14; ++d) {
        rfpMargin[1][d] = 56 + 26 * d;
        rfpMargin[0][d] = -14 + 26 * d;
    }
    for (int d = 0; d < 16; ++d) {
        futilityMargin[d][0] = marginTable[d] + 5;
        futilityMargin[d][1] = marginTable[d] - 20;
    }
}

void initReductionTables()
{
    const int t = requestedThreads;
    const int bias = t == 1 ? 0 : t <= 3 ? 15 : t <= 5 ? 30 : t <= 9 ? 40 : 50;
    const int rd = options.reduction;
    const double den[2][2] = {{200.0 - rd - bias, 225.0 - rd - bias}, {325.0 - rd - bias, 350.0 - rd - bias}};
    const double b[2] = {0.2, 0};
    for (int table = 0; table < 2; ++table)
        for (int improving = 0; improving < 2; ++improving)
            for (int depth = 0; depth < 64; ++depth)
                for (int moves = 0; moves < 64; ++moves) {
                    std::uint8_t value = 0;
                    if (depth && moves) {
                        double x = std::log(depth) * std::log(moves) * 100 / den[table][improving] + b[improving];
                        double y = 2 * x;
                        value = y < 1.6 ? 0 : static_cast<std::uint8_t>(std::clamp(std::round(y), 0.0, 255.0));
                    }
                    (table == 0 ? lmrNonPv : lmrPv)[improving][depth][moves] = value;
                }
}

void fillHistoriesForFirstSearch()
{
    fillContinuationTables(HistoryCentre);
    std::fill(std::begin(threadBlocks[0].historyTable), std::end(threadBlocks[0].historyTable), HistoryCentre);
}

void clearKillersAndCounterMoves(int threads)
{
    for (int t = 0; t < threads; ++t) {
        ThreadSearchData& data = searchData[t];
        std::memset(data.killers, 0, sizeof data.killers);
        std::memset(data.counterMoves, 0, sizeof data.counterMoves);
    }
}

std::uint16_t& counterMoveSlot(const Position& pos)
{
    const int mover = 1 - pos.sideToMove();
    static thread_local std::uint16_t none;
    if (!pos.lastMove) {
        none = 0;
        return none;
    }
    return searchData[pos.threadIndex].counterMoves[mover * 7 + pos.movedType][pos.lastMove & 0xfff];
}

int rawHistory(const Position& pos, int type, int to)
{
    const int column = type * 64 + to;
    return loadShared(continuationHistory[pos.contIndex][column]) + pos.historyTable[pos.sideToMove() * 512 + column] +
           loadShared(followupHistory[pos.prevContIndex][column]);
}

void updateQuietHistory(const Position& pos, int depth, const QuietMove* quiets, int count, int best, bool withMalus)
{
    const int d = std::clamp(depth, 0, 199);  // depths of 200 half plies and more read the last entry
    const int A = bonusDepthFactor[d], B = historyDepthFactor[d];
    auto update = [&](const QuietMove& q, int sign) {
        const int column = q.type * 64 + q.to;
        std::int32_t& h = pos.historyTable[pos.sideToMove() * 512 + column];
        const int hv = h - HistoryCentre;
        h = HistoryCentre + hv - hv * B / 1280 + sign * 50 * B;
        for (std::uint16_t* entry : {&continuationHistory[pos.contIndex][column], &followupHistory[pos.prevContIndex][column]}) {
            const int u = loadShared(*entry) - HistoryCentre;
            storeShared(*entry, static_cast<std::uint16_t>(HistoryCentre + u - u * A / 640 + sign * 100 * A));
        }
    };
    update(quiets[best], 1);
    if (withMalus)
        for (int i = 0; i < count; ++i)
            if (i != best)
                update(quiets[i], -1);
}

int ttAdjustEval(const TTEntry& entry, int eval, int ply)
{
    const int s = scoreFromTT(entry.value, ply);
    // A mate score is no evaluation: margins taken from it would make up
    // mate distances no search found.
    if (s > MateBound || s < -MateBound)
        return eval;
    const int bound = entry.bound() & 3;  // bound 7 is exact and final
    if (bound == BoundExact || (bound == BoundLower && s > eval))
        return s;
    if (bound == BoundUpper)
        return std::min(eval, s);
    return eval;
}

bool repeatsKey(const Position& pos, int times)
{
    int seen = 0;
    const Position* p = pos.previous ? pos.previous->previous : nullptr;
    for (int back = 4; back <= pos.rule50 && p && p->previous && p->previous->previous; back += 2) {
        p = p->previous->previous;
        if (p->key == pos.key && ++seen == times)
            return true;
    }
    return false;
}

bool isRepetitionTwice(const Position& pos)
{
    if (pos.rule50 > 99)
        return true;
    if (pos.rule50 < 4)
        return false;
    return repeatsKey(pos, 2);
}

int tbScoreFromWdl(int wdl, int ply, bool fiftyMoveRule)
{
    if (fiftyMoveRule && wdl >= -1 && wdl <= 1)
        return 2 * wdl;
    if (!fiftyMoveRule && wdl == 0)
        return 0;
    const bool win = fiftyMoveRule ? wdl >= -1 : wdl >= 0;
    return win ? 31800 - ply : ply - 31800;
}

bool tbProbeScore(const Position& pos, int ply, int& score)
{
    int success = 0;
    const int wdl = probeWdl(pos, success);
    if (!success)
        return false;
    score = tbScoreFromWdl(wdl, ply, options.syzygy50MoveRule != 0);
    return true;
}

std::uint64_t totalNodes()
{
    std::uint64_t n = 0;
    for (int k = 0; k < activeThreads; ++k)
        n += threadBlocks[k].nodes.load(std::memory_order_relaxed);
    return n;
}

bool nodePoll(int thread)
{
    if (thread != 0)
        return false;
    if ((++searchData[0].pollCounter & 4095) != 0)
        return false;
    return pollInputAndTime(0);
}

bool pollInputAndTime(int t)
{
    if (inputPending()) {
        dispatchCommand();
        stopAllIfQuit();
    }
    const bool ponder = pondering.load();
    if (stopFlags[t] && !ponder)
        return true;
    if (searchClock.timeUp && !ponder) {
        stopFlags[t] = 1;
        return true;
    }
    if (nodeLimit != NoNodeLimit && totalNodes() >= nodeLimit && !ponder) {
        stopFlags[t] = 1;
        return true;
    }
    const double now = engineClock();
    if (now >= searchClock.hardStop && !ponder) {
        stopFlags[t] = 1;
        return true;
    }
    if (now >= searchClock.firstMoveLimit && searchClock.rootMoveNumber == 1 &&
        (!searchClock.rootMoveCompleted || searchClock.rootBest > 0) && !ponder) {
        stopFlags[t] = 1;
        return true;
    }
    // Bench mode prints its table only (a long position would split a row).
    if (now > searchClock.nextProgress && !benchMode) {
        searchClock.nextProgress = now + 3.0;
        std::printf("info nodes %llu\n", static_cast<unsigned long long>(totalNodes()));
        platform::flushOutput();
    }
    return false;
}

} // namespace velsun
