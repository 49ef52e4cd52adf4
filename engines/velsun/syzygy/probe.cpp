#include "syzygy/probe.h"

#include <algorithm>
#include <memory>

#include "board/attacks.h"
#include "board/make_move.h"
#include "moves/generate.h"
#include "search/root_search.h"
#include "syzygy/registry.h"
#include "syzygy/tablebase.h"

namespace velsun {

namespace {

constexpr int WdlToMap[5] = {1, 3, 0, 2, 0};
constexpr int WdlInPlies[5] = {8, 0, 0, 0, 4};
constexpr int WdlToDtz[5] = {-1, -101, 0, 101, 1};
constexpr int WdlToScore[5] = {-31799, -2, 0, 2, 31799};

struct DtzSlot {
    std::uint64_t key = 0, swappedKey = 0;
    std::unique_ptr<DtzEntry> entry;
};
DtzSlot dtzCache[64];

bool inCheck(const Position& pos) { return isInCheck(pos, pos.sideToMove()); }

// Evasions in check, else captures (with promotions).
int captureMoves(const Position& pos, ScoredMove* list)
{
    return generateByKind(pos, list, inCheck(pos) ? 1 : 0);
}

// Every move of the position: evasions in check, else all moves.
int allMoves(const Position& pos, ScoredMove* list)
{
    return inCheck(pos) ? generateEvasions(pos, list) : generateAll(pos, list);
}

Move moveOf(ScoredMove m) { return static_cast<Move>(m & 0xffff); }

// Whether the side to move has a legal move other than an en-passant capture:
// first among `list`, then (not in check) among all its moves.
bool hasOtherLegalMove(const Position& pos, const ScoredMove* list, int n)
{
    Position child;
    for (int i = 0; i < n; ++i)
        if (!isEnPassant(list[i]) && makeMove(pos, child, moveOf(list[i])))
            return true;
    if (inCheck(pos))
        return false;
    ScoredMove all[MaxMoves];
    const int m = generateAll(pos, all);
    for (int i = 0; i < m; ++i)
        if (!isEnPassant(all[i]) && makeMove(pos, child, moveOf(all[i])))
            return true;
    return false;
}

// The best value of the legal en-passant captures (-3 when there is none).
int bestEnPassant(const Position& pos, const ScoredMove* list, int n, int& success)
{
    int ep = -3;
    Position child;
    for (int i = 0; i < n; ++i) {
        if (!isEnPassant(list[i]) || !makeMove(pos, child, moveOf(list[i])))
            continue;
        const int v = -probeAB(child, -2, 2, success);
        if (!success)
            return 0;
        ep = std::max(ep, v);
    }
    return ep;
}

bool onlyKings(const Position& pos)
{
    return pos.occupied == (pos.bb[White][King] | pos.bb[Black][King]);
}

// The DTZ table of the position's material, loaded into the front slot on a
// miss; null when the material is not registered or its file is missing or corrupt.
DtzEntry* cachedDtz(const Position& pos)
{
    const std::uint64_t key = pos.materialKey;
    auto matches = [key](const DtzSlot& s) { return s.key && (s.key == key || s.swappedKey == key); };
    if (matches(dtzCache[0]))
        return dtzCache[0].entry.get();
    for (int i = 1; i < 64; ++i)
        if (matches(dtzCache[i])) {
            std::rotate(dtzCache, dtzCache + i, dtzCache + i + 1);
            return dtzCache[0].entry.get();
        }
    const TbEntry* wdl = tbLookup(key);
    if (!wdl)
        return nullptr;
    dtzCache[63] = DtzSlot{};
    std::rotate(dtzCache, dtzCache + 63, dtzCache + 64);
    dtzCache[0].key = wdl->key;
    dtzCache[0].swappedKey = wdl->swappedKey;
    dtzCache[0].entry = tbMapDtz(pos);
    return dtzCache[0].entry.get();
}

int sortAndEnd(RootMove* moves, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (moves[j].score < moves[i].score)
                std::swap(moves[i], moves[j]);
    moves[n] = RootMove{0, 0, 0};
    return n;
}

// The legal moves of the root with score 0.
int listRootMoves(const Position& pos, RootMove* moves)
{
    ScoredMove list[MaxMoves];
    const int n = generateAll(pos, list);
    Position child;
    int kept = 0;
    for (int i = 0; i < n && kept < MaxRootMoves; ++i)
        if (makeMove(pos, child, moveOf(list[i])))
            moves[kept++] = RootMove{moveOf(list[i]), 0, 0};
    moves[kept] = RootMove{0, 0, 0};
    return kept;
}

bool hasLegalMove(const Position& pos)
{
    ScoredMove list[MaxMoves];
    const int n = allMoves(pos, list);
    Position child;
    for (int i = 0; i < n; ++i)
        if (makeMove(pos, child, moveOf(list[i])))
            return true;
    return false;
}

} // namespace

void tbClearDtzCache()
{
    for (DtzSlot& slot : dtzCache)
        slot = DtzSlot{};
}

int probeTable(const Position& pos, int& success)
{
    success = 0;
    if (onlyKings(pos)) {
        success = 1;
        return 0;
    }
    TbEntry* entry = tbLookup(pos.materialKey);
    if (!entry)
        return 0;
    if (!entry->ready.load(std::memory_order_acquire) && !tbMapWdl(*entry, pos))
        return 0;
    TbPlace place;
    if (!tbPlace(*entry, pos, false, nullptr, place))
        return 0;
    const PairsData& d = entry->tables[place.file][entry->split ? place.side : 0].pairs;
    const int v = tbDecode(entry->view, d, place.index);
    if (v < 0 || v > 4)
        return 0;
    tbHits.fetch_add(1, std::memory_order_relaxed);
    success = 1;
    return v - 2;
}

int probeAB(const Position& pos, int alpha, int beta, int& success)
{
    ScoredMove list[MaxMoves];
    const int n = captureMoves(pos, list);
    Position child;
    for (int i = 0; i < n; ++i) {
        const Move m = moveOf(list[i]);
        if (!isCaptureOrEnPassant(pos, m) || isEnPassant(m) || !makeMove(pos, child, m))
            continue;
        const int v = -probeAB(child, -beta, -alpha, success);
        if (!success)
            return 0;
        if (v > alpha) {
            if (v >= beta) {
                success = 2;
                return v;
            }
            alpha = v;
        }
    }
    const int v = probeTable(pos, success);
    if (!success)
        return 0;
    if (alpha >= v) {
        success = alpha > 0 ? 2 : 1;
        return alpha;
    }
    success = 1;
    return v;
}

int probeWdl(const Position& pos, int& success)
{
    success = 1;
    const int v = probeAB(pos, -2, 2, success);
    if (!pos.epMask)
        return v;
    if (!success)
        return 0;
    ScoredMove list[MaxMoves];
    const int n = captureMoves(pos, list);
    const int ep = bestEnPassant(pos, list, n, success);
    if (!success)
        return 0;
    if (ep < -2)
        return v;
    if (ep >= v)
        return ep;
    if (v != 0)
        return v;
    return hasOtherLegalMove(pos, list, n) ? 0 : ep;
}

int probeDtzTable(const Position& pos, int wdl, int& success)
{
    success = 0;
    DtzEntry* dz = cachedDtz(pos);
    if (!dz)
        return 0;
    TbPlace place;
    if (!tbPlace(*dz->wdl, pos, true, dz->tables, place))
        return 0;
    const PairsData& d = dz->tables[place.file].pairs;
    if ((d.flags & 1) != place.side && !dz->wdl->symmetric) {
        success = -1;
        return 0;
    }
    int v = tbDecode(dz->view, d, place.index);
    if (v < 0)
        return 0;
    if (d.flags & 2) {
        const std::uint64_t map = dz->mapAt[place.file] + dz->mapIndex[place.file][WdlToMap[wdl + 2]];
        if (map > dz->view.size || static_cast<std::uint64_t>(v) >= dz->view.data[map - 1] ||
            map + static_cast<std::uint64_t>(v) >= dz->view.size)
            return 0;
        v = dz->view.data[map + v];
    }
    if (!(d.flags & WdlInPlies[wdl + 2]) || (wdl & 1))
        v *= 2;
    tbHits.fetch_add(1, std::memory_order_relaxed);
    success = 1;
    return v;
}

int probeDtzNoEp(const Position& pos, int& success)
{
    const int wdl = probeAB(pos, -2, 2, success);
    if (!success || wdl == 0)
        return 0;
    if (success == 2)
        return wdl == 2 ? 1 : 101;

    ScoredMove list[MaxMoves];
    const int n = allMoves(pos, list);
    Position child;
    if (wdl > 0) {
        for (int i = 0; i < n; ++i) {
            const Move m = moveOf(list[i]);
            if (movedPieceType(pos, m) != Pawn || isCaptureOrEnPassant(pos, m) || !makeMove(pos, child, m))
                continue;
            const int v = -probeAB(child, -2, -wdl + 1, success);
            if (!success)
                return 0;
            if (v == wdl)
                return wdl == 2 ? 1 : 101;
        }
    }

    int d = probeDtzTable(pos, wdl, success);
    if (success >= 0) {
        if (!success)
            return 0;
        d += 1 + (wdl == 1 || wdl == -1 ? 100 : 0);
        return wdl > 0 ? d : -d;
    }

    if (wdl > 0) {
        int best = 65535;
        for (int i = 0; i < n; ++i) {
            const Move m = moveOf(list[i]);
            if (isCaptureOrEnPassant(pos, m) || movedPieceType(pos, m) == Pawn || !makeMove(pos, child, m))
                continue;
            const int v = -probeDtz(child, success);
            if (!success)
                return 0;
            if (v > 0)
                best = std::min(best, v + 1);
        }
        return best;
    }
    int best = -1;
    for (int i = 0; i < n; ++i) {
        const Move m = moveOf(list[i]);
        if (!makeMove(pos, child, m))
            continue;
        int v;
        if (child.rule50 == 0) {
            if (wdl == -2) {
                v = -1;
            } else {
                v = probeAB(child, 1, 2, success);
                v = v == 2 ? 0 : -101;
            }
        } else {
            v = -probeDtz(child, success) - 1;
        }
        if (!success)
            return 0;
        best = std::min(best, v);
    }
    success = 1;
    return best;
}

int probeDtz(const Position& pos, int& success)
{
    success = 1;
    const int v = probeDtzNoEp(pos, success);
    if (!pos.epMask)
        return v;
    if (!success)
        return 0;
    ScoredMove list[MaxMoves];
    const int n = captureMoves(pos, list);
    const int ep = bestEnPassant(pos, list, n, success);
    if (!success)
        return 0;
    if (ep < -2)
        return v;
    const int e = WdlToDtz[ep + 2];
    if (v < -100)
        return e < 0 ? v : e;
    if (v < 0)
        return e;
    if (v > 100)
        return e > 0 ? e : v;
    if (v > 0)
        return e == 1 ? e : v;
    if (e >= 0)
        return e;
    return hasOtherLegalMove(pos, list, n) ? 0 : e;
}

int tbRootScoreOfDtz(int dtz, int r)
{
    if (dtz > 0)
        return dtz + r <= 100 ? 31799 : dtz <= 100 ? (200 - dtz - r) / 2 : 2;
    if (dtz < 0)
        return r - dtz <= 100 ? -31799 : dtz >= -100 ? -((dtz + 200 - r) / 2) : -2;
    return 0;
}

bool tbRootHasRepeated(const Position& pos)
{
    for (const Position* p = &pos; p; p = p->previous) {
        const Position* q = p->previous ? p->previous->previous : nullptr;
        for (; q; q = q->previous ? q->previous->previous : nullptr) {
            if (q->key == p->key)
                return true;
            if (q->rule50 == 0)
                return false;
        }
    }
    return false;
}

int rootProbe(const Position& pos, RootMove* moves, int& score)
{
    const int n = listRootMoves(pos, moves);
    int success;
    const int dtz = probeDtz(pos, success);
    if (!success)
        return 0;
    Position child;
    for (int i = 0; i < n; ++i) {
        makeMove(pos, child, static_cast<Move>(moves[i].move));
        int v;
        if (inCheck(child) && dtz > 0 && !hasLegalMove(child)) {
            v = 1;
        } else if (child.rule50 != 0) {
            v = -probeDtz(child, success);
            v = v > 0 ? v + 1 : v < 0 ? v - 1 : 0;
        } else {
            v = WdlToDtz[-probeWdl(child, success) + 2];
        }
        if (!success)
            return 0;
        moves[i].score = v;
    }
    score = tbRootScoreOfDtz(dtz, pos.rule50);
    return tbKeepRootMoves(moves, n, dtz, pos.rule50, tbRootHasRepeated(pos));
}

int tbKeepRootMoves(RootMove* moves, int n, int dtz, int r, bool repeated)
{
    int kept = 0;
    auto keep = [&](auto wanted) {
        for (int i = 0; i < n; ++i)
            if (wanted(moves[i].score))
                moves[kept++] = moves[i];
    };
    if (dtz > 0) {
        int best = 65535;
        for (int i = 0; i < n; ++i)
            if (moves[i].score > 0)
                best = std::min(best, static_cast<int>(moves[i].score));
        int max = best;
        if (!repeated && best + r <= 99)
            max = 99 - r;
        keep([max](int s) { return s >= 1 && s <= max; });
    } else if (dtz < 0) {
        int best = 0;
        for (int i = 0; i < n; ++i)
            best = std::min(best, static_cast<int>(moves[i].score));
        if (r - 2 * best > 99)
            keep([best](int s) { return s == best; });
        else
            kept = n;
    } else {
        keep([](int s) { return s == 0; });
    }
    return sortAndEnd(moves, kept);
}

int rootProbeWdl(const Position& pos, RootMove* moves, int& score)
{
    const int n = listRootMoves(pos, moves);
    int success;
    const int wdl = probeWdl(pos, success);
    if (!success)
        return 0;
    score = WdlToScore[wdl + 2];
    int best = -2;
    Position child;
    for (int i = 0; i < n; ++i) {
        makeMove(pos, child, static_cast<Move>(moves[i].move));
        moves[i].score = -probeWdl(child, success);
        if (!success)
            return 0;
        best = std::max(best, static_cast<int>(moves[i].score));
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (moves[i].score == best)
            moves[kept++] = moves[i];
    moves[kept] = RootMove{0, 0, 0};
    return kept;
}

} // namespace velsun
