#include "search/node_search.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "frontend/options.h"
#include "moves/exchange.h"
#include "moves/picker.h"
#include "search/search_tables.h"

namespace velsun {

int tbProbeLimit = 0;

namespace {

constexpr int NoEval = 32001;
constexpr int NoScore = -32001;
constexpr int smallMargin[5] = {0, 0, 10, 15, 30};
constexpr int threatMargin[3] = {0, 50, 62};
constexpr int razorMargin[8] = {20, 40, 118, 163, 389, 488, 1250, 1250};

enum MoveFlags : int { Tactical = 1, Checking = 2, Evading = 4 };

Bitboard bitOf(int square) { return Bitboard{1} << square; }

std::uint64_t nodeKey(const Position& pos, Move excluded)
{
    if (!excluded)
        return pos.key;
    return pos.key ^ zobristKeys[6 * 64 + moveTo(excluded)] ^ zobristKeys[14 * 64 + moveFrom(excluded)];
}

bool isImproving(const Position& pos, int ply)
{
    if (ply <= 1 || !pos.previous || !pos.previous->previous)
        return true;
    const int before = pos.previous->previous->staticEval;
    return before == NoEval || pos.staticEval >= before;
}

int relativeRank(int colour, int square) { return colour == White ? rankOf(square) : 7 - rankOf(square); }

bool isQuietType(const Position& pos, Move m)
{
    return (moveType(m) == Normal || moveType(m) == DoublePush) && !pos.board[moveTo(m)];
}

bool proves(const TTEntry& e, int score, int beta)
{
    return score >= beta ? (e.bound() & BoundLower) != 0 : (e.bound() & BoundUpper) != 0;
}

void rememberKiller(Killers& k, std::uint32_t m)
{
    if (k.killer1 != m) {
        k.killer2 = k.killer1;
        k.killer1 = m;
    }
}

QuietMove quietEntry(const Position& pos, Move m)
{
    if (moveType(m) == Castle)
        return {King, static_cast<std::uint8_t>(moveFrom(m) < moveTo(m) ? 54 : 50)};
    return {static_cast<std::uint8_t>(movedPieceType(pos, m)), static_cast<std::uint8_t>(moveTo(m))};
}

bool onlyKingAndPawns(const Position& pos, int us) { return pos.bb[us][0] == (pos.bb[us][King] | pos.bb[us][Pawn]); }

// The WDL probe of the tree: deep enough and few enough men.
bool probeInTree(Position& pos, int depth, int ply, int& score)
{
    if (options.syzygyProbeDepth > depth || pos.pieceCount > tbProbeLimit || !tbProbeScore(pos, ply, score))
        return false;
    pos.staticEval = score;
    return true;
}

// The evaluation at the deepest ply the tables hold.
int deepestPly(Position& pos) { return pos.inCheck ? 0 : evaluate(pos, -35000, 35000); }

} // namespace

Bitboard unopposedSquares(const Position& pos)
{
    const int us = pos.sideToMove();
    Bitboard s = us == White ? pos.bb[Black][Pawn] >> 8 : pos.bb[White][Pawn] << 8;
    s |= ((s << 1) & ~FileA) | ((s >> 1) & ~FileH);
    if (us == White) {
        s |= s >> 8;
        s |= s >> 16;
        s |= s >> 32;
    } else {
        s |= s << 8;
        s |= s << 16;
        s |= s << 32;
    }
    return ~s;
}

Bitboard passedRegion(const Position& pos)
{
    const Bitboard top = pos.sideToMove() == White ? 0xffffff0000000000ULL : 0x0000000000ffffffULL;
    return unopposedSquares(pos) & top;
}

int searchNonPv(Position& pos, int beta, int depth, int ply, PvLine& pv, Move excluded, int noNull, bool cutNode)
{
    pv.move[0] = 0;
    const int t = pos.threadIndex;
    if (stopFlags[t])
        return 0;
    pos.searchFlags[ReductionInProgress] = 0;
    if (nodePoll(t))
        return 0;
    if (ply >= MaxPly - 2)
        return deepestPly(pos);
    const int alpha = std::max(matedIn(ply), beta - 1);
    beta = std::min(mateIn(ply + 1), beta);
    if (alpha >= beta)
        return alpha;
    const std::uint64_t key = nodeKey(pos, excluded);
    const bool inCheck = pos.inCheck;
    const int us = pos.sideToMove(), them = 1 - us;
    PvLine local;

    if (depth < 2) {
        if (depth == 1 && !inCheck && !pos.searchFlags[HalfPlyExtended]) {
            TTEntry e;
            const bool hit = ttProbe(key, e);
            if (hit && e.depth > 2) {
                const int s = scoreFromTT(e.value, ply);
                if (proves(e, s, beta))
                    return s;
            }
            int eval = evaluate(pos, beta - 190, beta + 190);
            pos.staticEval = eval;
            if (eval >= beta - 9 && eval < beta + 34 + 46 * cutNode) {
                pos.searchFlags[HalfPlyExtended] = 1;
                return searchNonPv(pos, beta, 2, ply, local, 0, noNull, cutNode);
            }
            if (hit)
                eval = ttAdjustEval(e, eval, ply);
            if (eval >= beta)
                return eval;
        }
        return quiescence(pos, beta - 1, beta, 0, ply, pv);
    }

    TTEntry entry;
    bool hit = ttProbe(key, entry);
    Move ttMove = 0;
    int ttDepth = -100, ttScore = 0;
    bool ttLower = false, singularOk = false;
    Killers& killers = searchData[t].killers[ply];
    auto readEntry = [&] {
        ttMove = hit ? entry.move : 0;
        ttDepth = hit ? entry.depth : -100;
        ttScore = hit ? scoreFromTT(entry.value, ply) : 0;
        ttLower = hit && (entry.bound() & BoundLower);
        singularOk = !excluded && ttMove && ttDepth >= depth - 8 && ttLower;
    };
    if (hit) {
        const int s = scoreFromTT(entry.value, ply);
        if (entry.depth >= depth && proves(entry, s, beta)) {
            if (entry.move && (entry.bound() & BoundLower) && s >= beta && isQuietType(pos, entry.move)) {
                counterMoveSlot(pos) = entry.move;
                rememberKiller(killers, entry.move);
            }
            return s;
        }
    }
    readEntry();

    if (int score; probeInTree(pos, depth, ply, score))
        return score;

    int eval = NoEval;
    if (!inCheck) {
        if (depth > 17)
            eval = evaluate(pos, -35000, 35000);
        else if (depth < 4)
            eval = evaluate(pos, beta - 200, beta + 200);
        else
            eval = evaluate(pos, beta - 263 - 10 * depth, beta + 263 + 10 * depth);
        pos.staticEval = eval;
    } else {
        pos.staticEval = NoEval;
    }
    const bool improving = isImproving(pos, ply);
    if (!inCheck && hit)
        eval = ttAdjustEval(entry, eval, ply);

    const Bitboard enemySixthSeventh = them == White ? 0x00ffff0000000000ULL : 0x0000000000ffff00ULL;
    if (!inCheck && eval >= 384 && depth >= 4 && eval > beta && !(pos.bb[them][Pawn] & enemySixthSeventh))
        depth -= pos.bb[them][Queen] ? 1 : 2;

    bool toMoveLoop = false;
    if (!inCheck) {
        const int g = beta + 15 - std::min(depth, 25) * cutNode;
        if (noNull == 0 && eval >= g) {
            if (std::abs(beta) <= MateBound && options.nullMovePruning && !onlyKingAndPawns(pos, us)) {
                const int lastTo = pos.lastMove & 63;
                const int bonus = pos.lastMove && pos.movedType == Pawn && relativeRank(us, lastTo) == 1 ? 100 : 0;
                if (depth > 5) {
                    if (depth <= 9 && eval - bonus - rfpMargin[cutNode][depth] >= beta)
                        return eval - bonus - rfpMargin[cutNode][depth];
                    {
                        const int R = ((pos.phase >= 24 ? 11 : 7) + depth + std::min(eval - beta, 500) / 25) * 27 / 100;
                        Position child;
                        makeMove(pos, child, 0);
                        const int newDepth = depth - 2 - R;
                        int v = newDepth > 1 ? -searchNonPv(child, 1 - beta, newDepth, ply + 1, local, 0, 1, true)
                                             : -quiescence(child, -beta, 1 - beta, 0, ply + 1, local);
                        if (stopFlags[t])
                            return 0;
                        if (v >= 29001)
                            v = beta;
                        const int reduction = pos.previous ? pos.previous->searchFlags[ReductionInProgress] : 0;
                        if (reduction > 0 && v < beta - 125) {
                            // Mated after a pass proves nothing about the moves.
                            if (reduction < 4)
                                return v < -MateBound ? beta - 1 : v;
                            depth += 2;
                        }
                        if (v >= beta) {
                            if (depth <= 23)
                                return v;
                            if (searchNonPv(pos, beta, depth - 12, ply, local, 0, 1, false) >= beta)
                                return v;
                        }
                    }
                } else {
                    if (eval - bonus - rfpMargin[cutNode][depth] >= beta)
                        return eval - bonus - rfpMargin[cutNode][depth];
                    if (depth == 5) {
                        toMoveLoop = true;
                    } else if (eval - smallMargin[depth] >= beta) {
                        const int k = lastMoveThreat(pos);
                        if (eval - threatMargin[k] - smallMargin[depth] >= beta)
                            return eval - threatMargin[k] - smallMargin[depth];
                    }
                }
            }
        } else if (noNull == 1 && depth <= 7) {
            if (ttMove || eval >= beta - razorMargin[depth] || pos.lastMove == 0)
                toMoveLoop = true;
            else
                return quiescence(pos, beta - 1, beta, 0, ply, pv);
        }
    }

    if (!toMoveLoop && depth > 13 && !ttMove && noNull == 0 && (cutNode || eval + 50 >= beta) && eval <= beta + 99) {
        searchNonPv(pos, beta, depth - 8, ply, local, 0, 1, true);
        if (stopFlags[t])
            return 0;
        hit = ttProbe(key, entry);
        readEntry();
    }

    // Move loop.
    searchData[t].killers[ply + 2] = Killers{};
    const std::uint32_t k1 = killers.killer1, k2 = killers.killer2;
    const std::uint32_t counter = counterMoveSlot(pos);
    MovePicker picker;
    int best = NoScore;
    bool futile = false;
    if (inCheck) {
        initPicker(pos, picker, 4, ttMove, killers.evasionKiller, k1, counter, depth);
    } else if (depth / 2 <= 7 && eval + futilityMargin[depth][cutNode] < beta) {
        initPicker(pos, picker, depth / 2 < 5 ? 5 : 6, ttMove, k1, k2, counter, depth);
        futile = true;
        best = eval + futilityMargin[depth][cutNode] / 2;
    } else {
        initPicker(pos, picker, 0, ttMove, k1, k2, counter, depth);
    }
    const int lmpLimit = depth < 26 ? selectivity[std::max(0, depth - (improving ? cutNode : cutNode + 3))] : 0;
    const int singularBeta = std::min(ttScore, beta) - depth / 2;
    const Bitboard passed = passedRegion(pos);

    QuietMove quiets[MaxMoves];
    int quietCount = 0, cutQuiet = -1, movesTried = 0, movesMade = 0;
    bool prunedAny = false, drawFlag = false;
    const Position* grandparent = pos.previous;
    for (Move m; (m = nextMove(picker));) {
        ++movesTried;
        if (m == excluded)
            continue;
        if (moveType(m) >= PromoKnight && depth < 30)
            continue;
        const int from = moveFrom(m), to = moveTo(m);
        const bool capture = isCaptureOrEnPassant(pos, m);
        int v = 0;
        bool fromDraw = false;
        bool searched = false;
        if (!inCheck && pos.rule50 >= 2 && beta >= 1 && moveType(m) == Normal && depth <= 9 && grandparent) {
            const Move back = static_cast<Move>(grandparent->lastMove);
            if (back && from == moveTo(back) && to == moveFrom(back) && !(pos.bb[them][0] & bitOf(to))) {
                v = 0;
                fromDraw = true;
                searched = true;
            }
        }
        // Moves are pruned only once a score other than being mated is known:
        // a pruned move may be the escape.
        if (!searched && !inCheck && movesMade > 0 && best >= -MateBound) {
            int step = 3;
            bool doubtful = false;
            if (depth < 26 && picker.stage != StageQuietChecks) {
                if (capture) {
                    if ((pos.board[to] & 7) == Pawn && picker.stage == StageDeferred && depth <= 9) {
                        doubtful = true;
                        step = 2;
                    }
                } else if (m == k1 || m == k2 || m == counter || movesTried <= lmpLimit ||
                           (moveType(m) != Normal && moveType(m) != DoublePush)) {
                    if (!(depth / 2 <= 2 || depth >= 12 || !seeLoses(pos, m))) {
                        doubtful = true;
                        step = 2;
                    }
                } else {
                    step = 2;
                }
            }
            if (step == 2) {
                const int piece = movedPieceType(pos, m);
                const int rr = relativeRank(us, to);
                const bool pawnPush = piece == Pawn && (rr == 5 || rr == 6 || (rr == 4 && (passed & bitOf(to))));
                if (!pawnPush && !givesCheck(pos, m) && rawHistory(pos, piece, to) < 72000) {
                    if (depth <= 5 || doubtful || !(threatensBiggerPiece(pos, m) == 2 && !seeLoses(pos, m))) {
                        prunedAny = true;
                        continue;
                    }
                }
            }
            if (depth / 2 <= 2 && (pos.pieceCount >= 7 || !pos.board[to]) && picker.stage != StageCaptures &&
                picker.stage != StageEvasions) {
                if (seeLoses(pos, m) || picker.stage == StageDeferred) {
                    if (!uncoversAttackOnKing(pos, us, m)) {
                        prunedAny = true;
                        continue;
                    }
                }
            }
        }
        Position child;
        int flags = 0, recorded = -1;
        if (!searched) {
            if (!makeMove(pos, child, m))
                continue;
            ++movesMade;
            child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
            flags = (capture || moveType(m) >= PromoQueen ? Tactical : 0) | (child.inCheck ? Checking : 0) |
                    (inCheck ? Evading : 0);
            if (!(flags & (Tactical | Evading)) && quietCount < MaxMoves) {
                recorded = quietCount;
                quiets[quietCount++] = quietEntry(pos, m);
            }
            if (!(flags & Tactical) && !inCheck &&
                (child.rule50 > 99 || repeatsKey(child, ply == 1 ? 2 : 1))) {
                v = 0;
                fromDraw = true;
                searched = true;
            }
        }
        if (!searched) {
            int ext = 0;
            if (child.inCheck) {
                ext = (m == ttMove && depth <= 13) ? 2 : 1;
                if (pos.previous && pos.previous->inCheck && beta < 1)
                    ext += 1;
            }
            bool passedPush = false;
            if (pos.phase < 49 && movedPieceType(pos, m) == Pawn && (passed & bitOf(to))) {
                passedPush = true;
                if (depth >= 6 && ext <= 1 && pos.phase <= 24 && depth <= 13 && moveType(m) == Normal) {
                    const int ahead = to + (us == White ? 8 : -8);
                    bool extra = !(pos.bb[them][0] & bitOf(ahead));
                    if (extra && depth / 2 > 2 && picker.stage != StageCaptures && picker.stage != StageEvasions &&
                        m != ttMove && (picker.stage == StageDeferred || seeLoses(pos, m)))
                        extra = false;
                    ext += extra;
                }
            }
            if (m == ttMove && (pos.lastMove & 63) == static_cast<std::uint32_t>(to) && pos.capturedType > Pawn &&
                (pos.board[to] & 7) > Pawn)
                ext += 1;
            if (m == ttMove && !inCheck && depth >= 6 && !(depth > 13 && ttLower) && ext == 0) {
                if (ttDepth >= depth - 11 && (!(flags & Tactical) || eval <= beta + 19) && eval <= beta + 49 &&
                    eval >= -399 && eval <= 399)
                    ext = 1;
                if (singularOk && std::abs(ttScore) <= 3899 && ttScore <= beta + 49 && depth > 13) {
                    int sv = searchNonPv(pos, singularBeta, depth / 2, ply, local, m, 1, cutNode);
                    if (stopFlags[t])
                        return 0;
                    if (sv < singularBeta)
                        ext += 2;
                }
                ext = std::min(ext, 2);
            }
            if (pos.board[to] && (pos.board[to] & 7) != Pawn && child.phase == 0)
                ext = 4;
            const int newDepth = depth + ext;
            const bool fullOnly = newDepth < 6 || movesMade == 1 || picker.stage == StageCaptures ||
                                  !options.useLmr || m == k1 || m == k2 || flags == (Tactical | Evading) ||
                                  flags == (Tactical | Checking);
            int R = 0;
            if (!fullOnly) {
                if (flags == Tactical) {
                    R = (pos.board[to] & 7) == Pawn ? 3 : 2;
                } else {
                    R = lmrNonPv[improving][std::min(depth, 63)][std::min(movesTried, 63)];
                    const int h3 = rawHistory(pos, movedPieceType(pos, m), to) / 3;
                    if (passedPush || m == counter)
                        R -= 2;
                    else if (!inCheck)
                        R -= h3 >= 28000 ? 2 : h3 >= 16001 ? 1 : 0;
                    if (child.inCheck && !futile)
                        R -= 1;
                    if (cutNode)
                        R += (!inCheck && depth > 9 && depth < 14) ? 2 : (!inCheck && depth >= 14) ? 3 : 1;
                    if ((h3 < historyThreshold[std::min(movesTried, 399)] && !inCheck) || picker.stage == StageDeferred)
                        R += 1;
                    if (R >= 2 && pos.phase >= 49 && !(flags & Tactical) && !inCheck) {
                        const int piece = movedPieceType(pos, m);
                        if (piece != King && piece != Pawn && !squareIsSafe(pos, m))
                            R -= 2;
                    }
                }
            }
            if (R >= 2) {
                pos.searchFlags[ReductionInProgress] = static_cast<std::uint8_t>(R);
                v = -searchNonPv(child, 1 - beta, newDepth - 2 - R, ply + 1, local, 0, 0, true);
                pos.searchFlags[ReductionInProgress] = 0;
                if (stopFlags[t])
                    return 0;
                if (v >= beta && R > 7 && newDepth > 9) {
                    pos.searchFlags[ReductionInProgress] = 4;
                    v = -searchNonPv(child, 1 - beta, newDepth - 6, ply + 1, local, 0, 0, true);
                    pos.searchFlags[ReductionInProgress] = 0;
                }
                if (v >= beta)
                    v = -searchNonPv(child, 1 - beta, newDepth - 2, ply + 1, local, 0, 1, !cutNode);
            } else {
                v = -searchNonPv(child, 1 - beta, newDepth - 2, ply + 1, local, 0, 0, !cutNode);
            }
            if (stopFlags[t])
                return 0;
        }
        if (v > best) {
            best = v;
            drawFlag = fromDraw;
            if (v >= beta) {
                pv.move[0] = m;
                pv.move[1] = 0;
                if (inCheck) {
                    killers.evasionKiller = m;
                } else if (!(flags & Tactical) && !excluded && !capture) {
                    counterMoveSlot(pos) = m;
                    rememberKiller(killers, m);
                    cutQuiet = recorded;
                }
                break;
            }
        }
    }
    if (stopFlags[t])
        return 0;
    if (best == NoScore && prunedAny && movesMade == 0)
        best = beta - 1;
    if (excluded && best < beta)
        best = beta - 1;
    if (movesMade == 0 && !futile && !prunedAny && !excluded && best == NoScore) {
        const int score = inCheck ? matedIn(ply) : 0;
        ttStore(key, depth, scoreToTT(score, ply), 7, 0, cutNode);
        return score;
    }
    if (cutQuiet >= 0)
        updateQuietHistory(pos, depth, quiets, cutQuiet + 1, cutQuiet, !(eval < beta - 74));
    if (!drawFlag) {
        if (best < beta)
            ttStore(key, depth, scoreToTT(best, ply), BoundUpper, 0, cutNode);
        else
            ttStore(key, depth, scoreToTT(best, ply), BoundLower, pv.move[0], cutNode);
    }
    return best;
}

} // namespace velsun

namespace velsun {

int searchPv(Position& pos, int alpha, int beta, int depth, int ply, PvLine& pv)
{
    pv.move[0] = 0;
    const int t = pos.threadIndex;
    if (stopFlags[t])
        return 0;
    pos.searchFlags[ReductionInProgress] = 0;
    if (nodePoll(t))
        return 0;
    if (ply >= MaxPly - 2)
        return deepestPly(pos);
    alpha = std::max(matedIn(ply), alpha);
    beta = std::min(mateIn(ply + 1), beta);
    if (alpha >= beta)
        return alpha;
    if (depth < 2)
        return quiescence(pos, alpha, beta, 0, ply, pv);
    pos.searchFlags[NodePly] = static_cast<std::uint8_t>(std::min(ply, 255));
    const int alphaAtEntry = alpha;
    const bool inCheck = pos.inCheck;
    const int us = pos.sideToMove();
    const std::uint64_t key = pos.key;
    PvLine local;

    TTEntry entry;
    bool hit = ttProbe(key, entry);
    if (hit && (entry.bound() & 4))
        return scoreFromTT(entry.value, ply);
    Move ttMove = 0;
    int ttDepth = -100, ttScore = 0, ttBound = 0;
    auto readEntry = [&] {
        ttMove = hit ? entry.move : 0;
        ttDepth = hit ? entry.depth : -100;
        ttScore = hit ? scoreFromTT(entry.value, ply) : 0;
        ttBound = hit ? entry.bound() : 0;
    };
    readEntry();
    if (int score; probeInTree(pos, depth, ply, score))
        return score;
    int eval = NoEval;
    if (!inCheck) {
        eval = evaluate(pos, -35000, 35000);
        pos.staticEval = eval;
    } else {
        pos.staticEval = NoEval;
    }
    const bool improving = isImproving(pos, ply);
    if ((!ttMove || ttDepth < depth - 6) && depth > 9) {
        searchPv(pos, alpha, beta, depth - 4, ply, local);
        if (stopFlags[t])
            return 0;
        hit = ttProbe(key, entry);
        readEntry();
    }

    Killers& killers = searchData[t].killers[ply];
    searchData[t].killers[ply + 2] = Killers{};
    const std::uint32_t k1 = killers.killer1, k2 = killers.killer2;
    const std::uint32_t counter = counterMoveSlot(pos);
    MovePicker picker;
    if (inCheck)
        initPicker(pos, picker, 4, ttMove, killers.evasionKiller, k1, counter, depth);
    else
        initPicker(pos, picker, 0, ttMove, k1, k2, counter, depth);
    const int singularBeta = (ttBound & BoundLower) && ttBound != BoundExact ? ttScore - 3 * depth / 8 : ttScore - 6 * depth / 8;
    const Bitboard unopposed = unopposedSquares(pos);
    const bool sharing = activeThreads >= 3;

    QuietMove quiets[MaxMoves];
    int quietCount = 0, raisingQuiet = -1, movesMade = 0;
    int best = NoScore;
    Move bestMove = 0;
    bool drawFlag = false;
    Move deferredMoves[MaxMoves];
    int deferredCount = 0;
    bool secondPass = false;
    int deferredCursor = 0;
    // Moves pruned below are searched after all when every other move is
    // mated (or none was searched): one of them may be the escape.
    Move prunedMoves[MaxMoves];
    int prunedCount = 0, prunedCursor = 0;
    bool escapePass = false;
    auto startEscapePass = [&] {
        if (prunedCount == 0 || best >= -MateBound)
            return false;
        escapePass = secondPass = true;
        return true;
    };
    for (;;) {
        Move m;
        if (escapePass) {
            if (prunedCursor >= prunedCount)
                break;
            m = prunedMoves[prunedCursor++];
        } else if (!secondPass) {
            m = nextMove(picker);
            if (!m) {
                if (deferredCount == 0 && !startEscapePass())
                    break;
                secondPass = true;
                continue;
            }
        } else {
            if (deferredCursor >= deferredCount) {
                if (!startEscapePass())
                    break;
                continue;
            }
            m = deferredMoves[deferredCursor++];
        }
        if (moveType(m) >= PromoKnight && depth < 20)
            continue;
        const int to = moveTo(m);
        const bool capture = isCaptureOrEnPassant(pos, m);
        const int piece = movedPieceType(pos, m);
        auto prune = [&] {
            if (prunedCount < MaxMoves)
                prunedMoves[prunedCount++] = m;
        };
        if (!inCheck && !escapePass && depth < 4 && picker.stage != StageQuietChecks && isQuietType(pos, m) && m != k1 &&
            m != k2 && m != counter && movesMade >= 10) {
            const int rr = relativeRank(us, to);
            const bool pawnOk = piece == Pawn && (rr == 5 || rr == 6 || (rr == 4 && (unopposed & bitOf(to))));
            if (!pawnOk && !givesCheck(pos, m)) {
                prune();
                continue;
            }
        }
        if (!inCheck && !escapePass && depth / 2 == 1 && (pos.pieceCount >= 7 || !capture) &&
            !uncoversAttackOnKing(pos, us, m) && seeLoses(pos, m)) {
            prune();
            continue;
        }
        Position child;
        if (!makeMove(pos, child, m))
            continue;
        child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
        if (sharing && t != 0 && !secondPass && movesMade >= 1 && picker.stage != StageCaptures) {
            TTEntry busy;
            if (ttProbe(child.key, busy) && busy.tag() == 1 && deferredCount < MaxMoves) {
                deferredMoves[deferredCount++] = m;
                continue;
            }
        }
        ++movesMade;
        const bool tactical = capture || moveType(m) >= PromoQueen;
        const bool quiet = !tactical && !inCheck;
        int recorded = -1;
        if (quiet && quietCount < MaxMoves) {
            recorded = quietCount;
            quiets[quietCount++] = quietEntry(pos, m);
        }
        int v;
        bool fromDraw = false;
        PvLine childLine;
        childLine.move[0] = 0;
        if (quiet && (child.rule50 > 99 || repeatsKey(child, ply == 1 ? 2 : 1))) {
            v = 0;
            fromDraw = true;
        } else {
            int ext = (inCheck && depth < 14) + (child.inCheck ? 1 : 0);
            if (capture && pos.capturedType && (pos.lastMove & 63) == static_cast<std::uint32_t>(to))
                ext += 1;
            bool passedPush = false;
            if (pos.phase < 49 && piece == Pawn && (unopposed & bitOf(to))) {
                passedPush = true;
                if (ext <= 1 && depth >= 6 && moveType(m) == Normal && pos.phase < 25) {
                    bool extra = true;
                    if (depth / 2 > 2 && picker.stage != StageCaptures && picker.stage != StageEvasions && m != ttMove &&
                        (picker.stage == StageDeferred || seeLoses(pos, m)))
                        extra = false;
                    ext += extra;
                }
            }
            if (ext < 2 && m == ttMove && std::abs(ttScore) <= 3899 && hit && ttDepth >= depth - 8 && depth > 13) {
                int sv = searchNonPv(pos, singularBeta, std::max(depth / 2, depth - 10), ply, local, m, 1, false);
                if (stopFlags[t])
                    return 0;
                if (sv < singularBeta)
                    ext += 1;
            }
            if (ext == 3)
                ext = 2;
            if (pos.board[to] && child.phase == 0)
                ext = 4;
            const int newDepth = depth + ext;
            if (sharing)
                ttSetTag(child.key, 1);
            if (movesMade == 1 || newDepth < 4) {
                v = -searchPv(child, -beta, -alpha, newDepth - 2, ply + 1, childLine);
            } else {
                const int table = lmrPv[improving][std::min(depth, 63)][std::min(movesMade, 63)];
                int R = table;
                const int h3 = rawHistory(pos, piece, to) / 3;
                if (child.inCheck)
                    R -= 1;
                if (!(h3 >= historyThreshold[std::min(movesMade, 399)] && picker.stage != StageDeferred && !seeLoses(pos, m)))
                    R += 1;
                if (passedPush || m == counter)
                    R -= 2;
                else
                    R -= (h3 > 16000) + (h3 > 27999);
                bool reduce = table >= 1 && newDepth >= 6 && !tactical && m != k1 && m != k2 && options.useLmr;
                if (pos.phase > 48 && R < 2)
                    reduce = false;
                if (reduce && depth <= 15 && piece != King && piece != Pawn && !squareIsSafe(pos, m))
                    R -= 2;
                if (R < 2)
                    reduce = false;
                v = alpha + 1;
                if (reduce) {
                    pos.searchFlags[ReductionInProgress] = static_cast<std::uint8_t>(R);
                    v = -searchNonPv(child, -alpha, newDepth - 2 - R, ply + 1, childLine, 0, 0, true);
                    pos.searchFlags[ReductionInProgress] = 0;
                    if (v > alpha && R >= 8 && newDepth > 9) {
                        pos.searchFlags[ReductionInProgress] = 4;
                        v = -searchNonPv(child, -alpha, newDepth - 6, ply + 1, childLine, 0, 0, true);
                        pos.searchFlags[ReductionInProgress] = 0;
                    }
                }
                if (v > alpha && !stopFlags[t])
                    v = -searchNonPv(child, -alpha, newDepth - 2, ply + 1, childLine, 0, 0, true);
                if (v > alpha && !stopFlags[t])
                    v = -searchPv(child, -beta, -alpha, newDepth - 2, ply + 1, childLine);
            }
            if (sharing)
                ttSetTag(child.key, 0);
            if (stopFlags[t])
                return 0;
        }
        if (v <= best)
            continue;
        if (v <= alpha) {
            if (ply == 1)
                copyLine(pv, m, childLine);
            best = v;
            continue;
        }
        copyLine(pv, m, childLine);
        best = v;
        bestMove = m;
        drawFlag = fromDraw;
        if (quiet)
            raisingQuiet = recorded;
        if (v >= beta) {
            if (inCheck)
                killers.evasionKiller = m;
            else if (quiet) {
                counterMoveSlot(pos) = m;
                rememberKiller(killers, m);
            }
            break;
        }
        if (!drawFlag)
            ttStore(key, depth, scoreToTT(v, ply), BoundLower, m, 0);
        alpha = v;
    }
    if (stopFlags[t])
        return 0;
    if (raisingQuiet >= 0)
        updateQuietHistory(pos, depth, quiets, quietCount, raisingQuiet, true);
    if (movesMade == 0) {
        const int score = inCheck ? matedIn(ply) : 0;
        ttStore(key, depth, scoreToTT(score, ply), 7, 0, 0);
        return score;
    }
    if (!drawFlag) {
        if (best > alphaAtEntry && best < beta)
            ttStore(key, depth, scoreToTT(best, ply), BoundExact, bestMove, 0);
        else if (best >= beta)
            ttStore(key, depth, scoreToTT(best, ply), BoundLower, bestMove, 0);
        else
            ttStore(key, depth, scoreToTT(best, ply), BoundUpper, 0, 0);
    }
    return best;
}

} // namespace velsun
