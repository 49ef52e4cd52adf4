#include "search/search.h"

#include "board/engine_state.h"
#include "eval/evaluate.h"
#include "moves/make_move.h"
#include "search/hash_table.h"
#include "search/history.h"
#include "search/input_poll.h"
#include "search/time_control.h"

#include <algorithm>

namespace nessary {

SearchState search;
Move MoveStack[kMaxSearchPly + 2];
Move KillerTable[kMaxSearchPly + 2][2];
Move PvTable[kMaxSearchPly + 2][kPvRowSize];
TablebaseProbe tablebaseProbe = nullptr;
int32_t TablebasePieceLimit = -2;

namespace {

constexpr int32_t kHistoryLimit = 500000;
constexpr int32_t kKiller1Score = 999999999, kKiller2Score = 999999998;
constexpr int32_t kBigScore = 1000000000;

inline int codeAt(int sq) { return board.squares[sq].code; }
inline bool isQuiet(Move m) { return !isCapture(m) && !(m & kPromotionFlag); }
inline void emptyPv(int ply) { PvTable[ply][ply] = 0; }
inline int toSquareOf(Move m) { return moveTo(m); }
inline Move withoutToSquare(Move m) { return m & ~0xff00u; }

template <int C> ScoredMove* generateAll(ScoredMove* l, int noCastling, int ep) {
    return C == 0 ? GenerateMovesWhite(l, noCastling, ep) : GenerateMovesBlack(l, noCastling, ep);
}
template <int C> ScoredMove* generateCaptures(ScoredMove* l, int ep) {
    return C == 0 ? GenerateCapturesWhite(l, ep) : GenerateCapturesBlack(l, ep);
}
template <int C> ScoredMove* generateQuiet(ScoredMove* l, int inCheck) {
    return C == 0 ? GenerateQuietWhite(l, inCheck) : GenerateQuietBlack(l, inCheck);
}
template <int C> ScoredMove* generateTactical(ScoredMove* l) {
    return C == 0 ? GenerateTacticalWhite(l) : GenerateTacticalBlack(l);
}
template <int C> void storeHash(int score, int depth, int bound, int ply, Move m) {
    depth = std::min(depth, 127);
    C == 0 ? StoreHashWhite(score, depth, bound, ply, m) : StoreHashBlack(score, depth, bound, ply, m);
}
// For the paired routines: White maximises, Black minimises.
template <int C> inline bool better(int a, int b) { return C == 0 ? a > b : a < b; }
template <int C> inline int epAfter(Move m) {
    return (m & kDoubleStepFlag) ? moveFrom(m) + (C == 0 ? -10 : 10) : 0;
}

template <int C> int searchNode(int ply, int depth, int alpha, int beta, int ep, int inCheck);
template <int C> int quiesce(int ply, int qdepth, int alpha, int beta);
template <int C> int quiesceEvasions(int ply, int qdepth, int alpha, int beta);

template <int C> int searchChild(int ply, int depth, int alpha, int beta, int ep, int inCheck) {
    return C == 0 ? searchNode<1>(ply, depth, alpha, beta, ep, inCheck)
                  : searchNode<0>(ply, depth, alpha, beta, ep, inCheck);
}

// Static value where the tables end.
template <int C> int leafValue(int ply, int alpha, int beta) {
    emptyPv(ply);
    return EvaluatePosition(C, alpha, beta);
}

void bumpHistory(int code, int to, int32_t amount) {
    HistoryTable[code][to] += amount;
    if (HistoryTable[code][to] >= kHistoryLimit) HalveHistory();
}

void bumpTried(int code, int to) {
    if (TriedCountTable[code][to] + 1 >= kHistoryLimit) {
        TriedCountTable[code][to] = (TriedCountTable[code][to] + 1) >> 1;
        CutoffCountTable[code][to] = (CutoffCountTable[code][to] + 1) >> 1;
    }
    ++TriedCountTable[code][to];
}

void setKiller(int ply, Move m) {
    if (KillerTable[ply][0] != m) KillerTable[ply][1] = KillerTable[ply][0];
    KillerTable[ply][0] = m;
}

// Takes the highest-scored entry (the first of equal ones) and fills its place with the last.
Move takeBest(ScoredMove* list, ScoredMove*& end) {
    ScoredMove* best = list;
    for (ScoredMove* p = list + 1; p < end; ++p)
        if (p->score > best->score) best = p;
    const Move m = best->move;
    *best = *--end;
    return m;
}

struct Searched {
    Move move;
    int code;
};

template <int C> bool nullMoveAllowed(int depth, int inCheck, int ply, int beta, int alpha) {
    if (depth < 8 || inCheck || toSquareOf(MoveStack[ply]) == 0) return false;
    if (C == 0) return board.whiteUnits > 0 && board.materialBalance + 87 >= beta;
    return board.blackUnits > 0 && board.materialBalance - 87 <= alpha;
}

template <int C> int searchNode(int ply, int depth, int alpha, int beta, int ep, int inCheck) {
    constexpr int E = 1 - C;
    EngineState& s = engineState;
    ++search.nodes;
    // Once stopping, input is left for the command loop.
    if (!s.abortSearch && search.nodes >= static_cast<uint32_t>(s.nextPollNodes)) PollDuringSearch();
    if (search.nodeLimit && search.nodes >= search.nodeLimit) s.abortSearch = 1;
    if (s.abortSearch) return C == 0 ? alpha : beta;
    emptyPv(ply);
    if (ply >= kPlyLimit) return leafValue<C>(ply, alpha, beta);

    // Repetition.
    const int n = board.gamePly + ply;
    storeHistoryKey(n, board.fullKey, positionHistory[n].irreversible);
    if (!positionHistory[n].irreversible && !positionHistory[n - 1].irreversible && IsRepetition(ply)) return 0;

    // Extensions.
    bool extended = false;
    const Move previous = MoveStack[ply], beforePrevious = MoveStack[ply - 1];
    const int t = toSquareOf(previous);
    if (inCheck) {
        extended = true;
    } else if (t && rankOf(t) == (C == 0 ? 2 : 7) && codeAt(t) == ownCode<E>(WPawn)) {
        extended = true;
    } else if (t && t == toSquareOf(beforePrevious) && kPieceValue[moveCaptured(previous) & 15] > 100 &&
               kPieceValue[moveCaptured(previous) & 15] == kPieceValue[moveCaptured(beforePrevious) & 15]) {
        extended = true;
    }
    if (extended) depth += 4;

    // Frontier pruning.
    if (!extended && depth <= 4) {
        if (C == 0) {
            if (board.whiteUnits > 5 && board.materialBalance >= beta &&
                EvaluatePosition(C, beta - 1, beta) >= beta)
                return beta;
            if (board.materialBalance <= alpha) depth = 0;
        } else {
            if (board.blackUnits > 5 && board.materialBalance <= alpha &&
                EvaluatePosition(C, alpha, alpha + 1) <= alpha)
                return alpha;
            if (board.materialBalance >= beta) depth = 0;
        }
    }

    // Transposition table.
    Move hashMove1 = 0, hashMove2 = 0;
    if (HashEntry* h = ProbeHash(C)) {
        hashMove1 = h->move1;
        hashMove2 = h->move2;
        if (h->depth >= depth) {
            const int v = hashScoreAtPly(h->score, ply);
            if (h->flags & kExactScore) return v;
            if (h->flags & kUpperBound) {
                if (v <= alpha) return v;
                if (v < beta) beta = v;
            }
            if (h->flags & kLowerBound) {
                if (v >= beta) return v;
                if (v > alpha) alpha = v;
            }
        }
    }

    // Tablebases.
    if (tablebaseProbe && board.menCount <= s.searchPieceLimit &&
        ((isCapture(previous) || (previous & kPromotionFlag)) || ply < 2)) {
        const int v = tablebaseProbe(ply, ep, C);
        if (v != 32768) return v;
    }

    if (depth < 4) {
        const int q = quiesce<C>(ply, 0, alpha, beta);
        storeHash<C>(q, 3, q <= alpha ? kUpperBound : q >= beta ? kLowerBound : kExactScore, ply, 0);
        return q;
    }

    MoveStack[ply + 1] = withoutToSquare(MoveStack[ply + 1]);

    // Null move.
    if (nullMoveAllowed<C>(depth, inCheck, ply, beta, alpha)) {
        positionHistory[n + 1].irreversible = 1;
        const int a = C == 0 ? beta - 1 : alpha, b = C == 0 ? beta : alpha + 1;
        const int v = depth - 16 < 4 ? (C == 0 ? quiesce<1>(ply + 1, 0, a, b) : quiesce<0>(ply + 1, 0, a, b))
                                     : searchChild<C>(ply + 1, depth - 16, a, b, 0, 0);
        if (s.abortSearch) return C == 0 ? alpha : beta;
        if (C == 0 ? v < -20000 : v > 20000) depth += 3;
        if (C == 0 ? v >= beta : v <= alpha) {
            if (depth < 24) return v;
            ScoredMove list[kMoveListSize];
            ScoredMove* end = generateAll<C>(list, 0, ep);
            C == 0 ? OrderMovesWhite(list, end, ply, hashMove1, hashMove2)
                   : OrderMovesBlack(list, end, ply, hashMove1, hashMove2);
            while (end != list) {
                const Move m = takeBest(list, end);
                if (!makeFor<C>(inCheck, ply, m)) continue;
                MoveStack[ply + 1] = m;
                const int check = givesCheck<C>(m);
                const int w = searchChild<C>(ply + 1, depth - 24, a, b, epAfter<C>(m), check);
                unmakeFor<C>(m);
                if (s.abortSearch) return C == 0 ? alpha : beta;
                if (C == 0 ? w >= beta : w <= alpha) return w;
            }
            MoveStack[ply + 1] = withoutToSquare(MoveStack[ply + 1]);
        }
    }

    int best = C == 0 ? ply - kMateScore : kMateScore - ply;
    if (depth >= 16 && hashMove1 == 0) {
        searchNode<C>(ply, depth - 12, alpha, beta, ep, inCheck);
        if (s.abortSearch) return C == 0 ? alpha : beta;
    }

    const int alphaIn = alpha, betaIn = beta;
    Move bestMove = 0;
    int legal = 0;
    Searched searched[kMoveListSize];
    int searchedCount = 0;
    ScoredMove list[kMoveListSize], bad[kMoveListSize];
    ScoredMove* end = list;
    ScoredMove* badEnd = bad;
    if (hashMove1 && !IsGeneratedMove(C, hashMove1, ep)) hashMove1 = 0;

    for (int stage = hashMove1 ? 0 : 1; stage <= 4;) {
        Move m;
        if (stage == 0) {
            m = hashMove1;
            stage = 1;
        } else {
            if (end == list) {
                if (stage == 1) {
                    s.captureThreshold = -32767;
                    end = generateCaptures<C>(list, ep);
                    ScoredMove* keep = list;
                    for (ScoredMove* p = list; p != end; ++p) {
                        if (p->move == hashMove1) continue;
                        if (p->score < 0) *badEnd++ = *p;
                        else *keep++ = *p;
                    }
                    end = keep;
                    stage = 2;
                } else if (stage == 2) {
                    end = generateQuiet<C>(list, inCheck);
                    ScoredMove* keep = list;
                    for (ScoredMove* p = list; p != end; ++p) {
                        if (p->move == hashMove1) continue;
                        if (p->move == KillerTable[ply][0]) p->score = kKiller1Score;
                        else if (p->move == KillerTable[ply][1]) p->score = kKiller2Score;
                        *keep++ = *p;
                    }
                    end = keep;
                    stage = 3;
                } else if (stage == 3) {
                    end = std::copy(bad, badEnd, list);
                    stage = 4;
                } else {
                    break;
                }
                continue;
            }
            m = takeBest(list, end);
        }

        if (!makeFor<C>(inCheck, ply, m)) continue;
        ++legal;
        MoveStack[ply + 1] = m;
        const int mover = codeAt(moveTo(m));
        const int check = givesCheck<C>(m);
        int reduction = 0;
        if (depth >= 12 && !inCheck && !check && isQuiet(m) && searchedCount >= 3) {
            const int64_t rate = int64_t{16384} * CutoffCountTable[mover][moveTo(m)] /
                                 TriedCountTable[mover][moveTo(m)];
            if (rate < 11468) reduction = 4;
        }
        int v = searchChild<C>(ply + 1, depth - 4 - reduction, alpha, beta, epAfter<C>(m), check);
        if (reduction && (C == 0 ? v > alpha : v < beta))
            v = searchChild<C>(ply + 1, depth - 4, alpha, beta, epAfter<C>(m), check);
        unmakeFor<C>(m);
        if (s.abortSearch) return C == 0 ? alpha : beta;
        searched[searchedCount++] = {m, mover};

        if (better<C>(v, best)) {
            best = v;
            UpdatePv(ply, m);
        }
        if (v > alpha && v < beta) {
            (C == 0 ? alpha : beta) = v;
            bestMove = m;
        }
        if (C == 0 ? v >= beta : v <= alpha) {
            if (isQuiet(m)) {
                for (int i = 0; i < searchedCount; ++i)
                    if (isQuiet(searched[i].move)) bumpTried(searched[i].code, moveTo(searched[i].move));
                ++CutoffCountTable[mover][moveTo(m)];
                setKiller(ply, m);
                bumpHistory(mover, moveTo(m), (depth / 4) * (depth / 4));
            }
            storeHash<C>(v, depth, C == 0 ? kLowerBound : kUpperBound, ply, m);
            return v;
        }
    }

    if (legal == 0) {
        emptyPv(ply);
        if (!inCheck) return 0;
        return C == 0 ? ply - kMateScore : kMateScore - ply;
    }
    if (bestMove && isQuiet(bestMove)) {
        setKiller(ply, bestMove);
        bumpHistory(codeAt(moveFrom(bestMove)), moveTo(bestMove), 4 * (depth / 4) * (depth / 4));
    }
    const bool bound = C == 0 ? best <= alphaIn : best >= betaIn;
    storeHash<C>(best, depth, bound ? (C == 0 ? kUpperBound : kLowerBound) : kExactScore, ply, bestMove);
    return best;
}

template <int C> int quiesce(int ply, int qdepth, int alpha, int beta) {
    constexpr int E = 1 - C;
    emptyPv(ply);
    const int standPat = EvaluatePosition(C, alpha, beta);
    if (C == 0 ? standPat >= beta : standPat <= alpha) return standPat;
    if (ply > 63) return standPat;
    if (better<C>(standPat, C == 0 ? alpha : beta)) (C == 0 ? alpha : beta) = standPat;
    engineState.captureThreshold =
        C == 0 ? std::max(0, alpha - standPat - 150) : std::max(0, standPat - beta - 150);
    ScoredMove list[kMoveListSize];
    ScoredMove* end = qdepth >= 0 ? generateTactical<C>(list) : generateCaptures<C>(list, 0);
    int best = standPat;
    for (ScoredMove* p = list; p != end; ++p) {
        PickBestMove(p, end);
        const Move m = p->move;
        if (!makeFor<C>(0, ply, m)) continue;
        ++search.quiesceNodes;
        const int v = givesCheck<C>(m) ? quiesceEvasions<E>(ply + 1, qdepth - 1, alpha, beta)
                                       : quiesce<E>(ply + 1, qdepth - 1, alpha, beta);
        unmakeFor<C>(m);
        if (better<C>(v, best)) {
            best = v;
            UpdatePv(ply, m);
            if (better<C>(v, C == 0 ? alpha : beta)) {
                if (C == 0 ? v >= beta : v <= alpha) return v;
                (C == 0 ? alpha : beta) = v;
            }
        }
    }
    return best;
}

template <int C> int quiesceEvasions(int ply, int qdepth, int alpha, int beta) {
    constexpr int E = 1 - C;
    emptyPv(ply);
    if (ply >= kPlyLimit) return leafValue<C>(ply, alpha, beta);
    int best = C == 0 ? ply - kMateScore : kMateScore - ply;
    ScoredMove list[kMoveListSize];
    ScoredMove* end = generateAll<C>(list, 1, 0);
    for (ScoredMove* p = list; p != end; ++p) {
        PickBestMove(p, end);
        const Move m = p->move;
        if (!makeFor<C>(1, ply, m)) continue;
        ++search.quiesceNodes;
        const int v = givesCheck<C>(m) ? quiesceEvasions<E>(ply + 1, qdepth - 1, alpha, beta)
                                       : quiesce<E>(ply + 1, qdepth - 1, alpha, beta);
        unmakeFor<C>(m);
        if (better<C>(v, best)) {
            best = v;
            UpdatePv(ply, m);
            if (better<C>(v, C == 0 ? alpha : beta)) {
                if (C == 0 ? v >= beta : v <= alpha) return v;
                (C == 0 ? alpha : beta) = v;
            }
        }
    }
    return best;
}

template <int C> void orderMoves(ScoredMove* first, ScoredMove* last, int ply, Move h1, Move h2) {
    for (ScoredMove* p = first; p != last; ++p) {
        if (h1 && p->move == h1) p->score = 2000000000;
        else if (h2 && p->move == h2) p->score = 1999999999;
        else if (p->score < kBigScore) {
            if (p->move == KillerTable[ply][0]) p->score = kKiller1Score;
            else if (p->move == KillerTable[ply][1]) p->score = kKiller2Score;
        }
    }
    if (search.followPv) {
        const Move pv = PvTable[0][ply];
        ScoredMove* p = first;
        while (p != last && p->move != pv) ++p;
        if (pv && p != last) p->score = 2000000001;
        else search.followPv = 0;
    }
}

} // namespace

int SearchWhite(int ply, int depth, int alpha, int beta, int ep, int inCheck) {
    return searchNode<0>(ply, depth, alpha, beta, ep, inCheck);
}
int SearchBlack(int ply, int depth, int alpha, int beta, int ep, int inCheck) {
    return searchNode<1>(ply, depth, alpha, beta, ep, inCheck);
}
int QuiesceWhite(int ply, int qdepth, int alpha, int beta) { return quiesce<0>(ply, qdepth, alpha, beta); }
int QuiesceBlack(int ply, int qdepth, int alpha, int beta) { return quiesce<1>(ply, qdepth, alpha, beta); }
int QuiesceEvasionsWhite(int ply, int qdepth, int alpha, int beta) {
    return quiesceEvasions<0>(ply, qdepth, alpha, beta);
}
int QuiesceEvasionsBlack(int ply, int qdepth, int alpha, int beta) {
    return quiesceEvasions<1>(ply, qdepth, alpha, beta);
}
void OrderMovesWhite(ScoredMove* first, ScoredMove* last, int ply, Move h1, Move h2) {
    orderMoves<0>(first, last, ply, h1, h2);
}
void OrderMovesBlack(ScoredMove* first, ScoredMove* last, int ply, Move h1, Move h2) {
    orderMoves<1>(first, last, ply, h1, h2);
}

void PickBestMove(ScoredMove* first, ScoredMove* last) {
    ScoredMove* best = first;
    for (ScoredMove* p = first + 1; p < last; ++p)
        if (p->score > best->score) best = p;
    std::swap(*first, *best);
}

void UpdatePv(int ply, Move move) {
    Move* row = PvTable[ply];
    const Move* next = PvTable[ply + 1];
    row[ply] = move;
    int j = ply + 1;
    for (; j < kPvRowSize - 1 && next[j] != 0; ++j) row[j] = next[j];
    row[j] = 0;
}

void HalveHistory() {
    for (auto& row : HistoryTable)
        for (int sq = 0; sq < kSquares; ++sq) row[sq] >>= 1;
}

void ClearKillers() {
    for (auto& k : KillerTable) k[0] = k[1] = 0;
}

bool IsGeneratedMove(int side, Move move, int epSquare) {
    ScoredMove list[kMoveListSize];
    ScoredMove* end = side == 0 ? GenerateMovesWhite(list, 0, epSquare) : GenerateMovesBlack(list, 0, epSquare);
    for (ScoredMove* p = list; p != end; ++p)
        if (p->move == move) return true;
    return false;
}

bool IsRepetition(int ply) {
    const int n = board.gamePly + ply;
    if (n < 4) return false;
    if (positionHistory[n - 2].irreversible || positionHistory[n - 3].irreversible) return false;
    const uint32_t low = positionHistory[n].keyLow, high = positionHistory[n].keyHigh;
    for (int i = n - 4, steps = 1; i >= 0; i -= 2, ++steps) {
        if (positionHistory[i].keyLow == low && positionHistory[i].keyHigh == high) return true;
        if (i == 0 || positionHistory[i].irreversible || positionHistory[i - 1].irreversible) return false;
        if (steps >= 49) return true;
    }
    return false;
}

void PollDuringSearch() {
    EngineState& s = engineState;
    if (CheckInputAndTime()) {
        s.abortSearch = 1;
        return;
    }
    const int32_t t = ElapsedTime();
    const uint32_t nodes = search.nodes;
    // Within the same centisecond the speed cannot be measured: the next poll keeps the last rate.
    if (t != s.lastPollTime) {
        const uint32_t last = static_cast<uint32_t>(s.lastPollNodes);
        if (nodes < last) {
            s.nodesPerSecond = 65535;
        } else {
            s.nodesPerSecond =
                static_cast<int32_t>((nodes - last) * 100u / static_cast<uint32_t>(t - s.lastPollTime));
        }
        s.lastPollNodes = static_cast<int32_t>(nodes);
        s.lastPollTime = t;
    }
    const uint64_t next = uint64_t{nodes} + static_cast<uint32_t>(s.nodesPerSecond) / PollsPerSecond();
    s.nextPollNodes = next > 0xFFFFFFFFu ? static_cast<int32_t>(0xFFFFFFFFu) : static_cast<int32_t>(next);
}

} // namespace nessary
