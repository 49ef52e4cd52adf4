#include "search/root_search.h"

#include <algorithm>
#include <cstdio>

#include "board/attacks.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "frontend/options.h"
#include "frontend/utilities.h"
#include "moves/exchange.h"
#include "moves/generate.h"
#include "platform/console.h"
#include "search/iterate.h"
#include "search/node_search.h"
#include "search/search_output.h"
#include "search/search_tables.h"

namespace velsun {

RootData rootData[MaxThreads];
int rootMovesDone = 0;
MultiPvEntry multiPvTable[MaxRootMoves];
int multiPvCount = 0;

namespace {

constexpr int NoScore = -32001;
constexpr int Infinite = 32001;
constexpr int threadOffset[16] = {0, 0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7};

Bitboard bitOf(int square) { return Bitboard{1} << square; }

bool isTactical(const Position& pos, Move m) { return isCaptureOrEnPassant(pos, m) || moveType(m) >= PromoQueen; }

// m followed by up to 62 moves of `line`, zero-terminated; slot 63 stays 0.
void joinLine(Move* out, Move m, const Move* line)
{
    out[0] = m;
    int i = 0;
    for (; i < 62 && line[i]; ++i)
        out[i + 1] = line[i];
    std::fill(out + i + 1, out + 64, Move{0});
}

void copyLine(Move* out, const Move* line)
{
    int i = 0;
    for (; i < 63 && line[i]; ++i)
        out[i] = line[i];
    std::fill(out + i, out + 64, Move{0});
}

// Best line first; the order for the next iteration from the histories.
void reorderRootList(const Position& root, RootMove* list, Move best, bool lastWasCapture)
{
    int count = 0;
    while (list[count].move)
        ++count;
    int at = 0;
    while (at < count && list[at].move != best)
        ++at;
    if (at < count) {
        const RootMove front = list[at];
        std::copy_backward(list, list + at, list + at + 1);
        list[0] = front;
    }
    const int us = root.sideToMove();
    auto quiet = [&](Move m) { return !isTactical(root, m) && !root.board[moveTo(m)]; };
    int i = 0;
    if (lastWasCapture) {
        for (; i < count; ++i)
            list[i].score = 65000;
    } else {
        for (; i < count && i < 2; ++i)
            list[i].score = 65000;
        for (; i < count && isTactical(root, list[i].move); ++i)
            list[i].score = 65000;
        for (; i < count; ++i) {
            const Move m = list[i].move;
            list[i].score = root.historyTable[us * 512 + movedPieceType(root, m) * 64 + moveTo(m)];
        }
    }
    for (i = 2; i < count; ++i) {
        if (!quiet(list[i].move))
            continue;
        for (int j = i + 1; j < count; ++j)
            if (quiet(list[j].move) && list[j].score > list[i].score)
                std::swap(list[i], list[j]);
    }
}

} // namespace

void searchDepth(Position& root, int d)
{
    const int t = root.threadIndex;
    RootData& data = rootData[t];
    PvLine line;
    line.move[0] = 0;
    auto store = [&](int s) {
        copyLine(data.iterationPv[d], line.move);
        data.iterationScore[d] = s;
    };
    const int multiPv = options.multiPv;
    int s;
    if (d <= 4 || (multiPv > 1 && d <= 1)) {
        s = searchRoot(root, 2 * d, NoScore, Infinite, line);
    } else if (multiPv > 1) {
        const int b = data.iterationScore[d - 1] + 50;
        s = searchRoot(root, 2 * d, NoScore, b, line);
        if (s < -32000 || s >= b)
            s = searchRoot(root, 2 * d, NoScore, Infinite, line);
    } else {
        const int prev = data.iterationScore[d - 1];
        const int centre = prev + threadOffset[t & 15];
        int alpha = centre - 7, beta = centre + 7;
        if (activeThreads > 1 && (t > 1 || activeThreads == 2)) {
            if (t & 1)
                beta = prev + 1;
            else
                alpha = prev - 1;
        }
        // After a mate score the whole window: edges near a mate would come
        // back as bounds with mate distances no search found.
        if (prev > MateBound || prev < -MateBound) {
            alpha = NoScore;
            beta = Infinite;
        }
        int delta = 7;
        bool failedLow = false;
        for (;;) {
            const int a = std::max(alpha, NoScore), b = std::min(beta, Infinite);
            s = searchRoot(root, 2 * d, a, b, line);
            if (stopFlags[t])
                return;
            store(s);
            if (a < s && s < b)
                return;
            if (s <= a) {
                alpha = s - delta;
                beta = (a + b) / 2;
                failedLow = true;
            } else {
                if (t == 0 && !tt.analysisMode && (failedLow || engineClock() >= searchClock.failHighLimit))
                    return;
                alpha = (a + b) / 2;
                beta = s + delta;
                failedLow = false;
            }
            delta = static_cast<int>(delta * 150 * 0.01);
            if (alpha <= -701)
                alpha = NoScore;
            if (beta >= 701)
                beta = Infinite;
        }
    }
    if (stopFlags[t])
        return;
    store(s);
}

int searchRoot(Position& root, int depth, int alpha, int beta, PvLine& pv)
{
    const int t = root.threadIndex;
    const bool mainThread = t == 0;
    RootData& data = rootData[t];
    auto completed = [&](int moves) {
        if (mainThread) {
            rootMovesDone = moves;
            searchClock.rootMoveCompleted = moves > 0;
        }
    };
    completed(0);
    if (stopFlags[t])
        return 0;
    root.staticEval = root.inCheck ? Infinite : evaluate(root, -35000, 35000);
    std::fill(std::begin(root.searchFlags), std::end(root.searchFlags), std::uint8_t{0});
    const int iteration = depth / 2;
    const int multiPv = options.multiPv;
    bool announce = false;
    if (mainThread) {
        if (iteration == 1)
            multiPvCount = 0;
        else if (iteration >= 6 && !options.minimalReporting)
            announce = engineClock() - searchClock.startTime > 3.0;
    }
    if (nodePoll(t))
        return 0;
    pv.move[0] = 0;
    const Bitboard passed = passedRegion(root);
    if (mainThread)
        searchClock.rootMoveNumber = 0;

    const int us = root.sideToMove(), them = 1 - us;
    Killers& killers = searchData[t].killers[0];
    searchData[t].killers[2] = Killers{};
    int best = NoScore, moves = 0, inWindow = 0, deferredBound = -1;
    bool printedLines = false, lastWasCapture = false;
    Move lastMove = 0;
    int lastScore = 0;
    PvLine line;
    line.move[0] = 0;
    for (RootMove* entry = data.rootMoves; entry->move; ++entry) {
        const Move m = entry->move;
        const std::uint64_t nodesBefore = threadBlocks[t].nodes;
        Position child;
        makeMove(root, child, m);
        child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
        ++moves;
        if (mainThread) {
            searchClock.rootMoveNumber = moves;
            if (announce && !benchMode) {
                std::printf("info currmove %s currmovenumber %d\n", moveToText(m).c_str(), moves);
                platform::flushOutput();
                movesStarted = moves;
            }
        }
        lastMove = m;
        lastWasCapture = child.capturedType != 0;
        line.move[0] = 0;
        int v;
        if (child.rule50 > 99 || repeatsKey(child, 2)) {
            v = 0;
        } else {
            const int to = moveTo(m), piece = movedPieceType(root, m);
            const bool tactical = isTactical(root, m);
            int e = child.inCheck ? 1 : (tactical && moves > 1 && !seeLoses(root, m)) ? 1 : 0;
            bool passedPush = false;
            if (root.phase < 49 && piece == Pawn && (passed & bitOf(to))) {
                passedPush = true;
                if (moveType(m) == Normal && !seeLoses(root, m) && !(root.bb[them][0] & bitOf(us == White ? to + 8 : to - 8)))
                    e += 1;
            }
            int newDepth = depth - 2 + e;
            if (moveType(m) >= PromoKnight)
                newDepth /= 2;
            if (moves <= multiPv || (multiPv > 1 && multiPv > inWindow) || newDepth < 2) {
                v = -searchPv(child, -beta, -alpha, newDepth, 1, line);
            } else {
                int R = 0;
                if (!root.inCheck && multiPv == 1 && moves >= 3 && depth >= 6 && !tactical && options.useLmr &&
                    m != killers.killer1 && m != killers.killer2 && best > matedIn(200)) {
                    R = lmrPv[1][std::min(depth, 63)][std::min(moves, 63)] - (child.inCheck ? 1 : 0);
                    const int h3 = rawHistory(root, piece, to) / 3;
                    if (!(h3 >= historyThreshold[std::min(moves, 399)] && !seeLoses(root, m)))
                        R += 1;
                    if (passedPush)
                        R -= 2;
                    else
                        R -= (h3 > 15999) + (h3 >= 28000);
                    if (root.phase > 48 && R < 1)
                        R = 0;
                    if (R >= 1 && depth <= 15 && piece != King && piece != Pawn && !squareIsSafe(root, m))
                        R -= 2;
                    R = std::max(R, 0);
                }
                bool failedLow = false;
                if (R > 0) {
                    root.searchFlags[ReductionInProgress] = static_cast<std::uint8_t>(R);
                    v = -searchNonPv(child, -alpha, newDepth - R, 1, line, 0, 0, true);
                    root.searchFlags[ReductionInProgress] = 0;
                    if (v >= beta && R >= 8) {
                        root.searchFlags[ReductionInProgress] = 4;
                        v = -searchNonPv(child, -alpha, depth + e - 6, 1, line, 0, 0, true);
                        root.searchFlags[ReductionInProgress] = 0;
                    }
                    failedLow = v <= alpha;
                }
                if (stopFlags[t])
                    return 0;
                if (failedLow) {
                    entry->nodes = threadBlocks[t].nodes - nodesBefore;
                    completed(moves);
                    continue;
                }
                v = -searchNonPv(child, -alpha, newDepth, 1, line, 0, 0, true);
                if (v > alpha && !stopFlags[t])
                    v = -searchPv(child, -beta, -alpha, newDepth, 1, line);
            }
        }
        if (stopFlags[t])
            return 0;
        lastScore = v;
        entry->score = v;
        entry->nodes = threadBlocks[t].nodes - nodesBefore;
        if (multiPv > 1) {
            if (alpha < v && v < beta)
                ++inWindow;
            if (mainThread)
                printedLines |= multiPvUpdate(depth, alpha, beta, moves, v, m, line, false);
        }
        completed(moves);
        if (multiPv > 1 && v >= beta)
            return v;
        if (v <= best)
            continue;
        searchClock.rootBest = v;
        joinLine(pv.move, m, line.move);
        copyLine(data.iterationPv[iteration], pv.move);
        data.iterationScore[iteration] = v;
        if (killers.killer1 != m) {
            killers.killer2 = killers.killer1;
            killers.killer1 = m;
        }
        if (mainThread && multiPv == 1) {
            const int bound = v >= beta ? 1 : v > alpha ? 0 : 2;
            // A mated score is the root's only once no other move escapes:
            // its line waits for the end of the move list.
            deferredBound = v < -MateBound ? bound : -1;
            if (deferredBound < 0 && !benchMode && iteration > options.suppress)
                printIterationLine(iteration, root.rule50 > 99 ? 0 : v, pv.move, bound);
            lastIterationBound = bound;
        }
        best = v;
        if (multiPv > 1)
            continue;
        alpha = std::max(alpha, v);
        if (v >= beta)
            break;
    }
    if (deferredBound >= 0 && !benchMode && iteration > options.suppress)
        printIterationLine(iteration, root.rule50 > 99 ? 0 : best, pv.move, deferredBound);
    if (pv.move[0] && data.rootMoves[0].move)
        reorderRootList(root, data.rootMoves, pv.move[0], lastWasCapture);
    if (moves == 0)
        best = root.inCheck ? matedIn(0) : 0;
    searchClock.rootBest = best;
    if (mainThread && depth > 9 && multiPv >= 2 && lastMove)
        multiPvUpdate(depth, alpha, beta, moves, lastScore, lastMove, line, !printedLines);
    return best;
}

bool multiPvUpdate(int depth, int& alpha, int beta, int n, int score, Move move, const PvLine& line, bool force)
{
    const int iteration = depth / 2;
    if (iteration == 1) {
        if (multiPvCount < MaxRootMoves) {
            MultiPvEntry& e = multiPvTable[multiPvCount++];
            e = MultiPvEntry{NoScore, 1, move, move, {}};
        }
        return false;
    }
    const int lines = options.multiPv;
    bool print = force;
    for (int i = 0; i < multiPvCount; ++i) {
        MultiPvEntry& e = multiPvTable[i];
        if (e.move != move)
            continue;
        if (score <= alpha || score >= beta) {
            e.score = NoScore;
        } else if (e.score != score) {
            e.score = score;
            print |= i < lines;
        }
        if (e.iteration != iteration) {
            e.iteration = iteration;
            print |= i < lines;
        }
        joinLine(e.pv, move, line.move);
        break;
    }
    if (iteration < 5)
        return false;
    for (int i = 0; i < multiPvCount; ++i)
        for (int j = i + 1; j < multiPvCount; ++j)
            if (multiPvTable[j].score > multiPvTable[i].score)
                std::swap(multiPvTable[i], multiPvTable[j]);
    bool printed = false;
    if (print && multiPvCount <= n) {
        // Only an entry that holds a score shows it: a move whose last result
        // was a bound holds NoScore, which would print as "mate 0". These sort
        // last, so the lines end at the first and keep their ranks.
        for (int k = 0; k < std::min(lines, multiPvCount) && multiPvTable[k].score != NoScore; ++k)
            printMultiPvLine(k + 1, multiPvTable[k].iteration, multiPvTable[k].score, multiPvTable[k].pv);
        printed = true;
    }
    int seen = 0;
    for (int i = 0; i < multiPvCount; ++i)
        if (multiPvTable[i].iteration == iteration && ++seen == lines) {
            alpha = multiPvTable[i].score;
            break;
        }
    return printed;
}

} // namespace velsun
