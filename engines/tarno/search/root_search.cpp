#include "search/root_search.h"

#include <algorithm>
#include <utility>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "frontend/protocol_adapter.h"
#include "search/hash_table.h"
#include "search/reports.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"
#include "search/time_control.h"
#include "search/tree_search.h"

namespace tarno {

namespace {

bool Stopped() { return searchSettings.stopFlag.load(std::memory_order_relaxed) != 0; }

// The stop counts only once the list's leader holds a searched move.
bool StoppedWithMove(const RootMoveList& list) { return Stopped() && list.count > 0 && list.moves[0].move != 0; }

bool FailedLow(const RootMove& r) { return r.score <= r.alpha; }

// A stored result that a new window of the same depth can take over.
bool ResultHolds(const RootMove& r, const PlyState& root)
{
    if (r.depth < root.depth)
        return false;
    bool exact = r.score > r.alpha && r.score < r.beta;
    bool lower = r.score >= r.beta && root.beta <= r.beta;
    bool upper = r.score <= r.alpha && root.alpha >= r.alpha;
    return exact || lower || upper;
}

// A root move of the list without a result of this depth and window.
bool RootMovesLeft(const RootMoveList& list, const PlyState& root)
{
    for (int i = 0; i < list.count; ++i)
        if (!ResultHolds(list.moves[i], root))
            return true;
    return false;
}

void ReportLeader(Search& search, int depth)
{
    const RootMove& top = search.rootMoves.moves[0];
    ReportIteration(search, top.move, (depth + 3) / 4, top.score, top.elapsedAtResult, top.nodesAtResult, top.alpha,
                    top.beta);
}

void SetBothStates(int state)
{
    timeControl.state = state;
    timeControl.pendingState = state;
}

} // namespace

void ResetRootMove(RootMove& r)
{
    r.move = 0;
    r.score = -20000;
    r.alpha = -20000;
    r.beta = 20000;
    r.pvDepth = 0;
    r.nodesSpent = r.nodesAtResult = r.tablebaseHitsAtResult = 0;
    r.depth = 0;
    r.elapsedAtResult = 0;
    r.pvText = "";
    r.pv[0] = 0;
}

bool HoldsExactResult(const RootMove& r) { return r.pvDepth == r.depth && r.alpha < r.score && r.score < r.beta; }

bool RanksAbove(const RootMove& a, const RootMove& b)
{
    if (a.depth != b.depth)
        return a.depth > b.depth;
    bool exactA = a.pvDepth == a.depth, exactB = b.pvDepth == b.depth;
    if (exactA != exactB)
        return exactA;
    if (exactA)
        return a.score > b.score;
    return a.nodesSpent > b.nodesSpent;
}

void RankRootMove(RootMoveList& list, int index)
{
    while (index > 0 && RanksAbove(list.moves[index], list.moves[index - 1])) {
        std::swap(list.moves[index], list.moves[index - 1]);
        --index;
    }
    while (index + 1 < list.count && RanksAbove(list.moves[index + 1], list.moves[index])) {
        std::swap(list.moves[index], list.moves[index + 1]);
        ++index;
    }
}

void OrderRootMoves(Search& search, BoardMove hashMove)
{
    Board& b = search.board;
    PlyState& root = b.plies[0];
    int n = root.legalCount;
    for (int i = 0; i < n; ++i) {
        BoardMove m = root.moves[i];
        DoMove(b, m);
        PlyState& child = b.Current();
        child.alpha = child.entryAlpha = -20000;
        child.beta = 20000;
        child.nodeKind = kAllNode;
        child.bestMove = child.hashMove = 0;
        child.staticEval = -20000;
        int score = -Quiesce(search, searchSettings.checksInQuiescence);
        UndoMove(b, m);
        root.moveScores[i] = score;
    }
    SortMoves(root, 0, n);

    // Easy move: one move far ahead of the rest, quiet in score or a recapture.
    int played = gameKeyHistory.gamePlyCount;
    if (played >= 1 && n >= 2 && root.moveScores[0] > root.moveScores[1] + 400) {
        BoardMove last = gameMoves.moves[played - 1];
        int best = root.moveScores[0];
        if ((best < 200 && best > -200) || MoveTo(root.moves[0]) == MoveTo(last))
            SetBothStates(kEasyMove);
    }
    for (int i = 0; i < n; ++i)
        if (hashMove != 0 && root.moves[i] == hashMove) {
            std::swap(root.moves[0], root.moves[i]);
            std::swap(root.moveScores[0], root.moveScores[i]);
            SortMoves(root, 1, n);
            break;
        }
}

bool PickRootMove(PlyState& root, RootMoveList& list)
{
    int multi = std::max(searchSettings.multiPV, 1);
    int skipped = 0;
    for (int i = 0; i < list.count; ++i) {
        RootMove& r = list.moves[i];
        if (ResultHolds(r, root)) {
            int k = std::min(skipped, multi - 1);
            root.alpha = std::max(root.alpha, list.moves[k].score);
            ++skipped;
            continue;
        }
        root.moveIndex = i;
        root.nodeKind = i < multi ? kPvNode : kAllNode;
        if (i < multi && multi > 1)
            root.alpha = -20000;
        root.value = r.score;
        return true;
    }
    return false;
}

void RecordRootResult(RootMoveList& list, PlyState& root, std::int64_t nodesUsed, std::int64_t nodesNow,
                      std::int64_t tablebaseHits, std::int64_t elapsed, const tarno_support::String& pvText,
                      const BoardMove* pv)
{
    int index = root.moveIndex;
    BoardMove move = root.movePlayed;
    if (index < 0 || index >= list.count || list.moves[index].move != move)
        for (index = 0; index < list.count && list.moves[index].move != move; ++index) {
        }
    if (index < list.count) {
        RootMove& r = list.moves[index];
        r.nodesSpent += nodesUsed;
        r.depth = root.depth;
        r.score = root.value;
        r.alpha = root.alpha;
        r.beta = root.beta;
        r.nodesAtResult = nodesNow;
        r.tablebaseHitsAtResult = tablebaseHits;
        r.elapsedAtResult = elapsed;
        if (root.nodeKind == kPvNode) {
            r.pvDepth = root.depth;
            if (r.score > r.alpha) {
                r.pvText = pvText;
                std::copy(pv, pv + kRootPvLength, r.pv);
            }
        }
        RankRootMove(list, index);
    }
    root.bestScore = list.count > 0 ? list.moves[0].score : -20000;
    root.bestMove = list.count > 0 ? list.moves[0].move : 0;
}

void PrepareRootChildZeroWindow(PlyState& child, const PlyState& parent) { PrepareChildZeroWindow(child, parent); }

int SearchRoot(Search& search, int alpha, int beta, int depth, int previousScore)
{
    Board& b = search.board;
    PlyState& r = b.plies[0];
    RootMoveList& list = search.rootMoves;
    r.bestScore = -20000;
    if (search.nodeCountdown-- <= 0)
        PeriodicCheck(search, 0);
    if (StoppedWithMove(list))
        return -20000;
    search.nodes.store(search.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    r.beta = beta;
    r.alpha = r.entryAlpha = alpha;
    r.depth = depth;
    r.nodeKind = kPvNode;
    r.nullMoveAllowed = r.iidAllowed = true;
    r.staticEval = -20000;
    r.bestMove = r.hashMove = r.excludedMove = 0;
    r.latePruningAllowed = r.mateThreat = r.noReduction = false;
    r.extensionFlags = 0;
    r.plyLimit = search.iterationDepth * searchSettings.extensionFactor;

    if (depth <= 4) {
        b.CompleteKey();
        r.hashMove = ProbeRootHashMove(r.fullKeyHigh, r.fullKeyLow);
        OrderRootMoves(search, r.hashMove);
        list.count = std::min(r.legalCount, kRootMoveSlots);
        for (int i = 0; i < list.count; ++i) {
            ResetRootMove(list.moves[i]);
            list.moves[i].move = r.moves[i];
        }
    }
    r.movesSearched = 0;

    const int multi = searchSettings.multiPV;
    // A mated leader is no score of the board while other root moves may
    // escape it: its line waits for the rest of the list.
    bool held = false;
    search.mateLeaderHeld = false;
    for (;;) {
        if (StoppedWithMove(list))
            break;
        if (!PickRootMove(r, list))
            break;
        search.rootMoveIndex = r.moveIndex;
        BoardMove move = list.moves[r.moveIndex].move;
        ReportCurrentMove(search, move, r.moveIndex);
        r.movesSearched += 1;
        r.reduction = GetReduction(b, r, move);
        DoMove(b, move);
        PlyState& child = b.Current();
        r.extension = child.checkWeights != 0 ? extensions.base[0][0] : 0;
        if (r.extension != 0)
            r.reduction = 0;
        if (b.ply >= r.plyLimit) {
            r.reduction = 0;
            r.childDepth = 0;
        } else {
            r.childDepth = depth - r.reduction + r.extension - 4;
        }
        std::int64_t nodesBefore = search.TotalNodes();
        bool full = r.nodeKind == kPvNode;
        if (!full) {
            if (r.reduction > 0) {
                PrepareRootChildZeroWindow(child, r);
                r.value = -SearchNode(search);
                if (r.value > r.alpha) {
                    r.childDepth += r.reduction;
                    r.reduction = 0;
                }
            }
            if (r.reduction == 0) {
                PrepareRootChildZeroWindow(child, r);
                r.value = -SearchNode(search);
                if (r.value > r.alpha) {
                    r.nodeKind = kPvNode;
                    full = true;
                }
            }
        }
        if (full) {
            PrepareChildFullWindow(child, r);
            r.value = -SearchNode(search);
            if (r.value >= r.beta && search.pv.head[1] >= 0)
                search.pv.cells[search.pv.head[1]].move = 0;
        }
        UndoMove(b, move);
        if (StoppedWithMove(list))
            break;

        // The child's line, before the root chain takes it over.
        IProtocolAdapter* adapter = searchSettings.outputAdapter;
        if (search.iterationDepth >= 6 && searchSettings.ThinkingShown() && adapter != nullptr &&
            adapter->IsRefutationsOn())
            ReportRefutation(search, move, true);
        search.pv.RecordPvMove(0, move);
        tarno_support::String text = BuildPvText(search, search.pv.head[0], 0, 80);
        BoardMove line[kRootPvLength] = {};
        search.pv.Read(0, line, kRootPvLength - 1);
        std::int64_t nodesNow = search.TotalNodes();
        std::int64_t elapsed = ElapsedMilliseconds();
        RecordRootResult(list, r, nodesNow - nodesBefore, nodesNow, search.TotalTablebaseHits(), elapsed, text, line);

        TimeControl& t = timeControl;
        int s0 = list.count > 0 ? list.moves[0].score : -20000;
        if (t.state == kEasyMove && list.count > 1 && list.moves[1].pvDepth > 0)
            SetBothStates(kNormal);
        if (list.count > 0 && FailedLow(list.moves[0]))
            t.state = kFailingLow;
        else if (s0 < previousScore - 20 && depth > 20 && t.state != kEasyMove && t.state != kUnstable &&
                 t.state != kFailingLow)
            t.state = kUnstable;
        if (s0 >= previousScore && t.pendingState != t.state)
            t.state = t.pendingState;

        for (int i = 0; i < multi && i < list.count; ++i)
            if (list.moves[i].move == move) {
                held = list.moves[0].score < -kMateBound && RootMovesLeft(list, r);
                if (!held)
                    ReportIteration(search, move, (depth + 3) / 4, r.value, elapsed, search.TotalNodes(), r.alpha,
                                    r.beta);
                break;
            }
        if (r.value >= r.beta)
            break;
        if (depth > 12 && TimeExceeded(8)) {
            searchSettings.stopFlag.store(1, std::memory_order_relaxed);
            break;
        }
    }

    if (held && list.count > 0) {
        if (Stopped())
            search.mateLeaderHeld = true;
        else
            ReportLeader(search, depth);
    }
    if (Stopped())
        return list.count > 0 ? list.moves[0].score : -20000;
    if (r.bestScore == -20000 && r.checkWeights == 0)
        r.bestScore = 0;
    if (list.count > 0 && !FailedLow(list.moves[0])) {
        b.CompleteKey();
        int saved = r.bestScore;
        BoardMove savedMove = r.bestMove;
        r.bestMove = list.moves[0].move;
        r.bestScore = list.moves[0].score;
        StoreHashEntry(search);
        r.bestScore = saved;
        r.bestMove = savedMove;
    }
    if (r.bestMove != 0 && !MoveIsNoisy(r.bestMove) && r.killers[0] != r.bestMove) {
        r.killers[1] = r.killers[0];
        r.killers[0] = r.bestMove;
    }
    return r.bestScore;
}

} // namespace tarno
