#include "search/search_tables.h"

#include <algorithm>
#include <cmath>

#include "board/attack_tests.h"
#include "eval/piece_tables.h"
#include "search/pv_pool.h"
#include "search/search_settings.h"

namespace tarno {

Extensions extensions;
std::atomic<std::int32_t> HistoryTable[16384];
std::atomic<std::int32_t> deepestPly{0};
std::int32_t ReductionTablePV[64][40];
std::int32_t ReductionTable[64][40];

void SetExtensionBases()
{
    // Check, (unused), single reply, singular hash move, safe passed-pawn advance, recapture.
    static const int pv[6] = {4, 0, 0, 4, 2, 0};
    static const int other[6] = {2, 0, 0, 4, 2, 0};
    std::copy(std::begin(pv), std::end(pv), extensions.base[0]);
    std::copy(std::begin(other), std::end(other), extensions.base[1]);
    RebuildExtensionTable();
}

void RebuildExtensionTable()
{
    for (int kind = 0; kind < 2; ++kind) {
        for (int flags = 0; flags < 64; ++flags) {
            int sum = 0;
            for (int bit = 0; bit < 6; ++bit)
                if (flags & (1 << bit))
                    sum += extensions.base[kind][bit];
            extensions.table[kind][flags] = std::min(sum, kExtensionCap);
        }
    }
}

void AgeHistoryTable()
{
    for (auto& counter : HistoryTable)
        counter.store(counter.load(std::memory_order_relaxed) / 256, std::memory_order_relaxed);
}

void ClearHistoryTable()
{
    for (auto& counter : HistoryTable)
        counter.store(0, std::memory_order_relaxed);
}

void BuildReductionTables()
{
    // A divisor of 0 leaves the table without reductions.
    auto entry = [](double x, int divisor) {
        if (divisor == 0)
            return 0;
        double v = x / divisor + 0.5;
        return v >= 1 ? static_cast<int>(std::floor(4 * v)) : 0;
    };
    for (int d = 0; d < 64; ++d) {
        for (int n = 0; n < 40; ++n) {
            double x = d > 0 && n > 0 ? std::log(static_cast<double>(d)) * std::log(static_cast<double>(n)) : 0;
            bool edge = d == 0 || n == 0;
            ReductionTablePV[d][n] = edge ? 0 : entry(x, searchSettings.tuningValues[0]);
            ReductionTable[d][n] = edge ? 0 : entry(x, searchSettings.tuningValues[1]);
        }
    }
}

int GetReduction(const Board& b, const PlyState& st, BoardMove move)
{
    if (st.noReduction || MoveIsNoisy(move) || st.depth < 12)
        return 0;
    int n = std::min(st.movesSearched, 39), d = std::min(st.depth / 4, 63);
    return st.nodeKind == kPvNode || b.ply == 0 ? ReductionTablePV[d][n] : ReductionTable[d][n];
}

bool IsQuietNonCheckingMove(const Board& b, BoardMove move)
{
    if (MoveIsNoisy(move))
        return false;
    int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
    bool white = IsWhiteCode(piece);
    if ((piece == kWhitePawn && RankOf(to) == 6) || (piece == kBlackPawn && RankOf(to) == 1))
        return false;
    int king = white ? b.BlackKingSquare() : b.WhiteKingSquare();
    if (IsCastlingMove(move))
        return true; // the rook's check is not looked at here
    int placed = MovePromotion(move) != 0 ? MovePromotion(move) : piece;
    int step = AttackDirection[placed][king - to + 128];
    if (step == 0)
        return false;
    if (step != kNoDirection) {
        bool clear = true;
        for (int s = to + step; s != king; s += step)
            if (b.codes[s] != kEmpty && s != from) {
                clear = false;
                break;
            }
        if (clear)
            return false;
    }
    // A line from the king through the origin that the move leaves open.
    int d = RayStep(king, from);
    if (IsStep(d) && (b.attacks[from] & DeltaDirectionBit[d & 63]) != 0 && RayStep(king, to) != d) {
        for (int t = king + d; t != from; t += d)
            if (b.codes[t] != kEmpty)
                return true; // something else stands between the king and the origin
        int s = from + d;
        while (b.codes[s] == kEmpty)
            s += d;
        int code = b.codes[s];
        if (code != kOffBoard && IsWhiteCode(code) == white && code != kWhiteKing && code != kBlackKing &&
            AttackDirection[code][king - s + 128] != kNoDirection && AttackDirection[code][king - s + 128] != 0)
            return false;
    }
    return true;
}

bool CanPruneLateMove(const Board& b, const PlyState& st, BoardMove move)
{
    if (!st.latePruningAllowed || move == st.hashMove || (st.extensionFlags & 6) != 0)
        return false;
    if (!IsQuietNonCheckingMove(b, move))
        return false;
    int plies = st.depth / 4;
    return plies < 9 && st.movesSearched >= LateMoveCount[plies];
}

void PrepareChild(PlyState& child)
{
    child.entryAlpha = child.alpha;
    child.nullMoveAllowed = true;
    child.iidAllowed = true;
    child.bestMove = 0;
    child.hashMove = 0;
    child.excludedMove = 0;
    child.extensionFlags = 0;
    child.mateThreat = false;
    child.noReduction = false;
    child.latePruningAllowed = false;
    child.staticEval = -20000;
}

void PrepareChildFullWindow(PlyState& child, const PlyState& parent)
{
    child.depth = parent.childDepth;
    child.alpha = -parent.beta;
    child.beta = -parent.alpha;
    child.nodeKind = parent.nodeKind == kPvNode ? kPvNode : parent.nodeKind == kCutNode ? kAllNode : kCutNode;
    PrepareChild(child);
}

void PrepareChildZeroWindow(PlyState& child, const PlyState& parent)
{
    child.depth = parent.childDepth;
    child.alpha = -parent.alpha - 1;
    child.beta = -parent.alpha;
    child.nodeKind = parent.nodeKind == kCutNode ? kAllNode : kCutNode;
    PrepareChild(child);
}

} // namespace tarno
