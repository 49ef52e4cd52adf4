#include "search/quiescence.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/make_move.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "moves/exchange.h"
#include "moves/picker.h"
#include "search/search_tables.h"

namespace velsun {

const int deltaMargin[7] = {80, 90, 121, 129, 108, 121, 0};
const int seeMargin[7] = {80, 40, 40, 65, 56, 71, 0};

namespace {

bool isUnderPromotion(Move m) { return moveType(m) >= PromoKnight; }

} // namespace

int quiescence(Position& pos, int alpha, int beta, int qdepth, int ply, PvLine& pv)
{
    pv.move[0] = 0;
    const int t = pos.threadIndex;
    if (stopFlags[t] || nodePoll(t))
        return 0;
    const bool inCheck = pos.inCheck;
    // The deepest ply the tables hold: no further.
    if (ply >= MaxPly - 1)
        return inCheck ? 0 : evaluate(pos, -35000, 35000);
    const int a = std::max(matedIn(ply), alpha);
    const int b = std::min(mateIn(ply + 1), beta);
    if (b <= a)
        return a;
    TTEntry entry;
    const bool hit = ttProbe(pos.key, entry);
    const Move ttMove = hit ? entry.move : 0;
    if (hit && entry.depth >= (qdepth >= -1 ? 0 : -2)) {
        const int s = scoreFromTT(entry.value, ply), bound = entry.bound() & 3;
        if (bound == BoundExact || (s >= b && (bound & BoundLower)) || (s <= a && (bound & BoundUpper)))
            return s;
    }
    const int us = pos.sideToMove(), them = 1 - us;
    const int phase = std::min<int>(pos.phase, 96);
    int eval = 0, bestBound, floor;
    bool withChecks = false;
    MovePicker picker;
    if (!inCheck) {
        const bool open = b - 1 != a;
        eval = open ? evaluate(pos, -35000, 35000) : evaluate(pos, a - 164, b + 164);
        pos.staticEval = eval;
        if (hit && (!open || ply > 4))
            eval = ttAdjustEval(entry, eval, ply);
        if (eval < a - 1200)
            return a;
        if (qdepth < -59)
            return eval;
        if (eval >= b)
            return eval;
        bestBound = std::max(eval, a);
        floor = eval;
        if (qdepth == -2 && a - 74 <= eval && eval < a - 9) {
            initQuiescencePicker(pos, picker, 11, ttMove, qdepth);
            withChecks = true;
        } else if (qdepth == 0 || (qdepth == -2 && eval >= a - 74)) {
            initQuiescencePicker(pos, picker, 10, ttMove, qdepth);
            withChecks = true;
        } else {
            initQuiescencePicker(pos, picker, 7, 0, qdepth);
        }
    } else {
        initPicker(pos, picker, 4, ttMove, 0, 0, 0, qdepth);
        bestBound = a;
        floor = -32001;
    }

    int movesMade = 0;
    bool floorFromDraw = false;
    PvLine local;
    for (Move m; (m = nextQuiescenceMove(picker));) {
        if (isUnderPromotion(m))
            continue;
        const int to = moveTo(m);
        const bool capture = pos.board[to] != 0 || moveType(m) == EnPassant;
        if (!inCheck) {
            bool exchangeTest = true;  // step 5
            if (!givesCheck(pos, m) && moveType(m) != PromoQueen) {
                const int x = pos.board[to] & 7;
                const int enemyPawns = popCount(pos.bb[them][Pawn]) - (x == Pawn ? 1 : 0);
                const bool lastPawn = enemyPawns == 0 || (us == White ? to < 16 : to >= 48);
                if (moveType(m) == EnPassant) {
                    if (bestBound > piecePhaseValue[phase][Pawn] + eval + 90 + 3 * qdepth && !lastPawn)
                        continue;
                } else {
                    if (piecePhaseValue[phase][x] + eval + deltaMargin[x] + 3 * qdepth < bestBound &&
                        !(x == Pawn && lastPawn))
                        continue;
                    if (x != 0 && seeMargin[x] + eval < bestBound) {
                        if (seeValue(pos, m, 1) < 1 && (x != Pawn || !lastPawn))
                            continue;
                        exchangeTest = false;
                    }
                }
            }
            if (exchangeTest && picker.stage != StageDeferred && picker.stage != StageHashMove && seeLoses(pos, m))
                continue;
        } else if (floor > matedIn(200)) {
            const bool quietEvasion = !capture && (moveType(m) == Normal || moveType(m) == DoublePush);
            if (picker.stage == StageDeferred && quietEvasion)
                continue;
            if (m == ttMove && seeLoses(pos, m))
                continue;
        }
        // In check, every evasion counts until one escapes being mated.
        if (qdepth < -16 && to != static_cast<int>(pos.lastMove & 63) && (!inCheck || floor > matedIn(200)))
            continue;
        Position child;
        if (!makeMove(pos, child, m))
            continue;
        ++movesMade;
        child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
        int v;
        bool fromDraw = false;
        local.move[0] = 0;
        const int type = moveType(m);
        if (!capture && (type == Normal || type == DoublePush || type == Castle) &&
            (child.rule50 > 99 || repeatsKey(child, 1))) {
            v = 0;
            fromDraw = true;
        } else {
            if (!child.inCheck && !inCheck && !capture && type < PromoQueen) {
                const bool ttQuiet = withChecks && m == ttMove;
                const int toRank = us == White ? rankOf(to) : 7 - rankOf(to);
                const bool pawnToSeventh = movedPieceType(pos, m) == Pawn && toRank == 6;
                if (!ttQuiet && !pawnToSeventh)
                    continue;
            }
            v = -quiescence(child, -b, -bestBound, qdepth - 2, ply + 1, local);
            if (stopFlags[t])
                return 0;
        }
        if (v <= floor)
            continue;
        if (v > bestBound) {
            bestBound = v;
            copyLine(pv, m, local);
        }
        floor = v;
        floorFromDraw = fromDraw;
        if (v >= b)
            break;
    }
    const int depth = qdepth < 0 ? -2 : 0;
    if (inCheck && movesMade == 0) {
        if (stopFlags[t])
            return 0;
        const int score = matedIn(ply);
        ttStore(pos.key, depth, scoreToTT(score, ply), BoundExact, 0, 0);
        return score;
    }
    if (floorFromDraw)
        return floor;
    if (floor >= b)
        ttStore(pos.key, depth, scoreToTT(floor, ply), BoundLower, pv.move[0], 0);
    else if (floor > alpha)
        ttStore(pos.key, depth, scoreToTT(floor, ply), BoundExact, pv.move[0], 0);
    else
        ttStore(pos.key, depth, scoreToTT(floor, ply), BoundUpper, 0, 0);
    return floor;
}

} // namespace velsun
