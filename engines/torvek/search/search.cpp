// Alpha-beta and quiescence search, move ordering, the in-search time check.
#include <cstdlib>

#include "app/console_io.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "eval/piece_values.h"
#include "search/reports.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"

namespace torvek {

SearchState* Search = nullptr;

void SearchState::ScoreMoves(const Move* moves, int* order, int* see, int count, Move hashMove, int ply)
{
    Position& p = *position;
    auto historyAndKillers = [&](int i) {
        const Move m = moves[i];
        order[i] += p.history[p.board[MoveFrom(m)]][MoveTo(m)];
        if (m == p.killer1[ply]) order[i] += 7000000;
        else if (m == p.killer2[ply]) order[i] += 5000000;
    };
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i];
        if (MoveCaptured(m) == 0 && MovePromotion(m) == 0) {
            see[i] = 0;
            order[i] = 0;
        } else {
            const int s = p.StaticExchange(p.side == BlackSide, MoveTo(m), MoveFrom(m), MovePromotion(m));
            see[i] = s;
            order[i] = s >= 0 ? s + 10000000 : s;
        }
    }
    if (!followPv) {
        for (int i = 0; i < count; ++i) {
            if (moves[i] == hashMove) order[i] += 128000000;
            historyAndKillers(i);
        }
        return;
    }
    followPv = false;
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i];
        if (m == p.pv[1][ply]) {
            followPv = true;
            order[i] += 128000000;
        }
        if (m == hashMove) {
            order[i] += 128000000;
        } else if (ply + 1 < MaxSearchPly && m == p.pv[ply + 1][ply + 1]) {
            order[i] += 128000000;
        } else if (ply == 1 && iteration >= 2) {
            order[i] += Stats.nodes / 100 <= 64000000 ? static_cast<int>(rootNodeCounts[i] / 100)
                                                     : static_cast<int>(rootNodeCounts[i] / 1000);
        } else {
            historyAndKillers(i);
        }
    }
}

void SearchState::ScaleExtension(int& extension, int ply) const
{
    if (extension > 16) extension = 16;
    if (ply > 2 * iteration) extension = ply > 4 * iteration ? 0 : (4 * iteration - ply) * extension / (2 * iteration);
}

bool SearchState::IsRepetitionDraw(int ply) const
{
    int inSearch = 0, inGame = 0;
    position->CountRepetitions(ply, inSearch, inGame);
    if (ply >= 3) return inSearch >= 2 || inSearch + inGame >= 2;
    return inSearch + inGame >= 3;
}

bool SearchState::PollTimeAndInput()
{
    if (Stats.nodes <= Stats.nextPoll) return false;
    if (PollInput() && stop) return true;
    Stats.nextPoll += mode == ModePonder ? 5000 : 20000;
    if (iteration < 3) return false;
    if (Timing.allotted == 0 || maxDepth != MaxIterations || mode == ModePonder) return false;
    const std::uint32_t elapsed = stopwatch.Elapsed();
    if (elapsed < Timing.allotted) return false;
    if (timeExtensionAllowed && rootFailLow) {
        LogOnly("Intento extender el tiempo de búsqueda\n");
        LogOnly("Tiempo usado: %ld\n", static_cast<long>(elapsed));
        LogOnly("Tiempo disponible: %lu\n",
                static_cast<unsigned long>(Timing.ownClock > elapsed ? Timing.ownClock - elapsed : 0));
        if (Timing.TryExtend()) {
            timeExtensionAllowed = false;
            LogOnly("Nuevo tiempo de búsqueda: %lu\n", static_cast<unsigned long>(Timing.allotted));
            return false;
        }
        LogOnly("Tiempo de búsqueda no extendido. Búsqueda terminada\n");
    }
    stop = true;
    return true;
}

int SearchState::AlphaBeta(int alpha, int beta, int depth, int ply, bool nullAllowed, bool noRecaptureExtension)
{
    Position& p = *position;
    ++Stats.nodes;
    if (PollTimeAndInput()) return 0;
    p.inCheck[ply + 1] = 0;
    const bool inCheck = p.inCheck[ply] != 0;
    int movesSearched = 0;
    bool mateThreat = false;
    Move best = 0, hashMove = 0;
    p.pvLength[ply] = ply;

    if (ply >= 40) return alpha;
    if (nodeLimit != 0 && Stats.nodes >= nodeLimit && iteration >= 2) {
        stop = true;
        return 0;
    }
    if (CurrentProtocol == ProtocolUci && iteration >= 3 && mode == ModeInfinite && Stats.nodes % 1048576 == 0)
        PrintUciInfo(*this, 0, 2, 0);
    if (IsRepetitionDraw(ply)) return 0;

    const Move previous = p.undoCount > 0 ? p.undo[p.undoCount - 1].move : 0;
    if (ply <= iteration && p.TotalMen() <= Tablebases.largestMen && (ply < 3 || (previous & 0x00ff0000))) {
        int score = 0;
        if (ProbeTablebaseFromBoard(p, ply, score)) {
            if (score != 0) return score;
            const int own = p.material[p.side], theirs = p.material[p.side ^ 1];
            return own > theirs ? 1 : own < theirs ? -1 : 0;
        }
    }
    if (p.TotalMen() < 4 && p.IsMaterialDraw()) return 0;

    int score = 0;
    const int kind = HashTable.Probe(p.key, ply, beta, depth, hashMove, score, mateThreat, nullAllowed);
    if ((kind == UpperBound && score <= alpha) || (kind == LowerBound && score >= beta) || kind == ExactScore)
        return score;

    const int phase = p.phaseMaterial[p.side];
    if (Settings.NullMove && nullAllowed && !inCheck && !mateThreat && (phase > 5 || depth < 112)) {
        const bool small = depth < 97 || phase < 9;
        const int reduction = small ? Settings.NullMoveMin : Settings.NullMoveMax;
        ++(small ? Stats.nullTriesSmall : Stats.nullTriesLarge);
        p.MakeNullMove();
        const int d = depth - reduction - 16;
        const int nullScore = d < 16 ? -Quiescence(-beta, 1 - beta, ply + 1, true)
                                     : -AlphaBeta(-beta, 1 - beta, d, ply + 1, false, false);
        p.UnmakeNullMove();
        if (stop) return 0;
        if (nullScore >= beta) {
            ++(small ? Stats.nullCutsSmall : Stats.nullCutsLarge);
            HashTable.Store(p.key, ply, nullScore, LowerBound, 0, false, depth);
            return nullScore;
        }
        if (nullScore < -MateBound) mateThreat = true;
    }

    if (Settings.IID && hashMove == 0 && followPv && depth >= 48 && nullAllowed) {
        ++Stats.iidSearches;
        const int d = depth - 32;
        int result = d < 16 ? Quiescence(alpha, beta, ply, true) : AlphaBeta(alpha, beta, d, ply, true, false);
        if (stop) return 0;
        if (result <= alpha) {
            ++Stats.iidSearches;
            result = d < 16 ? Quiescence(-MateScore, beta, ply, true) : AlphaBeta(-MateScore, beta, d, ply, true, false);
            if (stop) return 0;
        }
        // The best move of the shallower search of this node.
        hashMove = p.pvLength[ply] > ply ? p.pv[ply][ply] : 0;
        p.pvLength[ply] = ply;
    }

    Move moves[MoveListSize];
    int order[MoveListSize], see[MoveListSize];
    if (inCheck) p.GenerateEvasions(moves);
    else p.GenerateAllMoves(moves);
    const int count = p.moveCount;
    ScoreMoves(moves, order, see, count, hashMove, ply);

    const int originalAlpha = alpha;
    for (;;) {
        Move move = 0;
        int index = 0;
        PickBestMove(move, index, moves, order, count);
        if (move == 0) break;
        p.MakeMove(move);
        if (!inCheck && p.OpponentInCheck()) {
            ++Stats.nodes;
            p.UnmakeMove();
            continue;
        }
        int e = 0;
        bool recaptureExtended = false;
        if (p.InCheck()) {
            p.inCheck[ply + 1] = 1;
            e = Settings.CheckExtension;
            ++Stats.checkExtensions;
        } else {
            p.inCheck[ply + 1] = 0;
        }
        if (mateThreat) {
            e += Settings.MateThreatExtension;
            ++Stats.mateThreatExtensions;
        }
        const int captured = MoveCaptured(move);
        const bool recapture = e == 0 && !noRecaptureExtension && captured != 0 && MoveTo(move) == MoveTo(previous) &&
                               MoveCaptured(previous) != 0 && PieceValue[captured] == PieceValue[MoveCaptured(previous)];
        if (recapture || MovePromotion(move) != 0) {
            e += Settings.RecapExtension;
            recaptureExtended = true;
            ++Stats.recaptureExtensions;
        }
        const int arrived = p.board[MoveTo(move)];
        if ((arrived == WhitePawn && RowOf(MoveTo(move)) == 1) || (arrived == BlackPawn && RowOf(MoveTo(move)) == 6)) {
            e += Settings.PawnPushExtension;
            ++Stats.pawnPushExtensions;
        }
        if (captured != 0 && captured != WhitePawn && captured != BlackPawn && p.pieceCount[0] + p.pieceCount[1] == 2) {
            e += 24;
            ++Stats.pawnEndingExtensions;
        }
        if (movesSearched == 0 && inCheck && count == 1) {
            e += Settings.SingleRepCheckExtension;
            ++Stats.singleReplyExtensions;
        }
        ScaleExtension(e, ply);

        bool futile = false;
        if (movesSearched > 0 && Settings.Futility && e == 0 && std::abs(alpha) < MateBound && ply >= 5 && !inCheck) {
            const int m = p.material[p.side] - p.material[p.side ^ 1];
            if (depth < 48 && m + 301 <= alpha) {
                futile = true;
                ++Stats.futilityCuts;
            } else if (depth >= 48 && depth <= 80 && m + 901 <= alpha) {
                e = -16;
                ++Stats.razorReductions;
            }
        }
        const int nd = depth + e - 16;
        int score;
        if (movesSearched == 0) {
            ++Stats.firstMoveFullWindow;
            score = nd < 16 ? -Quiescence(-beta, -alpha, ply + 1, true)
                            : -AlphaBeta(-beta, -alpha, nd, ply + 1, true, recaptureExtended);
        } else {
            ++Stats.zeroWindowSearches;
            score = (nd < 16 || futile) ? -Quiescence(-alpha - 1, -alpha, ply + 1, true)
                                        : -AlphaBeta(-alpha - 1, -alpha, nd, ply + 1, true, recaptureExtended);
            if (score > alpha && score < beta && !stop) {
                ++Stats.zeroWindowResearches;
                score = nd < 16 ? -Quiescence(-beta, -alpha, ply + 1, true)
                                : -AlphaBeta(-beta, -alpha, nd, ply + 1, true, recaptureExtended);
            }
        }
        ++movesSearched;
        p.UnmakeMove();
        if (stop) return 0;
        if (score > alpha) {
            if (score >= beta) {
                if (captured == 0) {
                    p.UpdateHistory(move, depth);
                    p.StoreKiller(move, ply);
                }
                HashTable.Store(p.key, ply, score, LowerBound, move, mateThreat, depth);
                ++Stats.cutoffs;
                if (movesSearched == 1) ++Stats.firstMoveCutoffs;
                return score;
            }
            alpha = score;
            best = move;
            p.UpdatePv(ply, move);
        }
    }
    if (movesSearched == 0) return inCheck ? ply - MateScore : 0;
    if (p.fifty > 100 || (p.TotalMen() < 4 && p.IsMaterialDraw())) return 0;
    HashTable.Store(p.key, ply, alpha, alpha > originalAlpha ? ExactScore : UpperBound, best, mateThreat, depth);
    return alpha;
}

int SearchState::Quiescence(int alpha, int beta, int ply, bool checkRepetition)
{
    Position& p = *position;
    ++Stats.nodes;
    ++Stats.quiescenceNodes;
    if (PollTimeAndInput()) return 0;
    p.pvLength[ply] = ply;
    int searched = 0;
    if (ply > selectiveDepth) selectiveDepth = ply;
    if (checkRepetition && IsRepetitionDraw(ply)) return 0;
    if (ply >= 64) return beta;

    const int standPat = Evaluate(p, alpha, beta);
    if (standPat > alpha) {
        if (standPat >= beta) return standPat;
        alpha = standPat;
    }
    Move moves[MoveListSize];
    int order[MoveListSize], see[MoveListSize];
    p.GenerateCaptures(moves);
    const int count = p.moveCount;
    if (count == 0) return standPat;
    ScoreMoves(moves, order, see, count, 0, ply);
    for (;;) {
        Move move = 0;
        int index = 0;
        PickBestMove(move, index, moves, order, count);
        if (move == 0) break;
        const int v = see[index];
        if (v < 0) {
            ++Stats.seeCuts;
            continue;
        }
        if (Settings.DeltaPrune && v < alpha - standPat) {
            ++Stats.deltaCuts;
            continue;
        }
        p.MakeMove(move);
        if (p.OpponentInCheck()) {
            p.UnmakeMove();
            continue;
        }
        ++searched;
        const int score = -Quiescence(-beta, -alpha, ply + 1, false);
        p.UnmakeMove();
        if (stop) return 0;
        if (score >= beta) return score;
        if (score > alpha) {
            alpha = score;
            p.UpdatePv(ply, move);
        }
    }
    return searched == 0 ? standPat : alpha;
}

} // namespace torvek
