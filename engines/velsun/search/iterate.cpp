#include "search/iterate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "book/opening_book.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "frontend/options.h"
#include "frontend/threads.h"
#include "frontend/uci.h"
#include "frontend/utilities.h"
#include "moves/picker.h"
#include "platform/console.h"
#include "search/node_search.h"
#include "search/root_search.h"
#include "search/search_output.h"
#include "search/search_tables.h"
#include "syzygy/probe.h"
#include "syzygy/registry.h"
#include "tt/transposition_table.h"

namespace velsun {

bool benchMode = false;
bool infiniteSearch = false;
int tbRootScore = INT_MAX;
int lastIterationBound = 0;
int movesStarted = 0;
int rootMoveCount = 0;

namespace {

bool firstSearch = true;
ScorePair baselinePair[2];
int baselineDraw[2];

// The favoured colour gets +c and (15c, 5c), the other -c and (-15c, -5c).
void setContempt(int favoured, int c)
{
    drawValue[favoured] = c;
    drawValue[1 - favoured] = -c;
    contemptPair[favoured] = makePair(15 * c, 5 * c);
    contemptPair[1 - favoured] = makePair(-15 * c, -5 * c);
}

void restoreContempt()
{
    std::copy(baselinePair, baselinePair + 2, contemptPair);
    std::copy(baselineDraw, baselineDraw + 2, drawValue);
}

// Legal moves of the root, the table move first, kept when their text is in
// `searchMoves` (all when it is empty); returns the count.
int buildRootList(const Position& root, const std::string& searchMoves, RootMove* list)
{
    TTEntry entry;
    const Move ttMove = ttProbe(root.key, entry) ? entry.move : 0;
    MovePicker picker;
    initPicker(root, picker, 0, ttMove, 0, 0, 0, 20);
    int count = 0;
    for (Move m; (m = nextMove(picker)) && count < MaxRootMoves;) {
        Position child;
        if (!makeMove(root, child, m))
            continue;
        if (!searchMoves.empty() && searchMoves.find(moveToText(m)) == std::string::npos)
            continue;
        list[count++] = RootMove{m, 0, 0};
    }
    list[count] = RootMove{0, 0, 0};
    return count;
}

void wakeHelpers(int d)
{
    searchLatch.arm(activeThreads);
    searchLatch.countDown();
    std::lock_guard<std::mutex> lock(helperMutex);
    for (int t = 1; t < activeThreads; ++t) {
        threadBlocks[t].depthRequest = d;
        threadBlocks[t].wake = true;
        stopFlags[t] = 0;
    }
    helperCondition.notify_all();
}

void stopAndAwaitHelpers()
{
    for (int t = 1; t < activeThreads; ++t)
        stopFlags[t] = 1;
    if (searchLatch.count() > 0)
        searchLatch.wait();
    checkQuit();
    for (int t = 1; t < activeThreads; ++t)
        stopFlags[t] = 0;
}

} // namespace

int startSearch(const Position& rootIn, double target, int maxDepth, const std::string& searchMoves, double maxSeconds)
{
    Position& root = rootData[0].root;
    root = rootIn;

    setContempt(options.whiteContempt ? White : root.sideToMove(), options.contempt);
    std::copy(contemptPair, contemptPair + 2, baselinePair);
    std::copy(drawValue, drawValue + 2, baselineDraw);
    scaleA = options.dynamism * 128 / 100;
    scaleB = 148 * options.dynamism / 100;
    tt.analysisMode = options.analyseMode || (target >= NoTimeLimit && maxDepth > 98);

    searchRunning = true;
    if (requestedThreads != activeThreads) {
        resizeThreadPool();
        std::printf("info string Threads now set to %d\n", activeThreads);
        platform::flushOutput();
    }

    root.threadIndex = 0;
    const double start = engineClock();
    searchClock.startTime = start;
    searchClock.timeUp = false;
    searchClock.nextProgress = start + 3.0;
    searchClock.rootMoveNumber = 0;
    searchClock.rootMoveCompleted = false;
    for (int t = 0; t < activeThreads; ++t) {
        stopFlags[t] = 0;
        threadBlocks[t].nodes = 0;
    }
    root.historyTable = threadBlocks[0].historyTable;
    root.evalCacheTable = threadBlocks[0].evalCacheTable.get();
    root.pawnHashTable = threadBlocks[0].pawnHashTable.get();
    root.materialHashTable = threadBlocks[0].materialHashTable.get();
    clearKillersAndCounterMoves(activeThreads);

    if (firstSearch) {
        firstSearch = false;
        fillHistoriesForFirstSearch();
        initSearchTables();
    }
    root.psq = sumPieceSquare(root);
    root.phase = static_cast<std::int16_t>(sumPhase(root));
    root.evalAux = 0;

    if (logOpen()) {
        logLine("fen: %s\n", writeFen(root).c_str());
        logLine("lastmove: %s\n", moveToText(static_cast<Move>(root.lastMove)).c_str());
        logLine("eval: %d\n", evaluate(root, -33000, 33000));
        logLine(pondering ? "ponder ply: %d\n" : "search ply: %d\n", root.ply);
        logLine("target: %0.3f\n", target);
        logLine("depth: %d\n", maxDepth);
    }

    std::string bestMoveText = "0000", ponderMoveText;
    rootMoveCount = 0;
    tbHits = 0;
    tbRootScore = INT_MAX;
    movesStarted = 0;
    lastIterationBound = 0;

    const int limit = options.useSyzygy ? std::min(options.syzygyProbeLimit, tbLargest) : 0;
    tbProbeLimit = target > 0.1 ? limit : 0;

    RootData& main = rootData[0];
    rootMoveCount = 0;
    // The root tables choose among all moves: with "searchmoves" the search chooses.
    if (tbProbeLimit >= root.pieceCount && searchMoves.empty()) {
        int tableScore = 0;
        int kept = rootProbe(root, main.rootMoves, tableScore);
        if (!kept)
            kept = rootProbeWdl(root, main.rootMoves, tableScore);
        if (kept) {
            if (!options.syzygy50MoveRule)
                tableScore = tableScore > 0 ? 31799 : tableScore < 0 ? -31799 : 0;
            tbRootScore = tableScore;
            tbProbeLimit = 0;
            rootMoveCount = kept;
        }
    }
    if (!rootMoveCount)
        rootMoveCount = buildRootList(root, searchMoves, main.rootMoves);

    if (options.hashMegabytes > 0 && root.key != lastRootKey) {
        ttNewSearch();
        lastRootKey = root.key;
    }

    for (int t = 1; t < activeThreads; ++t) {
        RootData& helper = rootData[t];
        std::memcpy(helper.rootMoves, main.rootMoves, sizeof helper.rootMoves);
        helper.root = root;
        helper.root.threadIndex = static_cast<std::int16_t>(t);
        helper.root.historyTable = threadBlocks[t].historyTable;
        helper.root.evalCacheTable = threadBlocks[t].evalCacheTable.get();
        helper.root.pawnHashTable = threadBlocks[t].pawnHashTable.get();
        threadBlocks[t].nodes = 0;
    }

    searchClock.failHighLimit = start + 2 * target;
    searchClock.firstMoveLimit = start + 3 * target;
    searchClock.hardStop = std::min(start + maxSeconds, start + target * maxTimePercent / 100);
    const bool moveTime = moveTimeSeconds != 0;
    if (moveTime) {
        searchClock.hardStop = start + target;
        searchClock.softLimit = searchClock.mateStop = searchClock.hardStop;
    } else if (maxDepth > 0) {
        searchClock.softLimit = start + 0.75 * target;
        searchClock.mateStop = start + 0.075 * target;
    } else {
        searchClock.softLimit = searchClock.hardStop;
        searchClock.mateStop = 0;
    }

    const bool large = evaluateMaterial(root).score > 58559;
    double stability = 0.1;
    int score = 0;
    int d = 1;
    for (;; ++d) {
        checkQuit();
        if (!benchMode)
            printIterationHeader(d);
        for (RootMove* e = main.rootMoves; e->move; ++e)
            e->nodes = 1;
        if (d == 1) {
            // A book move outside the root list (searchmoves) is not played.
            const Move move = bookProbe(root);
            bool listed = false;
            for (const RootMove* e = main.rootMoves; e->move && !listed; ++e)
                listed = e->move == move;
            if (move && listed) {
                bestMoveText = moveToText(move);
                ponderMoveText.clear();
                if (!benchMode) {
                    std::printf("info string book move is %s\n", bestMoveText.c_str());
                    platform::flushOutput();
                }
                break;
            }
        }

        main.iterationScore[d] = -32001;
        wakeHelpers(d);
        searchDepth(root, d);
        stopAndAwaitHelpers();

        score = main.iterationScore[d];
        if (score >= -32000 && main.iterationPv[d][0]) {
            // With several lines, of moves of equal score the one shown first
            // is played: the table orders ties otherwise than the search.
            const Move* line = main.iterationPv[d];
            if (options.multiPv > 1 && multiPvCount > 0 && multiPvTable[0].iteration == d &&
                multiPvTable[0].score == score && multiPvTable[0].pv[0])
                line = multiPvTable[0].pv;
            bestMoveText = moveToText(line[0]);
            ponderMoveText = line[1] ? moveToText(line[1]) : "";
        }
        if (score > 60 && large && options.contempt >= 1 && !tt.analysisMode)
            setContempt(options.whiteContempt ? White : root.sideToMove(), std::max(options.contempt - 10, 0));
        else
            restoreContempt();

        if (d == 1 || main.iterationPv[d][0] != main.iterationPv[d - 1][0]) {
            stability = 0.05;
        } else {
            double sum = 0;
            for (RootMove* e = main.rootMoves; e->move; ++e)
                sum += static_cast<double>(e->nodes);
            if (sum > 0)
                stability = 0.31 * stability + 0.69 * static_cast<double>(main.rootMoves[0].nodes) / sum;
        }
        if (!moveTime) {
            double f = std::sqrt((1.04 - stability) * 1.62);
            if (target > 3.0)
                f *= 1.1;
            f = std::min(f, 2.17);
            if (maxDepth >= 1 && !stopFlags[0])
                searchClock.softLimit = start + target * f;
            logLine("easy: %12.2f\n", f);
        }
        if (stopFlags[0]) {
            logLine("iteration: aborted\n");
            break;
        }
        const double now = engineClock();
        if (!searchClock.timeUp && now > searchClock.softLimit)
            searchClock.timeUp = true;
        if (std::abs(score) > 31799 && now > searchClock.mateStop)
            searchClock.timeUp = true;
        if (rootMoveCount <= 1 && d >= 5 && std::trunc(target) <= 31000000)
            searchClock.timeUp = true;
        if ((!pondering && searchClock.timeUp) || (maxDepth <= 98 && std::abs(score) > 31799) || maxDepth <= d ||
            d >= MaxIterations)
            break;
    }
    if (!stopFlags[0])
        logLine("iteration: completed\n");
    static const char* const boundText[3] = {"exact", "high", "low"};
    logLine("itcomp: %d out of %d  %s\n", movesStarted, rootMoveCount, boundText[lastIterationBound % 3]);

    // An infinite or ponder search that ended by itself waits for "stop" or
    // "ponderhit"; lines after that wait for the "bestmove".
    if (pondering || maxDepth > 98) {
        stopAllIfQuit();
        while ((pondering || infiniteSearch) && !stopFlags[0]) {
            if (inputPending())
                dispatchCommand();
            else
                waitForLine();
            stopAllIfQuit();
        }
        checkQuit();
    }
    if (benchMode) {
        searchRunning = false;
        return score;
    }
    if (bestMoveText == "0000" && rootMoveCount > 0) {
        bestMoveText = moveToText(main.rootMoves[0].move);
        ponderMoveText.clear();
    }
    printFinalInfo(d);
    if (!ponderMoveText.empty())
        std::printf("bestmove %s ponder %s\n", bestMoveText.c_str(), ponderMoveText.c_str());
    else
        std::printf("bestmove %s\n", bestMoveText.c_str());
    logLine("bestmove: %s\n", bestMoveText.c_str());
    if (!ponderMoveText.empty())
        logLine("ponder: %s\n", ponderMoveText.c_str());
    platform::flushOutput();
    searchRunning = false;
    return score;
}

void resetSearchState()
{
    firstSearch = true;
    benchMode = false;
    infiniteSearch = false;
    tbRootScore = INT_MAX;
}

} // namespace velsun
