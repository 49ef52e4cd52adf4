#include "search/tree_search.h"

#include <algorithm>
#include <cstdlib>

#include "board/attack_tests.h"
#include "board/make_move.h"
#include "eval/evaluation.h"
#include "eval/mate_in_one.h"
#include "eval/piece_tables.h"
#include "search/hash_table.h"
#include "search/move_lists.h"
#include "search/position_learning.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"
#include "search/split_search.h"
#include "search/strength_limit.h"
#include "search/tablebase_glue.h"
#include "search/time_control.h"

namespace tarno {

bool MoverKingAttacked(const Board& b)
{
    // Called after the move: the mover is the side no longer to move.
    return b.whiteToMove ? (b.attacks[b.BlackKingSquare()] & 0xffu) != 0
                         : (b.attacks[b.WhiteKingSquare()] & 0xff00u) != 0;
}

void OpenQuiescenceChild(PlyState& child, int alpha, int beta, int kind)
{
    child.alpha = alpha;
    child.beta = beta;
    child.entryAlpha = alpha;
    child.nodeKind = kind;
    child.bestMove = 0;
    child.hashMove = 0;
    child.staticEval = -20000;
}

void RecordPv(Search& s, BoardMove m)
{
    if (s.board.ply < kPvPlies)
        s.pv.RecordPvMove(s.board.ply, m);
}

namespace {

constexpr int kNone = -20000;

bool Stopped() { return searchSettings.stopFlag.load(std::memory_order_relaxed) != 0; }

bool InCheck(const Board& b) { return b.Current().checkWeights != 0; }

void CountNode(Search& s)
{
    s.nodes.store(s.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    int p = s.board.ply;
    if (p > deepestPly.load(std::memory_order_relaxed))
        deepestPly.store(p, std::memory_order_relaxed);
}

void CountDown(Search& s)
{
    if (s.nodeCountdown-- <= 0 && s.poolIndex == 0)
        PeriodicCheck(s, 0);
}

void ClearPvHead(Search& s)
{
    int p = s.board.ply;
    if (p < kPvPlies)
        s.pv.cells[s.pv.head[p]].move = 0;
}

// Static evaluation for the side to move.
int StaticEvaluation(Board& b, int alpha, int beta)
{
    return b.whiteToMove ? Evaluate(b, alpha, beta) : -Evaluate(b, -beta, -alpha);
}

// Quiescence children: PV below PV, CUT below ALL, ALL otherwise.
int QuiescenceChildKind(int kind) { return kind == kPvNode ? kPvNode : kind == kAllNode ? kCutNode : kAllNode; }

// The fields a re-entered record (inner search, razoring, verification) restores.
struct SavedNode {
    explicit SavedNode(const PlyState& st)
        : alpha(st.alpha), entryAlpha(st.entryAlpha), beta(st.beta), depth(st.depth), nodeKind(st.nodeKind),
          mateThreat(st.mateThreat), iidAllowed(st.iidAllowed), nullMoveAllowed(st.nullMoveAllowed),
          extensionFlags(st.extensionFlags), bestMove(st.bestMove), latePruningAllowed(st.latePruningAllowed),
          staticEval(st.staticEval), hashMove(st.hashMove)
    {
    }
    void Restore(PlyState& st, bool withHashMove) const
    {
        st.alpha = alpha;
        st.entryAlpha = entryAlpha;
        st.beta = beta;
        st.depth = depth;
        st.nodeKind = nodeKind;
        st.mateThreat = mateThreat;
        st.iidAllowed = iidAllowed;
        st.nullMoveAllowed = nullMoveAllowed;
        st.extensionFlags = extensionFlags;
        st.bestMove = bestMove;
        st.latePruningAllowed = latePruningAllowed;
        st.staticEval = staticEval;
        if (withHashMove)
            st.hashMove = hashMove;
    }
    int alpha, entryAlpha, beta, depth, nodeKind;
    bool mateThreat, iidAllowed, nullMoveAllowed;
    int extensionFlags;
    BoardMove bestMove;
    bool latePruningAllowed;
    int staticEval;
    BoardMove hashMove;
};

// Searches the same record again with a new window, depth and kind.
int ReenterNode(Search& s, PlyState& st, int alpha, int beta, int depth, int kind, bool nullMove, BoardMove excluded)
{
    st.alpha = alpha;
    st.entryAlpha = alpha;
    st.beta = beta;
    st.depth = depth;
    st.nodeKind = kind;
    st.bestMove = 0;
    st.nullMoveAllowed = nullMove;
    st.iidAllowed = true;
    st.latePruningAllowed = false;
    st.hashMove = 0;
    st.extensionFlags = 0;
    st.mateThreat = false;
    st.noReduction = false;
    st.staticEval = kNone;
    st.excludedMove = excluded;
    return SearchNode(s);
}

int MarginRow(int depth) { return depth < 8 ? 0 : depth < 12 ? 1 : 2; }

bool IsDraw(const Board& b, const PlyState& st)
{
    if ((st.materialSignature & kDeadDraw) == kDeadDraw)
        return true;
    if (st.halfmoveClock < 4)
        return false;
    int p = b.ply;
    if (st.halfmoveClock + startHalfmoveClock >= 100)
        return true;
    for (int back = 4; back <= p && back <= st.halfmoveClock; back += 2) {
        const PlyState& up = b.plies[p - back];
        if (up.hashHigh == st.hashHigh && up.hashLow == st.hashLow)
            return true;
    }
    if (st.halfmoveClock > p) {
        const GameKeyHistory& h = gameKeyHistory;
        int rootClock = b.plies[0].halfmoveClock;
        for (int k = 2 - (p % 2); k <= rootClock && h.gamePlyCount - k >= 0; k += 2)
            if (h.high[h.gamePlyCount - k] == st.hashHigh && h.low[h.gamePlyCount - k] == st.hashLow)
                return true;
    }
    return false;
}

bool HasPieces(const Board& b, bool white)
{
    int c = white ? 0 : 1;
    return b.pieceCount[kWhiteBishop + c] + b.pieceCount[kWhiteRook + c] + b.pieceCount[kWhiteQueen + c] > 0;
}

// A move onto the square of the opponent's last move that takes back what it took.
bool IsRecapture(const Board& b, int ply, BoardMove move)
{
    if (ply < 1)
        return false;
    BoardMove last = b.plies[ply - 1].movePlayed;
    if (last == 0 || MoveTo(move) != MoveTo(last))
        return false;
    if (MovePromotion(last) != 0)
        return true;
    int value = PieceUnitValue[MoveCaptured(move)];
    if (value != PieceUnitValue[MoveCaptured(last)])
        return false;
    if (ply >= 2) {
        BoardMove earlier = b.plies[ply - 2].movePlayed;
        if (earlier != 0 && MoveTo(earlier) == MoveTo(move) && PieceUnitValue[MoveCaptured(earlier)] == value)
            return false;
    }
    return true;
}

// After the move: a pawn that reached its fifth rank or beyond, with no enemy
// pawn ahead on its own or a neighbouring file, on a square that is safe.
bool IsSafePassedPawnAdvance(const Board& b, BoardMove move)
{
    int piece = MovePiece(move);
    if (MovePromotion(move) != 0 || (piece != kWhitePawn && piece != kBlackPawn))
        return false;
    bool white = piece == kWhitePawn;
    int to = MoveTo(move), rank = RankOf(to), file = FileOf(to);
    if (white ? rank < 4 || rank > 6 : rank > 3 || rank < 1)
        return false;
    int enemy = white ? kBlackPawn : kWhitePawn;
    for (int i = 0; i < b.pieceCount[enemy]; ++i) {
        int s = b.pieceSquares[enemy * 16 + i];
        if (std::abs(FileOf(s) - file) <= 1 && (white ? RankOf(s) > rank : RankOf(s) < rank))
            return false;
    }
    AttackWord own = white ? 0xffu : 0xff00u, other = white ? 0xff00u : 0xffu;
    return (b.attacks[to] & own) != 0 || (b.attacks[to] & other) == 0;
}

} // namespace

bool MakeSearchMove(Board& b, PlyState& st, BoardMove e, int nodeClass)
{
    st.reduction = GetReduction(b, st, e);
    if (CanPruneLateMove(b, st, e))
        return false;
    DoMove(b, e);
    if (MoverKingAttacked(b)) {
        UndoMove(b, e);
        return false;
    }
    const int p = b.ply - 1;
    const PlyState& child = b.Current();
    st.extensionFlags &= 6;
    if (child.checkWeights != 0)
        st.extensionFlags |= 1;
    if (IsRecapture(b, p, e))
        st.extensionFlags |= 32;
    if (IsSafePassedPawnAdvance(b, e))
        st.extensionFlags |= 16;
    if (st.hashMoveSingular && e == st.hashMove)
        st.extensionFlags |= 8;
    st.extension = extensions.table[nodeClass][st.extensionFlags];
    if (st.extension != 0)
        st.reduction = 0;
    st.childDepth = st.extension - st.reduction + st.depth - 4;
    if (b.ply >= st.plyLimit) {
        st.reduction = 0;
        st.childDepth = 0;
    }
    st.searchMode = st.bestScore == -20000 ? 3 : st.reduction > 0 ? 1 : 2;
    if (st.nodeKind == kCutNode && st.movesSearched > searchSettings.mpmaxcutamount)
        st.nodeKind = kAllNode;
    return true;
}

void UpdateKillersAndHistory(PlyState& st, bool inCheck)
{
    BoardMove best = st.bestMove;
    if (best == 0 || MoveIsNoisy(best))
        return;
    if (best != st.killers[0]) {
        StoreKiller(st.killers[1], st.killers[0]);
        StoreKiller(st.killers[0], best);
    }
    if (inCheck)
        return;
    int d = std::min(st.depth, 20);
    int bonus = d * d / 4;
    int h = HistoryValue(best);
    if (h < 0)
        h /= 2;
    SetHistoryValue(best, h + bonus);
    for (int i = 0; i < st.moveIndex; ++i) {
        BoardMove m = st.moves[i];
        if (m == 0 || IsStageCode(m) || MoveIsNoisy(m))
            continue;
        int v = HistoryValue(m);
        if (v > 0)
            v /= 2;
        SetHistoryValue(m, v - bonus);
    }
}

// Opens the list of the node: hash move first, stages to come.
void StartMoveList(Board& b, PlyState& st, bool inCheck)
{
    b.moveCount = 0;
    if (st.hashMove != 0) {
        st.moves[0] = st.hashMove;
        st.moveScores[0] = 0;
        b.moveCount = 1;
    }
    if (inCheck) {
        GenerateEvasions(b, st.hashMove);
    } else if (st.hashMove != 0) {
        st.moves[1] = kTacticalStage;
        b.moveCount = 2;
        st.legalCount = 2;
    } else {
        GenerateTacticalMoves(b);
    }
    if (searchSettings.traceEnabled)
        for (int i = 0; i < st.legalCount; ++i)
            ExpandStage(b, st, i);
}

bool ExpandStage(Board& b, PlyState& st, int index)
{
    BoardMove e = st.moves[index];
    if (!IsStageCode(e))
        return false;
    if (index == st.legalCount - 1) {
        b.moveCount = st.legalCount;
        if (e == kTacticalStage)
            GenerateTacticalMoves(b);
        else
            GenerateQuietMoves(b);
    }
    return true;
}


int DrawScore(int ply) { return ply % 2 == 0 ? searchSettings.contempt : -searchSettings.contempt; }

int RazorMargin(int depth, int hint)
{
    static const int kMargins[3][7] = {
        {250, 250, 250, 300, 350, 600, 800},
        {300, 350, 400, 650, 900, 1200, 2000},
        {250, 300, 350, 600, 950, 1250, 40000},
    };
    hint = std::max(hint, 0);
    return hint >= 7 ? 40000 : kMargins[MarginRow(depth)][hint];
}

int StaticCutoffMargin(int depth, int hint)
{
    static const int kMargins[3][15] = {
        {200, 200, 200, 200, 200, 200, 250, 300, 300, 350, 400, 550, 850, 850, 950},
        {200, 200, 200, 200, 200, 250, 300, 400, 500, 600, 950, 1150, 1550, 1600, 40000},
        {250, 250, 250, 250, 250, 300, 400, 700, 900, 1050, 1950, 2000, 40000, 40000, 40000},
    };
    hint = std::max(hint, 0);
    return hint >= 15 ? 40000 : kMargins[MarginRow(depth)][hint];
}

bool GivesDirectCheck(const Board& b, BoardMove move)
{
    int piece = MovePiece(move), from = MoveFrom(move), to = MoveTo(move);
    int placed = MovePromotion(move) != 0 ? MovePromotion(move) : piece;
    if (IsCastlingMove(move))
        return false;
    int king = IsWhiteCode(placed) ? b.BlackKingSquare() : b.WhiteKingSquare();
    int step = AttackDirection[placed][king - to + 128];
    if (step == kNoDirection)
        return false;
    if (step == 0)
        return true;
    for (int s = to + step; s != king; s += step)
        if (b.codes[s] != kEmpty && s != from)
            return false;
    return true;
}

void DoNullMove(Board& b)
{
    OpenNextPly(b, 0);
    b.Current().movePlayed = 0;
    b.whiteToMove ^= 1;
}

void UndoNullMove(Board& b)
{
    b.ply -= 1;
    b.whiteToMove ^= 1;
}

bool TryStaticCutoff(PlyState& st, Search& search)
{
    if (st.depth > 13 || st.nodeKind == kPvNode)
        return false;
    int hint = st.attackHints[search.board.whiteToMove ? 1 : 0];
    st.value = st.staticEval - StaticCutoffMargin(st.depth, hint);
    if (st.value < st.beta)
        return false;
    if (std::abs(st.staticEval) > kMateBound)
        st.value = st.beta;
    return true;
}

bool TryRazoring(Search& search, PlyState& st)
{
    Board& b = search.board;
    st.latePruningAllowed = false;
    if (!searchSettings.razoringEnabled || st.nodeKind == kPvNode)
        return false;
    int ownUnits = b.whiteToMove ? b.eval.whiteAttackUnits : b.eval.blackAttackUnits;
    if (ownUnits <= 12)
        st.latePruningAllowed = true;
    if (st.depth > 15 || st.hashMove != 0)
        return false;
    int hint = st.attackHints[b.whiteToMove ? 0 : 1];
    int t = st.beta - RazorMargin(st.depth, hint);
    if (t <= -20000)
        return false;
    SavedNode saved(st);
    st.alpha = t - 1;
    st.entryAlpha = t - 1;
    st.beta = t;
    st.nodeKind = kAllNode;
    st.value = Quiesce(search, searchSettings.checksInQuiescence);
    saved.Restore(st, false);
    st.hashMove = 0;
    st.noReduction = false;
    return st.value < t;
}

bool TryNullMove(Search& search, PlyState& st)
{
    Board& b = search.board;
    int p = b.ply;
    bool white = b.whiteToMove != 0;
    if (!st.nullMoveAllowed || st.depth <= 5 || st.beta <= p - 20000 || st.staticEval + 400 < st.beta ||
        search.iterationDepth <= 3 || !HasPieces(b, white))
        return false;
    if (FindMateInOne(b, !white) > 0) {
        st.mateThreat = true;
        return false;
    }
    if (TryStaticCutoff(st, search))
        return true;
    int r = st.depth < 20 ? 12 : 12 + 4 * (st.depth / 16);
    st.childDepth = st.depth - r;
    DoNullMove(b);
    PlyState& child = b.Current();
    child.alpha = -st.beta;
    child.beta = 1 - st.beta;
    child.depth = st.childDepth;
    child.nodeKind = kCutNode;
    PrepareChild(child);
    child.nullMoveAllowed = false;
    st.value = -SearchNode(search);
    UndoNullMove(b);
    if (st.value < st.beta || st.nodeKind == kPvNode) {
        if (st.value == (p + 2) - 20000)
            st.mateThreat = true;
        return false;
    }
    int verifyReduction = std::max(r + 4, 20);
    if (st.depth - verifyReduction <= 0)
        return true;
    SavedNode saved(st);
    int beta = st.beta;
    int result = ReenterNode(search, st, beta - 1, beta, st.depth - verifyReduction, kVerifyNode, false, 0);
    saved.Restore(st, true);
    st.excludedMove = 0;
    st.noReduction = false;
    st.value = result;
    return result >= beta;
}

bool NodePrologue(Search& search, PlyState& st)
{
    Board& b = search.board;
    int p = b.ply;
    st.value = st.alpha;
    if (st.alpha >= 20000 - p) {
        st.value = (st.alpha - p) % 2 == 0 ? st.alpha - 1 : st.alpha;
        return true;
    }
    if (st.beta <= p - 20000) {
        st.value = (st.beta + p) % 2 != 0 ? st.beta + 1 : st.beta;
        return true;
    }
    if (p >= 254)
        return true;
    if (st.depth >= 4 && SplitAbandoned(search))
        return true;
    ClearPvHead(search);
    CountDown(search);
    if (Stopped())
        return true;
    CountNode(search);
    if (IsDraw(b, st)) {
        st.value = DrawScore(p);
        return true;
    }
    bool inCheck = st.checkWeights != 0;
    if (st.depth >= 10 && !inCheck) {
        int mate = FindMateInOne(b, b.whiteToMove != 0);
        if (mate > 0) {
            st.value = mate;
            return true;
        }
    }
    if (ProbeHashTable(search))
        return true;
    if (st.depth >= 4 && positionLearning.Learning()) {
        int score = 0;
        b.CompleteKey();
        if (LookupLearnedPosition(st.fullKeyHigh, st.fullKeyLow, p, st.depth, score, true)) {
            st.value = score;
            return true;
        }
    }
    if (ProbeTablebaseInSearch(search))
        return true;
    if (inCheck)
        return false;
    st.staticEval = StaticEvaluation(b, st.alpha, st.beta);
    st.kingAttackUnits[0] = b.eval.blackAttackUnits;
    st.kingAttackUnits[1] = b.eval.whiteAttackUnits;
    ComputeSearchHints(b, st);
    if (TryRazoring(search, st))
        return true;
    if (st.hashEntry != 0) {
        int s = ScoreFromHash(HashScore(st.hashEntry), p);
        std::uint32_t bound = HashBound(st.hashEntry);
        if ((bound == kBoundLower || bound == kBoundExact) && s > st.staticEval)
            st.staticEval = s;
        if ((bound == kBoundUpper || bound == kBoundExact) && s < st.staticEval)
            st.staticEval = s;
    }
    return TryNullMove(search, st);
}

int SearchNode(Search& search)
{
    Board& b = search.board;
    PlyState& st = b.Current();
    const int p = b.ply;
    if (st.depth < 4 || p >= st.plyLimit)
        return Quiesce(search, searchSettings.checksInQuiescence);
    if (NodePrologue(search, st))
        return st.value;
    bool inCheck = st.checkWeights != 0;

    // Internal iterative deepening.
    if (st.hashMove == 0 && st.iidAllowed && st.nullMoveAllowed &&
        ((st.nodeKind == kPvNode && st.depth > 12) || (st.nodeKind == kCutNode && st.depth > 24))) {
        SavedNode saved(st);
        int depth = st.nodeKind == kPvNode ? st.depth - 8 : st.depth / 2;
        ReenterNode(search, st, st.alpha, st.beta, depth, st.nodeKind, true, 0);
        BoardMove found = st.bestMove;
        saved.Restore(st, false);
        st.hashMove = found;
    }

    // Singular test of the hash move.
    st.hashMoveSingular = false;
    if (st.excludedMove == 0 && st.hashEntry != 0 && st.hashMove != 0 &&
        st.depth >= (st.nodeKind == kPvNode ? 24 : 32)) {
        std::uint32_t bound = HashBound(st.hashEntry);
        int s = ScoreFromHash(HashScore(st.hashEntry), p);
        if ((bound == kBoundLower || bound == kBoundExact) && HashDepth(st.hashEntry) >= st.depth - 12 &&
            std::abs(s - 40) <= kMateBound) {
            SavedNode saved(st);
            st.singularBound = s - 40;
            int bound40 = st.singularBound;
            int result = ReenterNode(search, st, bound40 - 1, bound40, st.depth / 2, kAllNode, false, st.hashMove);
            saved.Restore(st, true);
            st.excludedMove = 0;
            st.noReduction = false;
            st.hashMoveSingular = result < bound40;
        }
    }

    st.value = kNone;
    st.bestScore = kNone;
    StartMoveList(b, st, inCheck);
    if (inCheck && st.legalCount == 2)
        st.extensionFlags |= 4;
    const int nodeClass = st.nodeKind == kPvNode ? 0 : 1;

    st.moveIndex = 0;
    st.movesSearched = 0;
    bool split = false;
    for (;; ++st.moveIndex) {
        BoardMove e = st.moves[st.moveIndex];
        if (ExpandStage(b, st, st.moveIndex))
            continue;
        if (e == 0)
            break;
        if (e == st.excludedMove)
            continue;
        if (st.depth >= 8 && SplittingEnabled() && TrySplit(search, st)) {
            split = true;
            break;
        }
        st.movesSearched += 1;
        if (!MakeSearchMove(b, st, e, nodeClass))
            continue;
        PlyState& child = b.Current();
        int score = kNone;
        if (st.childDepth < 4) {
            int kind = st.nodeKind == kPvNode ? kPvNode : st.nodeKind == kCutNode ? kAllNode : kCutNode;
            OpenQuiescenceChild(child, -st.beta, -st.alpha, kind);
            score = -Quiesce(search, searchSettings.checksInQuiescence);
            st.searchMode = score > st.alpha && st.childDepth + st.reduction > 0 ? 3 : 0;
        }
        if (st.searchMode == 1) {
            PrepareChildZeroWindow(child, st);
            score = -SearchNode(search);
            st.searchMode = score > st.alpha ? 2 : 0;
        }
        st.childDepth += st.reduction;
        st.reduction = 0;
        if (st.searchMode == 2) {
            PrepareChildZeroWindow(child, st);
            score = -SearchNode(search);
            st.searchMode = score > st.alpha && (score < st.beta || st.nodeKind == kPvNode) ? 3 : 0;
        }
        if (st.searchMode == 3) {
            PrepareChildFullWindow(child, st);
            score = -SearchNode(search);
        }
        UndoMove(b, e);
        st.value = score;
        if (Stopped()) {
            if (score != 20000 && score > st.bestScore)
                st.bestScore = score;
            break;
        }
        if (score > st.bestScore) {
            st.bestScore = score;
            if (score > st.alpha) {
                st.alpha = score;
                st.bestMove = e;
                if (score >= st.beta)
                    break;
                RecordPv(search, e);
            }
        }
    }

    if (split)
        HelpAtSplitNode(search, st);
    if (SplitAbandoned(search))
        return st.alpha;
    if (Stopped())
        return st.bestScore;
    if (st.bestScore == kNone)
        return inCheck ? p - 20000 : 0;
    if (st.excludedMove != 0)
        return st.bestScore;
    UpdateKillersAndHistory(st, inCheck);
    if (st.bestMove == 0)
        st.bestMove = st.hashMove;
    StoreHashEntry(search);
    return st.bestScore;
}

int QuiesceEvasions(Search& search, int alpha, int beta, int level)
{
    Board& b = search.board;
    PlyState& st = b.Current();
    const int p = b.ply;
    st.legalCount = 0;
    b.moveCount = 0;
    GenerateEvasions(b, 0);
    int n = st.legalCount - 1;
    if (n <= 0)
        return p - 20000;
    int best = kNone;
    for (int i = 0; i < n; ++i) {
        BoardMove m = st.moves[i];
        DoMove(b, m);
        if (MoverKingAttacked(b)) {
            UndoMove(b, m);
            continue;
        }
        OpenQuiescenceChild(b.Current(), -beta, -alpha, QuiescenceChildKind(st.nodeKind));
        int score = -Quiesce(search, level - 1);
        UndoMove(b, m);
        if (score > best) {
            best = score;
            if (score > alpha) {
                if (score >= beta)
                    return best;
                alpha = score;
                RecordPv(search, m);
            }
        }
    }
    return best == kNone ? p - 20000 : best;
}

int Quiesce(Search& search, int level)
{
    Board& b = search.board;
    PlyState& st = b.Current();
    const int p = b.ply;
    ClearPvHead(search);
    CountDown(search);
    if (p >= 254)
        return st.alpha;
    CountNode(search);
    if ((st.materialSignature & kDeadDraw) == kDeadDraw)
        return 0;
    if (InCheck(b)) {
        if (level >= 0) {
            st.value = QuiesceEvasions(search, st.alpha, st.beta, level);
            return st.value;
        }
        if (p >= 1 && IsCheckmate(b, b.plies[p - 1].movePlayed))
            return p - 20000;
    }
    st.staticEval = StaticEvaluation(b, st.alpha, st.beta);
    st.bestScore = st.staticEval;
    if (StrengthLimit.limited)
        st.bestScore += EvaluationNoise();
    if (st.bestScore >= st.beta)
        return st.bestScore;
    if (level >= 1) {
        b.CompleteKey();
        st.bestMove = 0;
        std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
        BoardMove unused = 0;
        std::uint32_t data = hashTable.Match(bucket, st.fullKeyHigh, st.fullKeyLow, unused);
        if (data == 0)
            data = hashTable.Match(bucket + 1, st.fullKeyHigh, st.fullKeyLow, unused);
        if (data != 0 && st.nodeKind != kPvNode) {
            int s = ScoreFromHash(HashScore(data), p);
            std::uint32_t bound = HashBound(data);
            st.value = s;
            if (bound == kBoundExact || (bound == kBoundUpper && s <= st.alpha) ||
                (bound == kBoundLower && s >= st.beta))
                return s;
        }
    }
    st.alpha = std::max(st.alpha, st.bestScore);
    bool underAttack = b.eval.whiteAttackUnits >= 100 || b.eval.blackAttackUnits >= 100;
    bool futility = b.eval.futilityAllowed;
    b.moveCount = 0;
    GenerateQuiescenceMoves(b);
    const int childKind = QuiescenceChildKind(st.nodeKind);
    for (st.moveIndex = 0; st.moveIndex < st.legalCount; ++st.moveIndex) {
        BoardMove m = st.moves[st.moveIndex];
        int v = st.staticEval + PieceMarginValue[MoveCaptured(m)] + PieceMaterialAbs[MovePromotion(m)];
        st.value = v;
        if (futility && v <= st.alpha && !GivesDirectCheck(b, m)) {
            st.bestScore = std::max(st.bestScore, v);
            continue;
        }
        if (st.moveScores[st.moveIndex] < 0 && !underAttack && StaticExchange(b, m) * 200 + v <= st.alpha)
            continue;
        DoMove(b, m);
        if (MoverKingAttacked(b)) {
            UndoMove(b, m);
            continue;
        }
        OpenQuiescenceChild(b.Current(), -st.beta, -st.alpha, childKind);
        int score = -Quiesce(search, level - 1);
        UndoMove(b, m);
        if (score > st.bestScore) {
            st.bestScore = score;
            if (score > st.alpha) {
                st.bestMove = m;
                if (score >= st.beta)
                    break;
                st.alpha = score;
                RecordPv(search, m);
            }
        }
    }
    if (level <= 0)
        return st.bestScore;
    if (st.bestScore < st.beta) {
        b.moveCount = 0;
        GenerateQuietChecks(b);
        int best = kNone, a = st.alpha;
        for (int i = 0; i < st.legalCount; ++i) {
            BoardMove m = st.moves[i];
            DoMove(b, m);
            if (MoverKingAttacked(b)) {
                UndoMove(b, m);
                continue;
            }
            OpenQuiescenceChild(b.Current(), -st.beta, -a, childKind);
            int score = -Quiesce(search, level - 1);
            UndoMove(b, m);
            if (score > best) {
                best = score;
                if (score > a) {
                    if (score >= st.beta)
                        break;
                    a = score;
                    RecordPv(search, m);
                }
            }
        }
        st.value = best;
        st.bestScore = std::max(st.bestScore, best);
    }
    StoreQuiescenceEntry(search);
    return st.bestScore;
}

} // namespace tarno
