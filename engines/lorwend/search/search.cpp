#include "search/search.h"

#include <algorithm>
#include <utility>

#include "board/make_move.h"
#include "board/movegen.h"
#include "egtb/tablebase_glue.h"
#include "eval/evaluate.h"
#include "search/search_state.h"

namespace lorwend {

namespace {

unsigned horizonCounter = 0;

constexpr MoveWord CaptureOrPromotionOrCheck = 0x1ff00000u;

bool IsPromotion(MoveWord m) { return MovePromotion(m) != 0; }
bool IsCapture(MoveWord m) { return MoveCaptured(m) != 0; }

int CaptureKey(MoveWord m) { return MoveCaptured(m) * 16 + (15 - MovePiece(m)); }

void EmptySlot(int ply) { PvText[std::min(ply, 10)][0] = '\0'; }

// A draw by repetition: the key equals one 2, 4, ... plies back within the
// half-move window and the stored history.
bool Repeated(const PositionRecord& p) {
    if (p.halfMoveClock < 4) return false;
    int looks = p.halfMoveClock / 2;
    for (int i = p.historyCount - 2; i >= 0 && looks > 0; i -= 2, --looks)
        if (p.keyHistory[i] == p.key) return true;
    return false;
}

} // namespace

void SortCaptures(MoveWord* moves, int count, int maxPasses) {
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool exchanged = false;
        for (int j = count - 1; j > 0; --j) {
            if (CaptureKey(moves[j]) < CaptureKey(moves[j - 1])) {
                std::swap(moves[j], moves[j - 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
}

int OrderMoves(const MoveWord* moves, int count, MoveWord* ordered, MoveWord hash, MoveWord killer1,
               MoveWord killer2) {
    enum { Hash, Promotion, Capture, Killer, Check, Rest, BucketCount };
    auto bucketOf = [&](MoveWord m) {
        if (hash && m == hash) return Hash;
        if (IsPromotion(m)) return Promotion;
        if (IsCapture(m)) return Capture;
        if ((killer1 && m == killer1) || (killer2 && m == killer2)) return Killer;
        if (m & MoveGivesCheck) return Check;
        return Rest;
    };
    int sizes[BucketCount] = {};
    for (int i = 0; i < count; ++i) ++sizes[bucketOf(moves[i])];
    int end[BucketCount];
    int start[BucketCount];
    int position = 0;
    for (int b = 0; b < BucketCount; ++b) {
        start[b] = position;
        position += sizes[b];
        end[b] = position;
    }
    for (int i = 0; i < count; ++i) ordered[--end[bucketOf(moves[i])]] = moves[i];
    SortCaptures(ordered + start[Capture], sizes[Capture], 3);
    return count;
}

int GenerateTacticalMoves(PositionRecord& p, MoveWord* list) {
    MoveWord all[MoveListSize];
    int count = GenerateLegalMoves(p, all);
    MoveWord tactical[MoveListSize];
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (all[i] & (0x0ff00000u | MoveGivesCheck)) tactical[kept++] = all[i];
    return OrderMoves(tactical, kept, list, 0, 0, 0);
}

void StoreHashEntry(std::uint64_t key, int depth, std::uint16_t bound, int score, MoveWord move) {
    if (score <= -MateBound) {
        if (bound == LowerBound) return;
        score = -MateBound;
        depth = MateDepth;
        bound = UpperBound;
    } else if (score >= MateBound) {
        if (bound == UpperBound) return;
        score = MateBound;
        depth = MateDepth;
        bound = LowerBound;
    }
    HashEntry& e = HashTable.entries[static_cast<std::uint32_t>(key) & HashTable.hashMask];
    if (bound != ExactBound && depth < (e.depthBound & 0xfff)) return;
    e.keyLow = static_cast<std::uint32_t>(key);
    e.keyHigh = static_cast<std::uint32_t>(key >> 32);
    e.depthBound = static_cast<std::uint16_t>(bound | depth);
    e.score = static_cast<std::int16_t>(score);
    e.move = move;
}

int SearchNode(PositionRecord& p, int alpha, int beta, int ply, int depth, MoveWord move, int budget) {
    Stats.selDepth = std::max(Stats.selDepth, static_cast<unsigned>(ply));
    ++Stats.nodes;

    if (p.halfMoveClock >= 100 || Repeated(p)) {
        EmptySlot(ply);
        return 0;
    }
    if (p.whiteCount <= 4 && p.blackCount <= 4) {
        if (p.whiteCount == 1 && p.blackCount == 1) {
            EmptySlot(ply);
            return 0;
        }
        int score;
        if (ProbeTablebaseAtNode(p, ply, score)) {
            ++Stats.tbHits;
            EmptySlot(ply);
            return score;
        }
    }

    int ext = (move & MoveGivesCheck) ? depth + 1 : depth;
    if (budget >= 100 && ext < static_cast<int>(Stats.extensionCap)) {
        ++ext;
        budget -= 100;
    }

    const HashEntry& e = HashTable.entries[static_cast<std::uint32_t>(p.key) & HashTable.hashMask];
    if (e.keyLow == static_cast<std::uint32_t>(p.key) && e.keyHigh == static_cast<std::uint32_t>(p.key >> 32)) {
        if (e.move && ply < MoveSlotCount) HashMoves[ply] = e.move;
        const std::uint16_t bound = e.depthBound & 0x3000;
        const int s = e.score;
        if ((e.depthBound & 0xfff) >= ext - ply && !(bound == UpperBound && s > alpha) &&
            !(bound == LowerBound && s < beta)) {
            // The stored move is this position's; an entry without one leaves no variation.
            if (ply == 1 && e.move) SetPvText(1, e.move, "");
            else EmptySlot(ply);
            return s;
        }
    }

    if (ply >= ext) {
        if (horizonCounter < 10000) {
            ++horizonCounter;
        } else {
            horizonCounter = 0;
            const std::int32_t now = NowMs();
            if (ponderState.load(std::memory_order_relaxed) == PonderHitReceived) ApplyPonderHit(now);
            if (now >= Stats.softDeadline) {
                stopFlag.store(1, std::memory_order_relaxed);
                return 0;
            }
        }
        EmptySlot(ply);
        return Quiesce(p, alpha, beta, ply, 0);
    }

    MoveWord generated[MoveListSize];
    const int count = GenerateLegalMoves(p, generated);
    if (count == 0) {
        EmptySlot(ply);
        return InCheck(p) ? ply - MateScore : 0;
    }
    MoveWord moves[MoveListSize];
    if (ply < MoveSlotCount)
        OrderMoves(generated, count, moves, HashMoves[ply], KillerMoves[ply], ply >= 2 ? KillerMoves[ply - 2] : 0);
    else
        OrderMoves(generated, count, moves, 0, 0, 0);

    static constexpr int ForcedReplyBudget[5] = {0, 80, 20, 10, 5};
    if (count <= 4) budget += ForcedReplyBudget[count];

    bool reductions;
    if (!(move & MoveGivesCheck) && count >= 11 && move != 0) {
        const int remaining = ext - ply;
        const int R = remaining <= 1 ? 0 : remaining == 2 ? 1 : remaining <= 8 ? 2 : 3;
        const std::uint64_t savedKey = p.key;
        const std::uint32_t savedFlags = p.flags;
        const std::uint16_t savedHistory = p.historyCount;
        if (p.historyCount < KeyHistorySize) p.keyHistory[p.historyCount++] = p.key;
        p.flags = (p.flags ^ FlagWhiteToMove) & ~(FlagEnPassantFile | FlagInCheck);
        p.key ^= SideKey;
        const int s = -SearchNode(p, -beta, -beta + 1, ply + 1, ext - R, 0, budget);
        p.key = savedKey;
        p.flags = savedFlags;
        p.historyCount = savedHistory;
        if (s >= beta) return s;
        reductions = s > -MateBound;
    } else {
        reductions = move == 0 && count > 10 && !InCheck(p);
    }

    int best = -Infinity;
    MoveWord bestMove = 0;
    for (int i = 0; i < count; ++i) {
        const MoveWord m = moves[i];
        const SavedState saved = SaveState(p);
        MakeMove(p, m, 1);
        int s = 0;
        bool full = true;
        if (i > 0 && reductions && ext - ply >= 2 && !(m & CaptureOrPromotionOrCheck) &&
            MovePiece(m) != WhitePawn && MovePiece(m) != BlackPawn) {
            s = -SearchNode(p, -alpha - 1, -alpha, ply + 1, ext - 1, m, budget);
            full = s > alpha && s < beta;
        } else if (bestMove != 0) {
            s = -SearchNode(p, -alpha - 1, -alpha, ply + 1, ext, m, budget);
            full = s > alpha && s < beta;
        }
        if (full && stopFlag.load(std::memory_order_relaxed) == 0)
            s = -SearchNode(p, -beta, -alpha, ply + 1, ext, m, budget);
        UnmakeMove(p, m, saved);
        if (stopFlag.load(std::memory_order_relaxed)) return 0;

        if (s > best) {
            best = s;
            if (s > alpha) {
                if (s >= beta) {
                    StoreHashEntry(p.key, ext - ply, LowerBound, s, m);
                    if (ply < MoveSlotCount && !(m & 0x0ff00000u)) KillerMoves[ply] = m;
                    return s;
                }
                alpha = s;
                bestMove = m;
                if (ply < 10) SetPvText(ply, m, PvText[ply + 1]);
            }
        }
    }
    StoreHashEntry(p.key, ext - ply, bestMove ? ExactBound : UpperBound, best, bestMove);
    return best;
}

int Quiesce(PositionRecord& p, int alpha, int beta, int ply, int qdepth) {
    MoveWord moves[MoveListSize];
    int count;
    int best;
    const bool inCheck = InCheck(p);
    if (inCheck) {
        MoveWord generated[MoveListSize];
        count = GenerateLegalMoves(p, generated);
        if (count == 0) return ply - MateScore;
        OrderMoves(generated, count, moves, 0, 0, 0);
        best = -Infinity;
    } else {
        const int e = Evaluate(p);
        if (e > alpha) {
            if (e >= beta) return e;
            alpha = e;
        }
        best = e;
        if (qdepth >= 2) {
            count = GenerateCaptures(p, moves);
            SortCaptures(moves, count, 2);
        } else {
            count = GenerateTacticalMoves(p, moves);
        }
        if (count == 0) return best;
    }

    for (int i = 0; i < count; ++i) {
        const MoveWord m = moves[i];
        const SavedState saved = SaveState(p);
        MakeMove(p, m, 1);
        Stats.selDepth = std::max(Stats.selDepth, static_cast<unsigned>(ply));
        ++Stats.nodes;
        int s;
        if (p.halfMoveClock >= 100 || Repeated(p)) {
            s = 0;
        } else if (inCheck || (m & 0x0ff00000u)) {
            s = -Quiesce(p, -beta, -alpha, ply + 1, qdepth + 1);
        } else {
            MoveWord replies[MoveListSize];
            s = GenerateLegalMoves(p, replies) > 0 ? alpha : MateScore - 1 - ply;
        }
        UnmakeMove(p, m, saved);
        if (s > best) {
            best = s;
            if (s > alpha) {
                if (s >= beta) return s;
                alpha = s;
            }
        }
    }
    return best;
}

} // namespace lorwend
