#include "search/search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "eval/evaluate.h"
#include "platform/clock.h"
#include "search/tables.h"

namespace bellowin {

namespace {

std::uint64_t platformClock() { return platform::monotonicMs(); }
void platformSleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int staticEval(SearchContext& c, SearchNode& node) {
    if (!node.evalDone) {
        node.staticEval = evaluateKeys(c.keys, c.board);
        node.evalDone = true;
    }
    return node.staticEval;
}

// Square of the piece a move captures, 0 for none.
int captureSquareOf(const Board& b, Move m) {
    if (m & kEnPassant) return moveTo(m) - (b.side == kWhite ? 16 : -16);
    if (m & kCastle) return 0;
    return b.squares[moveTo(m)] != kEmpty ? moveTo(m) : 0;
}

// A pawn move to a square with no pawn ahead on its file and no enemy pawn ahead beside it.
bool passedPawnPush(const Board& b, Move m) {
    if (m & kCastle) return false;
    const int code = b.squares[moveFrom(m)];
    if (typeOf(code) != kPawn) return false;
    if (movePromotion(m)) return true;
    const int us = colourOf(code);
    const int step = us == kWhite ? 16 : -16;
    const int enemyPawn = (us ^ 1) * 8 + kPawn;
    for (int sq = moveTo(m) + step; onBoard(sq); sq += step) {
        if (typeOf(b.squares[sq]) == kPawn && b.squares[sq] < 16) return false;
        if (b.squares[sq - 1] == enemyPawn || b.squares[sq + 1] == enemyPawn) return false;
    }
    return true;
}

int extensionOf(const SearchContext& c, const SearchNode& node, const MovePicker& picker, Move m, bool check,
                int captureSquare, bool pv) {
    if (check || picker.singleReply) return 4;
    if (!pv) return 0;
    if (captureSquare && captureSquare == node.captureSquare) return 4;
    const int code = c.board.squares[moveFrom(m)];
    if (typeOf(code) == kPawn && !(m & kCastle)) {
        const int rank = rankOf(moveTo(m));
        if ((colourOf(code) == kWhite ? rank : 7 - rank) == 6) return 4;
    }
    return 0;
}

void copyPv(SearchNode& node, Move m, const SearchNode& child) {
    node.pv[0] = m;
    int i = 0;
    while (i < kMaxPly - 1 && child.pv[i]) {
        node.pv[i + 1] = child.pv[i];
        ++i;
    }
    node.pv[i + 1] = 0;
}

// A child's score `v` for `mv`: raises `best` (with the node's move and line)
// and `alpha`; true when it reaches `beta`.
bool raiseScore(SearchContext& c, int ply, Move mv, int v, int& best, int& alpha, int beta) {
    if (v <= best) return false;
    SearchNode& node = c.nodesAt[ply];
    best = v;
    node.best = mv;
    copyPv(node, mv, c.nodesAt[ply + 1]);
    if (v <= alpha) return false;
    alpha = v;
    return v >= beta;
}

// Makes `m` from `ply` into the child node.
void enterChild(SearchContext& c, int ply, Move m, UndoRecord& undo, int captureSquare) {
    undo = {c.board.epSquare, c.board.halfmoveClock, c.board.castling, kEmpty, nullptr, nullptr};
    makeMove(c.keys, c.board, m, undo);
    SearchNode& child = c.nodesAt[ply + 1];
    child.move = m;
    child.captureSquare = captureSquare;
}

void leaveChild(SearchContext& c, int ply, Move m, const UndoRecord& undo) {
    c.keys = c.nodesAt[ply].keys;
    unmakeMove(c.board, undo, m);
}

int mateBound(int ply) { return 19999 - ply; }

}  // namespace

std::uint32_t SearchContext::elapsed() const {
    const std::uint64_t now = clock ? clock() : platformClock();
    return static_cast<std::uint32_t>(now - startTime);
}

void SearchPosition::setUp(const Board& start) {
    copy(board, start);
    keys = computeKeys(board);
    history.clear();
    limits = SearchLimits{};
}

void SearchPosition::play(Move move) {
    history.push_back({move, keys.hash});
    UndoRecord undo{board.epSquare, board.halfmoveClock, board.castling, kEmpty, nullptr, nullptr};
    makeMove(keys, board, move, undo);
}

void setUpNode(SearchContext& c, int ply) {
    ++c.nodes;
    if (ply > c.maxPly) c.maxPly = ply;
    if (--c.nodesToCheck <= 0) periodicCheck(c);
    SearchNode& node = c.nodesAt[ply];
    node.keys = c.keys;
    node.material = probeMaterial(c.keys, c.board);
    node.evalDone = false;
    const int us = c.board.side;
    if (ply == 0 || node.move == 0)
        node.checkerCount = attackers(c.board, us ^ 1, kingSquare(c.board, us), node.checkers);
    else
        node.checkerCount = checkersAfter(c.board, node.move, node.checkers);
    node.best = 0;
    node.pv[0] = 0;
    c.keyHistory[c.gameCount + ply] = c.keys.hash;
}

bool isDraw(const SearchContext& c, int ply) {
    const Board& b = c.board;
    const int clock = b.halfmoveClock;
    if (clock > 3) {
        if (clock >= 100) return true;
        const int here = c.gameCount + ply;
        const int lowest = std::max(here - clock, 0);
        for (int i = here - 4; i >= lowest; i -= 2)
            if (c.keyHistory[i] == c.keyHistory[here]) return true;
    }
    if (b.counts[0] + b.counts[8] <= 3) {
        for (int colour = 0; colour < 2; ++colour)
            if (b.counts[colour * 8 + kPawn] || b.counts[colour * 8 + kRook] || b.counts[colour * 8 + kQueen])
                return false;
        return true;
    }
    return false;
}

int rateCheckInterval(std::uint64_t rate) {
    // Nodes that one longest sleep (50 ms) covers, so slow rates are met too.
    return static_cast<int>(std::clamp<std::uint64_t>(rate * 50 / 1000, 1, 1000));
}

namespace {

bool timeUsedUp(const SearchContext& c, std::uint32_t elapsed) {
    return (elapsed >= c.targetTime && !c.scoreDropped) || elapsed >= c.maximumTime;
}

// A timed search reads the clock every few ms whatever its node rate: the interval halves
// while checks come 4 ms or more apart and doubles while they come within a ms.
void fitCheckIntervalToClock(SearchContext& c, std::uint32_t now) {
    const std::uint32_t since = now - c.lastCheck;
    c.lastCheck = now;
    if (since >= 4) c.checkInterval = std::max(c.checkInterval / 2, kMinCheckInterval);
    else if (since <= 1) c.checkInterval = std::min(c.checkInterval * 2, kMaxCheckInterval);
    c.nodesToCheck = std::min(c.nodesToCheck, c.checkInterval);
}

}  // namespace

bool clockUsedUp(const SearchContext& c) { return c.timeLimited && !c.clockOff && timeUsedUp(c, c.elapsed()); }

TimeAllotment allotTime(std::int64_t t, bool given, std::uint64_t inc, std::uint32_t movesToGo, bool ponder) {
    TimeAllotment a;
    if (t <= 0 && !given) return a;
    a.limited = true;
    if (t <= 0) return a;  // out of time: stop at the first check
    const std::uint64_t time = static_cast<std::uint64_t>(t);
    const std::uint64_t rest = time > 1000 ? time - 1000 : 0;
    const std::uint64_t m = movesToGo ? movesToGo : 30;
    std::uint64_t h = (rest + (m - 1) * inc) / m;
    if (ponder) h = h * 120 / 100;
    const std::uint64_t half = rest * 50 / 100;
    std::uint64_t target = std::min(half, h);
    std::uint64_t maximum = std::min(4 * target, half);
    // Within the last second the move gets the increment, less as the clock runs down,
    // so a short clock settles where the increment pays for the moves.
    const std::uint64_t share = std::min(inc, time / 20);
    target = std::max(target, share);
    maximum = std::max(maximum, share);
    a.target = static_cast<std::uint32_t>(std::min<std::uint64_t>(target, 0xffffffffu));
    a.maximum = static_cast<std::uint32_t>(std::min<std::uint64_t>(maximum, 0xffffffffu));
    return a;
}

void periodicCheck(SearchContext& c) {
    c.nodesToCheck = c.checkInterval;
    const std::uint32_t now = c.elapsed();
    c.observer->progress(now, 0, 0, kNoScore, c.nodes, 0);
    if (!c.userStop && !c.limitStop) {
        const int r = c.observer->poll();
        if (r == 1) c.userStop = true;
        else if (r == 2) c.clockOff = false;
        if (!c.clockOff) {
            if (c.nodeLimit && c.nodes >= c.nodeLimit) c.limitStop = true;
            if (c.timeLimited && timeUsedUp(c, c.elapsed())) c.limitStop = true;
        }
        if (c.nodeLimit && c.nodes < c.nodeLimit)
            c.nodesToCheck = static_cast<int>(std::min<std::uint64_t>(c.checkInterval, c.nodeLimit - c.nodes));
    }
    if ((c.abortAllowed && (c.userStop || c.limitStop)) || (c.stopAbortsAtOnce && c.userStop)) c.abort = true;
    if (c.nodeRate && !c.abort) {
        const std::uint64_t due = c.nodes * 1000 / c.nodeRate;
        const std::uint32_t e = c.elapsed();
        if (e < due) {
            const std::uint64_t wait = due - e;
            (c.sleep ? c.sleep : platformSleep)(static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, 50)));
            if (wait > 50) c.checkInterval = std::min(c.checkInterval, rateCheckInterval(c.nodeRate));
        } else {
            c.checkInterval = std::min(c.checkInterval * 2, 32768);
        }
    }
    if (c.timeLimited && !c.clockOff) fitCheckIntervalToClock(c, c.elapsed());
}

void waitForStop(SearchObserver& observer) {
    while (observer.poll() == 0) platformSleep(1);
}

void waitForStop(SearchContext& c) { waitForStop(*c.observer); }

void prepareSearch(SearchContext& c, const SearchPosition& p) {
    copy(c.board, p.board);
    c.keys = computeKeys(c.board);
    c.gameCount = static_cast<int>(p.history.size());
    c.keyHistory.assign(c.gameCount + kMaxPly + 2, 0);
    for (int i = 0; i < c.gameCount; ++i) c.keyHistory[i] = p.history[i].key;
    const SearchLimits& l = p.limits;
    c.depthLimit = l.depth ? static_cast<int>(std::min<std::uint32_t>(l.depth, 63)) : 63;
    c.nodeLimit = l.nodes;
    c.mateLimit = static_cast<int>(std::min<std::uint32_t>(l.mate, 1000));
    c.multiPv = std::clamp(l.multiPv, 1, 8);
    c.clockOff = l.infinite || l.ponder;
    c.checkInterval = 32768;
    if (c.nodeLimit && c.nodeLimit < 32768) c.checkInterval = static_cast<int>(c.nodeLimit);
    c.nodesToCheck = c.checkInterval;
    c.nodeRate = 0;
    c.timeLimited = false;
    c.targetTime = c.maximumTime = 0;
    if (l.moveTime) {
        c.targetTime = c.maximumTime = l.moveTime;
        c.timeLimited = true;
    } else {
        const bool white = c.board.side == kWhite;
        const TimeAllotment a = allotTime(white ? l.whiteTime : l.blackTime, white ? l.whiteClock : l.blackClock,
                                          white ? l.whiteIncrement : l.blackIncrement, l.movesToGo, l.ponder);
        c.timeLimited = a.limited;
        c.targetTime = a.target;
        c.maximumTime = a.maximum;
    }
    if (c.timeLimited) {
        c.checkInterval = std::min(c.checkInterval, kTimedCheckInterval);
        c.nodesToCheck = c.checkInterval;
    }
    c.observer = p.observer;
    if (!c.clock) c.clock = platformClock;
    c.startTime = c.clock();
    c.lastCheck = 0;
    c.userStop = c.limitStop = c.abortAllowed = c.abort = c.scoreDropped = c.stopAbortsAtOnce = false;
    c.bestMove = c.ponderMove = 0;
    c.bestScore = c.previousScore = kNoScore;
    c.nodes = 0;
    c.maxPly = 0;
    clearHistory();
    for (SearchNode& n : c.nodesAt) {
        n.killer1 = n.killer2 = 0;
        n.mateKiller = false;
        n.move = 0;
        n.captureSquare = 0;
    }
    // The root node.
    setUpNode(c, 0);
    c.nodes = 0;
    c.rootCheckers = c.nodesAt[0].checkerCount;
    Move legal[kMaxMoves];
    const int n = static_cast<int>(generateLegal(c.board, legal) - legal);
    c.rootCount = 0;
    if (l.searchMoveCount > 0) {
        for (int i = 0; i < l.searchMoveCount; ++i)
            if (std::find(legal, legal + n, l.searchMoves[i]) != legal + n) c.rootMoves[c.rootCount++] = l.searchMoves[i];
    } else {
        std::copy(legal, legal + n, c.rootMoves);
        c.rootCount = n;
    }
    for (int i = 0; i < c.rootCount; ++i) c.rootScores[i] = 0;
    c.multiPv = std::max(1, std::min(c.multiPv, c.rootCount));
    for (PvLine& line : c.lines) {
        line = PvLine{};
        line.score = -kMate;
    }
    c.observer->start(c.elapsed());
    advanceGeneration();
    clearTableStatistics();
}

int search(SearchContext& c, int alpha, int beta, int ply, int depth) {
    if (c.abort) return 0;
    if (depth <= 0) return quiesce(c, alpha, beta, ply, 0);
    setUpNode(c, ply);
    SearchNode& node = c.nodesAt[ply];
    Board& b = c.board;
    const bool pv = beta != alpha + 1;
    if (isDraw(c, ply)) return 0;
    if (ply > 62) return staticEval(c, node);
    const int m = mateBound(ply);
    if (m < beta) {
        if (alpha >= m) return m;
        beta = m;
    }
    Move hashMove = 0;
    bool skipNull = pv;
    if (const TableEntry* e = probe(c.keys)) {
        const Move hm = decodeCompactMove(e->move);
        if (hm == 0 || isPseudoLegal(b, hm)) {
            hashMove = hm;
            if (!pv && e->depth >= depth) {
                int s = e->score;
                if (s > kMateBound) s -= ply;
                else if (s < -kMateBound) s += ply;
                if ((e->bounds & kLowerBound) && s > alpha) alpha = s;
                if ((e->bounds & kUpperBound) && s < beta) beta = s;
                if (alpha >= beta) return s;
            }
        }
    }
    if (!skipNull && node.checkerCount == 0 && (node.material.flags[b.side] & kFlagHasPiece) && node.move != 0) {
        const int ep = b.epSquare;
        NullMoveNode nm{&b, &c.keys, 0, 0};
        makeNullMove(nm);
        c.nodesAt[ply + 1].move = 0;
        c.nodesAt[ply + 1].captureSquare = 0;
        const int s = -search(c, -beta, -alpha, ply + 1, depth - 16);
        c.keys = node.keys;
        b.side ^= 1;
        b.epSquare = ep;
        if (c.abort) return 0;
        if (s >= beta) {
            if (depth < 24) return beta;
            if (verifySearch(c, alpha, beta, ply, depth - 20) >= beta) return beta;
            if (c.abort) return 0;
        }
    }
    if (pv && depth > 11 && hashMove == 0) {
        search(c, alpha, beta, ply, depth - 8);
        if (c.abort) return 0;
        hashMove = node.best;
        node.best = 0;
        node.pv[0] = 0;
    }
    MovePicker picker;
    startPicker(picker, node, b, depth, pv, hashMove);
    const int alphaAtLoop = alpha;
    int best = kNoScore;
    Move toStore = 0;
    Move searched[kMaxMoves];
    int searchedCount = 0, picked = 0;
    while (const Move mv = nextMove(picker)) {
        ++picked;
        const bool check = givesCheck(b, mv);
        const int captureSquare = captureSquareOf(b, mv);
        const bool capture = captureSquare != 0;
        const bool passed = passedPawnPush(b, mv);
        const bool promotion = movePromotion(mv) != 0;
        const int ext = extensionOf(c, node, picker, mv, check, captureSquare, pv);
        const bool quiet = node.checkerCount == 0 && !promotion && !passed && !capture;
        if (!pv && ext == 0 && depth < 12 && quiet) {
            const int f = staticEval(c, node) + (depth < 8 ? 100 : 325);
            if (alpha >= f) {
                best = std::max(best, f);
                continue;
            }
        }
        const bool reduce = ext == 0 && picked > (pv ? 6 : 3) && depth > 7 && quiet && !(mv & kCastle) &&
                            historyRate(b, mv) <= 40;
        const int childDepth = depth + ext - 4 - (reduce ? 4 : 0);
        UndoRecord undo;
        enterChild(c, ply, mv, undo, captureSquare);
        int v;
        if (searchedCount == 0) {
            v = -search(c, -beta, -alpha, ply + 1, childDepth);
        } else {
            v = -search(c, -alpha - 1, -alpha, ply + 1, childDepth);
            if (v > alpha && v < beta) v = -search(c, -beta, -alpha, ply + 1, childDepth);
            if (reduce && v > alpha) v = -search(c, -beta, -alpha, ply + 1, depth - 4);
        }
        leaveChild(c, ply, mv, undo);
        if (c.abort) return 0;
        searched[searchedCount++] = mv;
        const int alphaBefore = alpha;
        const bool cutoff = raiseScore(c, ply, mv, v, best, alpha, beta);
        if (alpha > alphaBefore) toStore = mv;
        if (cutoff) break;
    }
    if (c.abort) return 0;
    if (picked == 0) return node.checkerCount ? ply - kMate : 0;
    if (best >= beta && toStore) {
        for (int i = 0; i + 1 < searchedCount; ++i) recordTried(b, searched[i]);
        recordCutoff(node, b, toStore, depth, best);
    }
    int stored = best;
    if (stored < -kMateBound) stored -= ply;
    else if (stored > kMateBound) stored += ply;
    const int bounds = (best > alphaAtLoop ? kLowerBound : 0) | (best < beta ? kUpperBound : 0);
    store(c.keys, stored, depth, toStore, bounds);
    return best;
}

int quiesce(SearchContext& c, int alpha, int beta, int ply, int qdepth) {
    if (c.abort) return 0;
    setUpNode(c, ply);
    SearchNode& node = c.nodesAt[ply];
    Board& b = c.board;
    if (isDraw(c, ply)) return 0;
    if (ply > 62) return staticEval(c, node);
    const int m = mateBound(ply);
    if (m < beta) {
        if (alpha >= m) return m;
        beta = m;
    }
    int best = kNoScore;
    const bool inCheck = node.checkerCount > 0;
    if (!inCheck) {
        const int e = staticEval(c, node);
        if (e >= beta) return e;
        if (e > alpha) alpha = e;
        best = e;
    }
    MovePicker picker;
    startPicker(picker, node, b, qdepth, false, 0);
    bool any = false;
    while (const Move mv = nextMove(picker)) {
        if (!inCheck && see(b, mv) < 0) continue;
        any = true;
        UndoRecord undo;
        enterChild(c, ply, mv, undo, captureSquareOf(b, mv));
        const int v = -quiesce(c, -beta, -alpha, ply + 1, qdepth - 4);
        leaveChild(c, ply, mv, undo);
        if (c.abort) return 0;
        if (raiseScore(c, ply, mv, v, best, alpha, beta)) break;
    }
    if (inCheck && !any) return ply - kMate;
    return best;
}

int verifySearch(SearchContext& c, int alpha, int beta, int ply, int depth) {
    if (depth <= 0) return quiesce(c, alpha, beta, ply, 0);
    setUpNode(c, ply);
    SearchNode& node = c.nodesAt[ply];
    Board& b = c.board;
    if (isDraw(c, ply)) return 0;
    MovePicker picker;
    startPicker(picker, node, b, depth, false, 0);
    int best = kNoScore;
    bool any = false;
    while (const Move mv = nextMove(picker)) {
        any = true;
        const int captureSquare = captureSquareOf(b, mv);
        const int ext = extensionOf(c, node, picker, mv, givesCheck(b, mv), captureSquare, false);
        UndoRecord undo;
        enterChild(c, ply, mv, undo, captureSquare);
        const int v = -search(c, -beta, -alpha, ply + 1, depth + ext - 4);
        leaveChild(c, ply, mv, undo);
        if (c.abort) return 0;
        if (raiseScore(c, ply, mv, v, best, alpha, beta)) break;
    }
    if (c.abort) return 0;
    if (!any) return node.checkerCount ? ply - kMate : 0;
    return best;
}

namespace {

// The line a new root result goes into, or null.
PvLine* lineFor(SearchContext& c, Move m, int iteration, int score) {
    for (int i = 0; i < c.multiPv; ++i)
        if (c.lines[i].pv[0] == m) return &c.lines[i];
    PvLine* worst = &c.lines[0];
    for (int i = 1; i < c.multiPv; ++i) {
        PvLine& l = c.lines[i];
        if (l.depth < worst->depth || (l.depth == worst->depth && l.score < worst->score)) worst = &l;
    }
    if (worst->depth < iteration || worst->score < score) return worst;
    return nullptr;
}

void showLines(SearchContext& c) {
    for (int k = 0; k < c.multiPv; ++k) {
        const PvLine& l = c.lines[k];
        c.observer->principalVariation(l.elapsed, l.depth, l.selectiveDepth, l.score, l.nodes, l.pv,
                                       c.multiPv == 1 ? 0 : k + 1);
    }
}

int rootIteration(SearchContext& c, int n, bool first) {
    if (c.rootCount == 0) return c.rootCheckers ? -kMate : 0;
    int alpha = -kMate, best = kNoScore;
    // A mated best line is no score of the board while later root moves may
    // escape it: the lines wait for the end of the list. Stopped before then,
    // the move of the lines shown last is played.
    bool held = false;
    const Move shownBest = c.bestMove, shownPonder = c.ponderMove;
    const int depth = (n - 1) * 4;
    for (int i = 0; i < c.rootCount; ++i) {
        const Move m = c.rootMoves[i];
        const std::uint64_t before = c.nodes;
        UndoRecord undo;
        enterChild(c, 0, m, undo, captureSquareOf(c.board, m));
        int v;
        if (first || best == kNoScore) {
            v = -search(c, -kMate, -alpha, 1, depth);
        } else {
            v = -search(c, -alpha - 1, -alpha, 1, depth);
            if (v > alpha) v = -search(c, -kMate, -alpha, 1, depth);
        }
        leaveChild(c, 0, m, undo);
        if (c.abort) {
            if (held) {
                c.bestMove = shownBest;
                c.ponderMove = shownPonder;
            }
            return 0;
        }
        c.rootScores[i] = first ? v : static_cast<std::int64_t>(c.nodes - before);
        if (v > alpha) {
            if (PvLine* line = lineFor(c, m, n, v)) {
                line->depth = n;
                line->selectiveDepth = c.maxPly;
                line->elapsed = c.elapsed();
                line->score = v;
                line->nodes = c.nodes;
                SearchNode root{};
                copyPv(root, m, c.nodesAt[1]);
                std::memcpy(line->pv, root.pv, sizeof line->pv);
                std::stable_sort(c.lines, c.lines + c.multiPv, [](const PvLine& a, const PvLine& b) {
                    return a.depth != b.depth ? a.depth > b.depth : a.score > b.score;
                });
                bool complete = true;
                for (int k = 0; k < c.multiPv; ++k) complete = complete && c.lines[k].depth >= 1;
                if (n >= 2 && complete) {
                    held = c.lines[0].score < -kMateBound && i + 1 < c.rootCount;
                    if (!held) showLines(c);
                }
            }
            if (v > best) {
                best = v;
                c.bestScore = v;
                c.bestMove = m;
                c.ponderMove = c.nodesAt[1].pv[0];
                if (c.previousScore != kNoScore && v <= c.previousScore - 30) c.scoreDropped = true;
            }
        }
        if (!first) {
            int lowest = kMate;
            for (int k = 0; k < c.multiPv; ++k)
                lowest = std::min(lowest, c.lines[k].depth == n ? c.lines[k].score : -kMate);
            alpha = std::max(alpha, lowest);
        }
    }
    if (held) showLines(c);
    c.previousScore = c.bestScore;
    // Best move first, the others by their scores.
    int at = static_cast<int>(std::find(c.rootMoves, c.rootMoves + c.rootCount, c.bestMove) - c.rootMoves);
    if (at < c.rootCount) {
        std::rotate(c.rootMoves, c.rootMoves + at, c.rootMoves + at + 1);
        std::rotate(c.rootScores, c.rootScores + at, c.rootScores + at + 1);
    }
    std::pair<std::int64_t, Move> rest[kMaxMoves];
    for (int i = 1; i < c.rootCount; ++i) rest[i - 1] = {c.rootScores[i], c.rootMoves[i]};
    std::stable_sort(rest, rest + c.rootCount - 1, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 1; i < c.rootCount; ++i) {
        c.rootScores[i] = rest[i - 1].first;
        c.rootMoves[i] = rest[i - 1].second;
    }
    return best;
}

}  // namespace

int runIterations(SearchContext& c) {
    Move easy = 0;
    int score = kNoScore;
    for (int n = 1; n <= c.depthLimit; ++n) {
        c.iteration = n;
        const int previous = c.previousScore;
        c.scoreDropped = false;
        const int result = rootIteration(c, n, n == 1);
        if (c.abort) break;
        score = result;
        if (n == 1) {
            if (c.rootCount >= 2 && c.rootScores[0] > c.rootScores[1] + 150) easy = c.bestMove;
        } else if (c.scoreDropped || c.bestMove != easy) {
            easy = 0;
        }
        if (n >= 2) c.abortAllowed = true;
        if (!c.clockOff) {
            if (c.rootCount == 1 && n >= 5) break;
            if (c.mateLimit && isMateScore(score) && (20001 - std::abs(score)) / 2 <= c.mateLimit) break;
            if (n >= 7 && easy && c.timeLimited && c.elapsed() >= c.targetTime * 20 / 100) break;
        }
        if (n >= 2 && score == previous && isMateScore(score)) break;
        if (n >= 2 && (c.userStop || c.limitStop)) break;
        if (n >= 2 && clockUsedUp(c)) break;
    }
    return score;
}

int searchRoot(SearchPosition& p, std::uint64_t* nodes) {
    std::unique_ptr<SearchContext> c(new SearchContext);
    prepareSearch(*c, p);
    runIterations(*c);
    if (c->clockOff && !c->userStop) waitForStop(*c);
    c->observer->bestMove(c->bestMove, c->ponderMove);
    if (nodes) *nodes = c->nodes;
    return c->bestScore;
}

}  // namespace bellowin
