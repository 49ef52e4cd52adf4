// Thinking: the book, the preparation of a search and the iterations with
// their aspiration windows and stop rules.
#include "search/think.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "board/make_move.h"
#include "book/book_manage.h"
#include "book/book_moves.h"
#include "eval/evaluation.h"
#include "search/hash_table.h"
#include "search/position_learning.h"
#include "search/reports.h"
#include "search/root_search.h"
#include "search/search_run.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"
#include "search/strength_limit.h"
#include "search/tablebase_glue.h"
#include "search/time_control.h"

namespace tarno {

namespace {

bool Stopped() { return searchSettings.stopFlag.load(std::memory_order_relaxed) != 0; }

void SetBothStates(int state)
{
    timeControl.state = state;
    timeControl.pendingState = state;
}

void ClearKillers(Board& b)
{
    for (PlyState& st : b.plies)
        st.killers[0] = st.killers[1] = 0;
}

} // namespace

BoardMove ProbeBook(Search& search)
{
    Board& b = search.board;
    BoardMove move = TheBookManage().GetBookMove(BookPositionFromBoard(b));
    return IsLegalMove(b, move) && !MoveLeadsToDraw(b, move) ? move : 0;
}

void AdjustWindow(AspirationWindow& w, int s, int d)
{
    if (d < 6) {
        w.alpha = -20000;
        w.beta = 20000;
        w.step = 2;
        return;
    }
    if (s < d - 19995) {
        w.alpha = -20000;
        w.beta = d - 19995;
        return;
    }
    if (s > 19995 - d) {
        w.alpha = 19995 - d;
        w.beta = 20000;
        return;
    }
    if (s <= w.alpha) {
        w.step = std::max(w.step - 2, 0);
        w.direction = -1;
    } else if (s >= w.beta) {
        w.step = std::max(w.step - 2, 0);
        w.direction = 1;
    } else {
        w.step = w.direction == 0 ? 16 : std::min(w.step + 4, 16);
        w.direction = 0;
    }
    w.beta = s + w.widths[w.step];
    w.alpha = s - w.widths[w.step];
    if (w.alpha > 3400 && w.beta > 3400)
        w.beta = 20000;
    if (w.alpha < -3400 && w.beta < -3400)
        w.alpha = -20000;
    w.alpha = std::max(w.alpha, -20000);
    w.beta = std::min(w.beta, 20000);
}

void StorePvInHash(Search& search, const BoardMove* pv, int i, int score, int alpha, int beta, int depth)
{
    Board& b = search.board;
    if (i >= kRootPvLength || pv[i] == 0 || depth < 0 || b.ply + 1 >= kPlyCount)
        return;
    b.CompleteKey();
    const PlyState& st = b.Current();
    StorePvEntry(st.fullKeyHigh, st.fullKeyLow, b.ply, pv[i], score, alpha, beta, depth);
    DoMove(b, pv[i]);
    StorePvInHash(search, pv, i + 1, -score, -beta, -alpha, depth - 4);
    UndoMove(b, pv[i]);
}

void FinishThink(Search& search, int s)
{
    Board& b = search.board;
    if (!positionLearning.Recording() || b.plies[0].halfmoveClock > 20)
        return;
    int n = gameKeyHistory.gamePlyCount;
    auto g = [](int k) { return k >= 0 && k <= kMaxGamePlies ? gameMoves.scores[k] : 0; };
    bool learn = false;
    if (n < 2) {
        learn = true;
    } else if (std::abs(g(n - 2) - s) >= 50) {
        learn = true;
    } else if (n >= 4) {
        int swing = std::abs(g(n - 4) - std::abs(g(n - 2)));
        learn = !(swing >= 40 || std::abs(g(n - 2) - s) + swing < 70);
    }
    if (!learn)
        return;
    b.ply = 0;
    b.CompleteKey();
    StoreLearnedPosition(b.plies[0].fullKeyHigh, b.plies[0].fullKeyLow, s, search.iterationDepth * 4 - 4);
}

int Search::Think()
{
    if (storeSituation)
        StoreSituation(("TarnoSituation" + std::to_string(gameKeyHistory.gamePlyCount) + ".bin").c_str());
    SearchSettings& s = searchSettings;
    bookMove = 0;
    PlyState& root = board.plies[0];
    root.hashMove = root.excludedMove = 0;
    root.hashEntry = 0;
    pv.Reset();

    int bookDepth = s.maxBookPly;
    if (StrengthLimit.limited)
        bookDepth = std::max(std::min(bookDepth, StrengthLimit.elo / 40 - 20), 0);
    if (gameKeyHistory.gamePlyCount < bookDepth)
        bookMove = ProbeBook(*this);
    if (bookMove != 0 && !IsUnlimited()) {
        rootMoves.count = 1;
        ResetRootMove(rootMoves.moves[0]);
        rootMoves.moves[0].move = bookMove;
        rootMoves.moves[0].score = 0;
        iterationDepth = 0;
        return 0;
    }

    board.ply = 0;
    nodes = 0;
    tablebaseHits = 0;
    lastInfoTime = 0;
    tablebaseState.probing = true;
    ResetNodeCountdown(*this);
    RebuildExtensionTable();
    rootMoves.count = 0;
    ResetRootMove(rootMoves.moves[0]);
    timeControl.timer.StartWall();
    SetBothStates(bookMove != 0 ? kBookMove : kNormal);
    hashTable.NextGeneration();
    timeControl.gamePlyTotal = startPly + gameKeyHistory.gamePlyCount;
    ClearKillers(board);
    PrepareWorkers();
    AgeHistoryTable();
    window = AspirationWindow{};
    int lastScore = Evaluate(board, -20000, 20000);
    if (!board.whiteToMove)
        lastScore = -lastScore;
    iterationDepth = 0;
    ReportIteration(*this, 0, 0, lastScore, ElapsedMilliseconds(), 0, -20000, 20000);
    tablebaseState.probing = PrepareRootMoves(board, s.tablebaseDepth < 999);
    if (bookMove != 0 && timeControl.pondering.load(std::memory_order_relaxed)) {
        root.moves[0] = bookMove;
        root.legalCount = board.moveCount = 1;
    }
    const int legalRootMoves = root.legalCount;

    int maxDepth = 80;
    // A depth of 0 or below asks for the quickest answer: one iteration.
    if (!s.infiniteMode.load(std::memory_order_relaxed) && depthLimit < 80)
        maxDepth = std::max(depthLimit, 1);
    iterationDepth = 1;
    while (iterationDepth <= maxDepth) {
        deepestPly.store(0, std::memory_order_relaxed);
        int score = 0;
        for (;;) {
            iterationAlpha = window.alpha;
            iterationBeta = window.beta;
            ShareIteration();
            score = SearchRoot(*this, iterationAlpha, iterationBeta, iterationDepth * 4, lastScore);
            AdjustWindow(window, score, iterationDepth);
            UpdateTimeState(score, bookMove != 0, iterationAlpha);
            if (Stopped() || rootMoves.count == 0)
                break;
            const RootMove& first = rootMoves.moves[0];
            if (first.score > first.alpha && first.score < first.beta)
                break;
            // A window no wider than the one just searched gives the same result again.
            if (window.alpha >= iterationAlpha && window.beta <= iterationBeta)
                break;
        }
        // Stopped before a root move got its score: the iteration has no result,
        // and its -20000 is no mate. A board without moves keeps its -20000.
        if (Stopped() && score <= -20000 && rootMoves.count > 0)
            break;
        if (!(Stopped() && score <= -20000))
            RecordIterationScore(iterationDepth, score, board.whiteToMove != 0);
        BoardMove leader = rootMoves.count > 0 ? rootMoves.moves[0].move : 0;
        // A held mated leader shows over UCI as the lower bound it is; XBoard
        // has no bounds, so there it is not shown.
        if (!mateLeaderHeld)
            ReportIteration(*this, leader, iterationDepth, score, ElapsedMilliseconds(), TotalNodes(), iterationAlpha,
                            iterationBeta);
        else if (timeControl.protocolMode == 2)
            ReportIteration(*this, leader, iterationDepth, score, ElapsedMilliseconds(), TotalNodes(), -20000, score);
        lastScore = score;
        if (Stopped())
            break;
        bool unlimited = IsUnlimited();
        if (!unlimited && ((iterationDepth >= 10 && legalRootMoves == 1) || score >= 20000 - iterationDepth ||
                           score <= iterationDepth - 20000 || std::abs(score) == 20000))
            break;
        if (score > iterationAlpha)
            StorePvInHash(*this, rootMoves.moves[0].pv, 0, rootMoves.count > 0 ? rootMoves.moves[0].score : -20000,
                          iterationAlpha, iterationBeta, iterationDepth * 4);
        if (!unlimited && iterationDepth >= 10 && deepestPly.load(std::memory_order_relaxed) * 2 + 5 < iterationDepth)
            break;
        if (iterationDepth >= 7 && timeControl.state != kFailingLow && rootMoves.count > 0 &&
            PvLosesMaterial(rootMoves.moves[0].pv, kRootPvLength) && !Stopped() && timeControl.state != kBookMove)
            SetBothStates(kUnstable);
        if (iterationDepth >= 3 && TimeExceeded(7)) {
            s.stopFlag.store(1, std::memory_order_relaxed);
            break;
        }
        ++iterationDepth;
    }
    FinishThink(*this, lastScore);
    return lastScore;
}

} // namespace tarno
