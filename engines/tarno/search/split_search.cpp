#include "search/split_search.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "board/make_move.h"
#include "platform/sync.h"
#include "search/move_lists.h"
#include "search/pv_pool.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"
#include "search/strength_limit.h"
#include "search/tree_search.h"

namespace tarno {

namespace {

constexpr int kNone = -20000;
constexpr auto kRelaxed = std::memory_order_relaxed;

bool Stopped() { return searchSettings.stopFlag.load(kRelaxed) != 0; }
bool Paused() { return searchSettings.workersPaused.load(kRelaxed); }

// A thread that found nothing to do lets the others run for a moment.
void PauseBetweenScans()
{
    for (int i = 0; i < 16; ++i)
        platform::SpinLock::pause();
    std::this_thread::yield();
}

// Killers are read by threads that join a split while their owner updates them.
BoardMove LoadKiller(const BoardMove& slot) { return std::atomic_ref<BoardMove>(const_cast<BoardMove&>(slot)).load(kRelaxed); }

int LoadIterationDepth(const Search& s)
{
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(s.iterationDepth)).load(kRelaxed);
}

// Is the object working for the node at the ply: its innermost split point is
// that deep and it serves the node there.
bool WorksFor(const Search& x, int ply, const PlyState* node)
{
    return x.split.deepestSplitPly.load(kRelaxed) >= ply && x.split.workNode[ply].load(kRelaxed) == node;
}

// The best split of x deeper than the ply: its score and ply (0 none).
int BestSplitOf(const Search& x, int ply, const Search& assistant, int& bestPly)
{
    int best = 0;
    bestPly = 0;
    int count = std::min(x.split.splitPlyCount.load(kRelaxed), kPlyCount);
    for (int k = 0; k < count; ++k) {
        int q = x.split.splitPlies[k].load(kRelaxed);
        // The owner stands at each ply of its split stack or deeper, so the
        // split to look at is the one at q itself.
        if (q <= ply || q >= kPlyCount)
            continue;
        int s = ScoreSplitPoint(x.split.records[q], q, assistant);
        if (s > best) {
            best = s;
            bestPly = q;
        }
    }
    return best;
}

// Is the entry the last move of a list that has no stage left to generate?
bool IsLastMove(const PlyState& node, int index, int legalCount)
{
    return legalCount >= 2 && node.moves[legalCount - 1] == 0 && index == legalCount - 2;
}

// Generates the stage whose code stands at the list's end: on the taking
// thread's own board (standing on the split position), then into the node's
// list. Under the split's lock.
void ExpandSharedStage(Search& t, PlyState& r, PlyState& node, SplitRecord& sp, const SplitNodeFields& f,
                       int index)
{
    Board& b = t.board;
    int first = sp.legalCount.load(kRelaxed);
    BoardMove code = node.moves[index];
    if (&r != &node) {
        r.hashMove = f.hashMove;
        StoreKiller(r.killers[0], f.killers[0]);
        StoreKiller(r.killers[1], f.killers[1]);
    }
    b.moveCount = first;
    r.legalCount = first;
    if (code == kTacticalStage)
        GenerateTacticalMoves(b);
    else
        GenerateQuietMoves(b);
    int last = r.legalCount;
    if (&r != &node) {
        std::copy(r.moves + first, r.moves + last, node.moves + first);
        std::copy(r.moveScores + first, r.moveScores + last, node.moveScores + first);
    }
    sp.legalCount.store(last, kRelaxed);
}

// Takes the next entry of the split node for the thread; 0 at the end.
// Under the split's lock.
BoardMove TakeNextMove(Search& t, PlyState& r, PlyState& node, Search& owner, SplitRecord& sp,
                       const SplitNodeFields& f)
{
    for (;;) {
        int i = sp.sharedIndex.load(kRelaxed) + 1;
        BoardMove e = node.moves[i];
        if (e == 0)
            return 0;
        sp.sharedIndex.store(i, kRelaxed);
        if (IsStageCode(e)) {
            if (i == sp.legalCount.load(kRelaxed) - 1)
                ExpandSharedStage(t, r, node, sp, f, i);
            continue;
        }
        if (e == f.excludedMove)
            continue;
        sp.movesSearched += 1;
        int legal = sp.legalCount.load(kRelaxed);
        r.moveIndex = i;
        r.movesSearched = sp.movesSearched;
        r.bestScore = sp.bestScore.load(kRelaxed);
        r.alpha = sp.alpha.load(kRelaxed);
        r.legalCount = legal;
        if (IsLastMove(node, i, legal) && node.splitOpen) {
            node.splitOpen = false;
            owner.split.activeSplits.fetch_sub(1, kRelaxed);
        }
        return e;
    }
}

// Before a child search: alpha taken from the split; false when the split
// node has been cut off meanwhile.
bool RefreshAlpha(PlyState& r, const SplitRecord& sp)
{
    r.alpha = sp.alpha.load(kRelaxed);
    return r.alpha < r.beta;
}

void ReplayTo(Board& board, const Board& from, int b)
{
    for (int k = board.ply; k < b; ++k) {
        BoardMove m = from.plies[k].movePlayed;
        if (m != 0)
            DoMove(board, m);
        else
            DoNullMove(board);
    }
}

void TakeBackTo(Board& board, int ply)
{
    while (board.ply > ply) {
        BoardMove m = board.plies[board.ply - 1].movePlayed;
        if (m != 0)
            UndoMove(board, m);
        else
            UndoNullMove(board);
    }
}

} // namespace

SplitArea::SplitArea()
{
    for (auto& p : splitPlies)
        p.store(0, kRelaxed);
    for (auto& n : workNode)
        n.store(nullptr, kRelaxed);
}

void SplitArea::PushWork(const WorkEntry& entry)
{
    workList[workCount++] = entry;
    workNode[entry.ply].store(entry.node, kRelaxed);
    deepestSplitPly.store(entry.ply, kRelaxed);
}

void SplitArea::PopWorkTo(int count)
{
    while (workCount > count) {
        --workCount;
        workNode[workList[workCount].ply].store(nullptr, kRelaxed);
    }
    deepestSplitPly.store(workCount > 0 ? workList[workCount - 1].ply : -1, kRelaxed);
}

void SplitArea::Reset()
{
    PopWorkTo(0);
    splitPlyCount.store(0, kRelaxed);
    activeSplits.store(0, kRelaxed);
    for (SplitRecord& r : records) {
        r.workers.store(0, kRelaxed);
        r.accepting.store(false, kRelaxed);
        r.assistantsLeave.store(false, kRelaxed);
    }
}

bool SplittingEnabled() { return searchSettings.cpuCount > 1 && !StrengthLimit.limited; }

bool SplitAllowed(const Search& search, const PlyState& st)
{
    int active = search.split.activeSplits.load(kRelaxed);
    if (st.bestScore == kNone)
        return false; // the first move is the owner's alone
    if (active > 0 && (st.depth <= 4 * searchSettings.mpmindistleaf || st.nodeKind == kCutNode))
        return false;
    if (active > (search.poolIndex == 0 ? 3 : 2))
        return false;
    if (st.nodeKind != kPvNode) {
        if (st.legalCount - st.moveIndex - 1 <= 1)
            return false;
        if (active > 0 && st.moves[st.legalCount - 1] == kQuietStage && st.moveScores[st.moveIndex] > 0)
            return false;
    }
    return true;
}

int OpenSplit(Search& search, PlyState& st)
{
    SplitArea& area = search.split;
    const int b = search.board.ply;
    SplitRecord& sp = area.records[b];
    SplitNodeFields f;
    f.nodeKind = st.nodeKind;
    f.beta = st.beta;
    f.depth = st.depth;
    f.extensionFlags = st.extensionFlags;
    f.extension = st.extension;
    f.staticEval = st.staticEval;
    f.latePruningAllowed = st.latePruningAllowed;
    f.hashMoveSingular = st.hashMoveSingular;
    f.hashMove = st.hashMove;
    f.excludedMove = st.excludedMove;
    f.killers[0] = st.killers[0];
    f.killers[1] = st.killers[1];
    const int workBefore = area.workCount;

    // Everything a joiner reads is in place before the split takes anyone.
    sp.lock.Enter();
    sp.fields = f;
    sp.node = &st;
    sp.workIndex = workBefore;
    sp.bestMove = st.bestMove;
    sp.movesSearched = st.movesSearched;
    sp.sharedIndex.store(st.moveIndex - 1, kRelaxed);
    sp.legalCount.store(st.legalCount, kRelaxed);
    sp.alpha.store(st.alpha, kRelaxed);
    sp.beta.store(st.beta, kRelaxed);
    sp.bestScore.store(st.bestScore, kRelaxed);
    sp.nodeKind.store(st.nodeKind, kRelaxed);
    sp.assistantsLeave.store(false, kRelaxed);
    st.splitOpen = true;
    area.activeSplits.fetch_add(1, kRelaxed);
    area.PushWork({&st, &sp, b});
    int n = area.splitPlyCount.load(kRelaxed);
    area.splitPlies[n].store(b, kRelaxed);
    area.splitPlyCount.store(n + 1, kRelaxed);
    sp.accepting.store(true, kRelaxed);
    sp.workers.store(1, std::memory_order_release);
    sp.lock.Leave();
    return workBefore;
}

void CloseSplit(Search& search, PlyState& st)
{
    SplitArea& area = search.split;
    SplitRecord& sp = area.records[search.board.ply];
    sp.lock.Enter();
    if (st.splitOpen) {
        st.splitOpen = false;
        area.activeSplits.fetch_sub(1, kRelaxed);
    }
    sp.lock.Leave();
    area.splitPlyCount.store(area.splitPlyCount.load(kRelaxed) - 1, kRelaxed);
}

bool TrySplit(Search& search, PlyState& st)
{
    if (!SplitAllowed(search, st))
        return false;
    const int b = search.board.ply;
    int workBefore = OpenSplit(search, st);
    const SplitNodeFields f = search.split.records[b].fields;
    SplitPointSearch(search, b, st, search, f, workBefore);
    CloseSplit(search, st);
    return true;
}

int ScoreSplitPoint(const SplitRecord& sp, int q, const Search& assistant)
{
    int workers = sp.workers.load(std::memory_order_acquire);
    if (workers <= 0 || !sp.accepting.load(kRelaxed))
        return 0;
    int s = sp.sharedIndex.load(kRelaxed), n = sp.legalCount.load(kRelaxed);
    if (s + 2 >= n)
        return 0;
    const SearchSettings& c = searchSettings;
    int kind = sp.nodeKind.load(kRelaxed);
    int score = 5000 + std::min(s - 2, c.mpmovesplayed) + std::min(0, n - c.mpoptimalmoves - s - 2) +
                std::min(0, LoadIterationDepth(assistant) - c.mpoptimaldepth - q - 2) - 50 * workers;
    if (kind == kPvNode)
        score += 50;
    if (kind == kCutNode)
        score -= 200;
    if (sp.assistantsLeave.load(kRelaxed))
        score -= 100;
    return std::max(score, 1);
}

void CopyPvToOwner(PvPool& owner, int ply, BoardMove move, const PvPool& assistant)
{
    if (ply < 0 || ply >= kPvPlies)
        return;
    int cell = owner.head[ply];
    owner.cells[cell].move = move;
    if (ply + 1 >= kPvPlies)
        return;
    for (int from = assistant.head[ply + 1], k = ply + 1; k < kPvPlies && from >= 0; ++k) {
        cell = owner.cells[cell].link;
        if (cell < 0)
            break;
        BoardMove m = assistant.cells[from].move;
        owner.cells[cell].move = m;
        if (m == 0)
            break;
        from = assistant.cells[from].link;
    }
}

void SplitPointSearch(Search& t, int b, PlyState& node, Search& owner, const SplitNodeFields& f, int workBefore)
{
    Board& board = t.board;
    SplitRecord& sp = owner.split.records[b];
    const bool isOwner = &t == &owner;
    const int standing = board.ply;
    if (!isOwner) {
        ReplayTo(board, owner.board, b);
        PlyState& r = board.Current();
        r.nodeKind = f.nodeKind;
        r.beta = f.beta;
        r.extensionFlags = f.extensionFlags;
        r.extension = f.extension;
        r.depth = f.depth;
        r.staticEval = f.staticEval;
        r.latePruningAllowed = f.latePruningAllowed;
        r.hashMove = f.hashMove;
        r.hashMoveSingular = f.hashMoveSingular;
        r.excludedMove = f.excludedMove;
    }
    PlyState& r = board.Current();
    const int nodeClass = f.nodeKind == kPvNode ? 0 : 1;
    const int checks = searchSettings.checksInQuiescence;

    for (;;) {
        sp.lock.Enter();
        BoardMove e = TakeNextMove(t, r, node, owner, sp, f);
        sp.lock.Leave();
        if (e == 0)
            break;
        if (!MakeSearchMove(board, r, e, nodeClass))
            continue;
        PlyState& child = board.Current();
        int score = kNone;
        bool cutMeanwhile = false;
        if (r.childDepth < 4) {
            int kind = r.nodeKind == kPvNode ? kPvNode : r.nodeKind == kCutNode || r.nodeKind == kVerifyNode ? kAllNode
                                                                                                           : kCutNode;
            OpenQuiescenceChild(child, -r.beta, -r.alpha, kind);
            score = -Quiesce(t, checks);
            r.searchMode = score > r.alpha && r.childDepth + r.reduction > 0 ? 3 : 0;
            if (r.searchMode == 3)
                sp.assistantsLeave.store(true, kRelaxed);
        }
        if (r.searchMode == 1) {
            if (!RefreshAlpha(r, sp)) {
                cutMeanwhile = true;
            } else {
                PrepareChildZeroWindow(child, r);
                score = -SearchNode(t);
                r.searchMode = score > r.alpha ? 2 : 0;
                if (r.searchMode == 2)
                    sp.assistantsLeave.store(true, kRelaxed);
            }
        }
        r.childDepth += r.reduction;
        r.reduction = 0;
        if (r.searchMode == 2 && !cutMeanwhile) {
            if (!RefreshAlpha(r, sp)) {
                cutMeanwhile = true;
            } else {
                PrepareChildZeroWindow(child, r);
                score = -SearchNode(t);
                r.searchMode = score > r.alpha && score < r.beta ? 3 : 0;
            }
        }
        if (r.searchMode == 3 && !cutMeanwhile) {
            if (!RefreshAlpha(r, sp)) {
                cutMeanwhile = true;
            } else {
                PrepareChildFullWindow(child, r);
                score = -SearchNode(t);
            }
        }
        UndoMove(board, e);
        if (cutMeanwhile)
            break;
        if (Stopped()) {
            // A child stopped before any score of its own answers 20000.
            sp.lock.Enter();
            if (score != 20000 && score > sp.bestScore.load(kRelaxed))
                sp.bestScore.store(score, kRelaxed);
            sp.lock.Leave();
            break;
        }
        if (score > sp.bestScore.load(kRelaxed) && sp.alpha.load(kRelaxed) < r.beta) {
            sp.lock.Enter();
            if (score > sp.bestScore.load(kRelaxed) && sp.alpha.load(kRelaxed) < r.beta) {
                sp.bestScore.store(score, kRelaxed);
                if (score > sp.alpha.load(kRelaxed)) {
                    sp.alpha.store(score, kRelaxed);
                    sp.bestMove = e;
                    if (score < r.beta) {
                        if (isOwner)
                            RecordPv(t, e);
                        else
                            CopyPvToOwner(owner.pv, b, e, t.pv);
                    }
                }
            }
            sp.lock.Leave();
        }
        if (sp.alpha.load(kRelaxed) >= r.beta || SplitAbandoned(t))
            break;
        if (!isOwner && (sp.assistantsLeave.load(kRelaxed) || f.nodeKind == kCutNode))
            break;
    }

    if (!isOwner)
        TakeBackTo(board, standing);
    sp.lock.Enter();
    if (isOwner || sp.alpha.load(kRelaxed) >= sp.beta.load(kRelaxed))
        sp.accepting.store(false, kRelaxed);
    else
        sp.assistantsLeave.store(true, kRelaxed);
    t.split.PopWorkTo(workBefore);
    sp.workers.fetch_sub(1, std::memory_order_acq_rel);
    sp.lock.Leave();
}

bool JoinSplitPoint(Search& t, int ownerIndex, int b, bool fromHelpLoop, int standing)
{
    Search& owner = SearchPool(ownerIndex);
    if (&owner == &t || b <= standing || b >= kPlyCount)
        return false;
    SplitRecord& sp = owner.split.records[b];
    auto takesUs = [&] {
        if (sp.workers.load(std::memory_order_acquire) <= 0 || !sp.accepting.load(kRelaxed))
            return false;
        if (fromHelpLoop && t.split.records[standing].workers.load(std::memory_order_acquire) <= 0)
            return false;
        return standing == 0 || WorksFor(owner, standing, &t.board.plies[standing]);
    };
    if (!takesUs())
        return false;
    sp.lock.Enter();
    if (!takesUs()) {
        sp.lock.Leave();
        return false;
    }
    sp.workers.fetch_add(1, kRelaxed);
    const SplitNodeFields f = sp.fields;
    PlyState& node = *sp.node;
    SplitArea& own = t.split;
    const int workBefore = own.workCount;
    int lastPly = own.workCount > 0 ? own.workList[own.workCount - 1].ply : -1;
    for (int i = 0; i <= sp.workIndex; ++i)
        if (owner.split.workList[i].ply > lastPly)
            own.PushWork(owner.split.workList[i]);
    // The owner moves on below the split: the split ply stands for its own.
    for (int k = std::max(0, b - 2), last = std::min(standing + 5, kPlyCount - 1); k <= last; ++k)
        for (int j = 0; j < 2; ++j)
            StoreKiller(t.board.plies[k].killers[j], LoadKiller(owner.board.plies[k].killers[j]));
    sp.lock.Leave();

    t.idle = false;
    SplitPointSearch(t, b, node, owner, f, workBefore);
    t.idle = true;
    return true;
}

bool ChooseSplit(const Search& h, int standing, int& ownerIndex, int& ply)
{
    for (int i = 0; i < searchSettings.cpuCount && i < kSearchPoolSize; ++i) {
        const Search& x = SearchPool(i);
        if (&x == &h)
            continue;
        if (standing > 0 && !WorksFor(x, standing, &h.board.plies[standing]))
            continue;
        int q = 0;
        int best = BestSplitOf(x, standing, h, q);
        if (q > 0 && best > 0) {
            ownerIndex = i;
            ply = q;
            return true;
        }
    }
    return false;
}

void HelpAtSplitNode(Search& search, PlyState& st)
{
    const int p = search.board.ply;
    SplitRecord& own = search.split.records[p];
    search.idle = true;
    while (own.workers.load(std::memory_order_acquire) > 0) {
        bool joined = false;
        if (!SplitAbandoned(search)) {
            int best = 0, bestOwner = -1, bestPly = 0;
            for (int i = 0; i < searchSettings.cpuCount && i < kSearchPoolSize; ++i) {
                const Search& x = SearchPool(i);
                if (&x == &search || !WorksFor(x, p, &st))
                    continue;
                int q = 0;
                int s = BestSplitOf(x, p, search, q);
                if (s > best) {
                    best = s;
                    bestOwner = i;
                    bestPly = q;
                }
            }
            if (best > 0)
                joined = JoinSplitPoint(search, bestOwner, bestPly, true, p);
        }
        if (!joined)
            PauseBetweenScans();
    }
    search.idle = false;

    own.lock.Enter();
    st.bestScore = own.bestScore.load(kRelaxed);
    st.alpha = own.alpha.load(kRelaxed);
    st.bestMove = own.bestMove;
    st.movesSearched = own.movesSearched;
    st.legalCount = own.legalCount.load(kRelaxed);
    st.sharedIndex = own.sharedIndex.load(kRelaxed);
    // Killers and history see the moves before the cutoff move, or all that were handed out.
    st.moveIndex = std::min(st.sharedIndex + 1, st.legalCount);
    if (st.bestScore >= st.beta && st.bestMove != 0)
        for (int i = 0; i < st.moveIndex; ++i)
            if (st.moves[i] == st.bestMove) {
                st.moveIndex = i;
                break;
            }
    own.lock.Leave();
}

bool SplitAbandoned(const Search& search)
{
    const SplitArea& a = search.split;
    for (int i = 0; i < a.workCount; ++i) {
        const SplitRecord& sp = *a.workList[i].split;
        if (sp.alpha.load(kRelaxed) >= sp.beta.load(kRelaxed))
            return true;
    }
    return false;
}

void CopyBoardState(const Board& from, Board& to)
{
    to.pieceTotal = from.pieceTotal;
    std::copy(std::begin(from.pieceCount), std::end(from.pieceCount), to.pieceCount);
    for (int code = 0; code < 13; ++code)
        for (int i = 0; i < from.pieceCount[code] && i < 16; ++i)
            to.pieceSquares[code * 16 + i] = from.pieceSquares[code * 16 + i];
    std::copy(std::begin(from.attacks), std::end(from.attacks), to.attacks);
    std::copy(std::begin(from.squares), std::end(from.squares), to.squares);
    std::copy(std::begin(from.codes), std::end(from.codes), to.codes);
    const int p = from.ply;
    to.ply = p;
    for (int k = 0; k < p; ++k) {
        to.plies[k].captured = from.plies[k].captured;
        to.plies[k].hashHigh = from.plies[k].hashHigh;
        to.plies[k].hashLow = from.plies[k].hashLow;
        to.plies[k].movePlayed = from.plies[k].movePlayed;
    }
    const PlyState& s = from.plies[p];
    PlyState& d = to.plies[p];
    d.halfmoveClock = s.halfmoveClock;
    d.checkWeights = s.checkWeights;
    d.epSquare = s.epSquare;
    d.castling = s.castling;
    d.captured = s.captured;
    d.legalCount = s.legalCount;
    d.hashHigh = s.hashHigh;
    d.hashLow = s.hashLow;
    d.pawnHashHigh = s.pawnHashHigh;
    d.pawnHashLow = s.pawnHashLow;
    d.plyLimit = s.plyLimit;
    d.materialSignature = s.materialSignature;
    d.openingSquareSum = s.openingSquareSum;
    d.endgameSquareSum = s.endgameSquareSum;
    to.material = from.material;
    to.whiteToMove = from.whiteToMove;
}

void Search::PrepareWorkers()
{
    for (int i = 1; i < searchSettings.cpuCount && i < kSearchPoolSize; ++i) {
        Search& worker = SearchPool(i);
        if (&worker == this)
            continue;
        for (PlyState& st : worker.board.plies)
            st.killers[0] = st.killers[1] = 0;
        worker.nodes = 0;
        worker.tablebaseHits = 0;
        worker.board.ply = 0;
        CopyBoardState(board, worker.board);
    }
}

void Search::ShareIteration()
{
    for (int i = 0; i < kSearchPoolSize; ++i) {
        Search& worker = SearchPool(i);
        if (&worker == this)
            continue;
        std::atomic_ref<std::int32_t>(worker.iterationDepth).store(iterationDepth, kRelaxed);
        worker.iterationAlpha = iterationAlpha;
        worker.iterationBeta = iterationBeta;
        worker.board.plies[0].plyLimit = iterationDepth * searchSettings.extensionFactor;
    }
}

void Search::HelpSearch()
{
    idle = true;
    if (Paused())
        return;
    for (;;) {
        int owner = 0, ply = 0;
        // A worker waits at ply 0: it has no node of its own.
        if (ChooseSplit(*this, 0, owner, ply)) {
            idle = false;
            JoinSplitPoint(*this, owner, ply, false, 0);
            idle = true;
        } else {
            PauseBetweenScans();
        }
        if (Paused())
            return;
    }
}

namespace {

bool InPool(const Search& s)
{
    return s.poolIndex >= 0 && s.poolIndex < kSearchPoolSize && &SearchPool(s.poolIndex) == &s;
}

} // namespace

std::int64_t Search::TotalNodes() const
{
    if (!InPool(*this))
        return nodes.load(kRelaxed);
    std::int64_t sum = 0;
    for (int i = 0; i < searchSettings.cpuCount && i < kSearchPoolSize; ++i)
        sum += SearchPool(i).nodes.load(kRelaxed);
    return sum;
}

std::int64_t Search::TotalTablebaseHits() const
{
    if (!InPool(*this))
        return tablebaseHits.load(kRelaxed);
    std::int64_t sum = 0;
    for (int i = 0; i < searchSettings.cpuCount && i < kSearchPoolSize; ++i)
        sum += SearchPool(i).tablebaseHits.load(kRelaxed);
    return sum;
}

int ThinkWithWorkers(Search& main, int threads)
{
    threads = std::clamp(threads, 1, kSearchPoolSize);
    searchSettings.cpuCount = threads;
    searchSettings.workersPaused = false;
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back([i] { SearchPool(i).HelpSearch(); });
    main.idle = false;
    int score = main.Think();
    main.idle = true;
    searchSettings.workersPaused = true;
    for (std::thread& w : workers)
        w.join();
    return score;
}

} // namespace tarno
