// Move decision: book, single reply, time allotment, iterative deepening with
// an aspiration window, and the root search.
#include <cstdlib>
#include <cstring>

#include "app/console_io.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "book/opening_book.h"
#include "eval/evaluate.h"
#include "search/reports.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/transposition.h"

namespace torvek {

void SearchState::Report(int score, int final, int bound, float branchingFactor)
{
    if (iteration < 3) return;
    if (CurrentProtocol == ProtocolUci) PrintUciInfo(*this, score, 0, bound);
    else if (thinkingOutput) PrintThinking(*this, score, final, bound, false, false, branchingFactor);
}

void SearchState::Think(Move& result, Position& game)
{
    OpeningBook book(Settings.OPNBookFile);
    position = &game;
    Position& p = *position;
    result = 0;
    Stats = SearchStatistics{};
    bookMove = false;
    LargestPositionalDifference = 0;
    stop = false;
    gameResult = 0; // a result belongs to the search that found it
    timeExtensionAllowed = true;

    if (Settings.OpeningsBook && mode != ModePonder && mode != ModeInfinite && p.bookOff < 60) {
        const Move move = book.ChooseMove(p);
        if (move != 0) {
            if (CurrentProtocol == ProtocolXBoard) Print("0 1 0 0 %s (Book move)\n", p.MoveToSan(move).c_str());
            bookMove = true;
            lastScore = 0;
            ponderMove = 0;
            result = move;
            return;
        }
    }
    if (mode == ModePonder && CurrentProtocol != ProtocolUci && p.IsLegalMove(ponderMove)) {
        Print("Hint: %s\n", p.MoveToSan(ponderMove).c_str());
        p.MakeGameMove(ponderMove);
    }
    const bool inCheck = p.InCheck();
    p.inCheck[1] = inCheck ? 1 : 0;
    if (!(CurrentProtocol == ProtocolUci && rootMoveCount != 0)) {
        std::memset(rootMoves, 0, sizeof rootMoves);
        if (inCheck) p.GenerateEvasions(rootMoves);
        else p.GenerateAllMoves(rootMoves);
        rootMoveCount = p.moveCount;
    }
    int last = -1;
    if (inCheck) {
        legalRootMoves = rootMoveCount;
        last = rootMoveCount - 1;
    } else {
        legalRootMoves = p.CountLegalMoves(rootMoves, rootMoveCount, last);
    }
    if (mode != ModePonder && legalRootMoves == 1) {
        result = rootMoves[last];
        ponderMove = 0;
        return;
    }
    if (legalRootMoves == 0) {
        if (mode != ModePonder) gameResult = !inCheck ? 1 : (p.side == WhiteSide ? 2 : 3);
        return;
    }

    if (mode == ModeInfinite || maxDepth != MaxIterations) {
        Timing.allotted = 0;
    } else {
        Timing.movesToGo = 0;
        if (CurrentProtocol == ProtocolXBoard && Timing.mode == TimeMovesPerPeriod && Timing.movesPerPeriod != 0)
            Timing.movesToGo = Timing.movesPerPeriod - (static_cast<std::uint32_t>(p.gamePly) / 2) % Timing.movesPerPeriod;
        Timing.allotted = Timing.Allot();
        if (mode != ModePonder)
            Print("## (Think) Left time: %d Thinking time: %d\n", static_cast<int>(Timing.ownClock),
                  static_cast<int>(Timing.allotted));
    }

    HashTable.AdvanceAge();
    std::memset(p.pv, 0, sizeof p.pv);
    std::memset(p.pvLength, 0, sizeof p.pvLength);
    std::memset(rootNodeCounts, 0, sizeof rootNodeCounts);
    std::memset(p.history, 0, sizeof p.history);
    std::memset(p.killer1, 0, sizeof p.killer1);
    std::memset(p.killer2, 0, sizeof p.killer2);
    std::memset(iterationNodes, 0, sizeof iterationNodes);

    lastScore = 0;
    const int window = Settings.AspirationWindow;
    for (iteration = 1; iteration <= maxDepth; ++iteration) {
        rootFailLow = false;
        // No aspiration window reaching into the mate scores: its edges are no
        // mate distances, and a bound at one would print as a mate.
        const bool fullWindow = iteration == 1 || std::abs(lastScore) + window > MateBound;
        int alpha = fullWindow ? -MateScore : lastScore - window;
        int beta = fullWindow ? MateScore : lastScore + window;
        const int depth = 16 * iteration + 8;
        int s = SearchRoot(alpha, beta, depth, 1);
        if (gameResult) break;
        if (s <= alpha && !stop) {
            ++Stats.aspirationResearches;
            rootFailLow = true;
            p.UpdatePv(0, bestMove);
            Report(s, 0, 2, 0);
            beta = s + 1;
            s = SearchRoot(-32768, beta, depth, 1);
            if (!stop) rootFailLow = false;
            if (gameResult) break;
            if (s >= beta && !stop) {
                ++Stats.aspirationResearches;
                rootFailLow = false;
                Report(s, 0, 1, 0);
                result = bestMove;
                s = SearchRoot(-MateScore, MateScore, depth, 1);
            }
        } else if (s >= beta && !stop) {
            ++Stats.aspirationResearches;
            rootFailLow = false;
            lastScore = s;
            p.UpdatePv(0, bestMove);
            Report(s, 0, 1, 0);
            // The move that failed high is played if the re-search is stopped before
            // its result: its lower bound is the last line shown.
            result = bestMove;
            alpha = s - 1;
            s = SearchRoot(alpha, 32768, depth, 1);
            if (gameResult) break;
            if (s <= alpha && !stop) {
                ++Stats.aspirationResearches;
                rootFailLow = true;
                Report(s, 0, 2, 0);
                s = SearchRoot(-MateScore, MateScore, depth, 1);
                if (!stop) rootFailLow = false;
            }
        }
        // A search stopped while the best move so far was held back plays the
        // last iteration's move, whose line went out.
        if (bestMove != 0 && !rootFailLow && !(stop && bestDeferred)) {
            lastScore = s;
            result = bestMove;
            iterationNodes[iteration + 1] = static_cast<std::uint32_t>(Stats.nodes);
            const std::uint32_t previous = iterationNodes[iteration];
            const float factor = previous ? static_cast<float>(iterationNodes[iteration + 1]) / previous : 0.0f;
            if (!stop) Report(s, 1, 0, factor);
            if (lastScore > 9000 && MateScore - lastScore < iteration) break;
        }
        if (stop) break;
        if (Timing.allotted != 0 && Timing.mode != TimeFixed && mode != ModePonder && mode != ModeInfinite &&
            iteration >= 3 && stopwatch.Elapsed() > 2 * Timing.allotted / 3)
            break;
    }
    const int reached = iteration > maxDepth ? maxDepth : iteration;

    ponderMove = 0;
    if (mode != ModePonder && ponderEnabled && reached >= 3 && lastScore > -MateBound && lastScore < MateBound &&
        result != 0) {
        p.MakeMove(result);
        ponderMove = HashTable.BestMove(p);
        if (ponderMove != 0)
            LogOnly("Ponder move: %s - Current score: %d\n", p.MoveToText(ponderMove).c_str(), lastScore);
        p.UnmakeMove();
    }
    if (lastScore == 32765 && mode != ModePonder) {
        ponderMove = 0;
        gameResult = p.side == WhiteSide ? 3 : 2;
    }
    if (CurrentProtocol != ProtocolUci) LogSearchStatistics(Stats);
}

int SearchState::SearchRoot(int alpha, int beta, int depth, int ply)
{
    Position& p = *position;
    followPv = true;
    p.pvLength[ply] = ply;
    int bestScore = -MateScore;
    int completed = 0;
    bestMove = 0;
    if (CurrentProtocol == ProtocolXBoard) {
        int inSearch = 0, inGame = 0;
        p.CountRepetitions(0, inSearch, inGame);
        if (inGame >= 3 || p.IsMaterialDraw()) {
            if (mode != ModePonder) gameResult = inGame >= 3 ? 5 : 6;
            return 0;
        }
    }
    Move hashMove = 0;
    int hashScore = 0;
    bool threat = false, nullAllowed = true;
    HashTable.Probe(p.key, ply, beta, depth, hashMove, hashScore, threat, nullAllowed);
    if (p.inCheck[1]) {
        depth += Settings.CheckExtension;
        ++Stats.checkExtensions;
    }
    rootMovesTotal = rootMovesLeft = legalRootMoves;
    bestDeferred = false;
    selectiveDepth = 1;
    int order[MoveListSize], see[MoveListSize];
    ScoreMoves(rootMoves, order, see, rootMoveCount, hashMove, ply);
    for (;;) {
        Move move = 0;
        int index = 0;
        PickBestMove(move, index, rootMoves, order, rootMoveCount);
        if (move == 0) break;
        currentMoveText = CurrentProtocol == ProtocolXBoard ? p.MoveToSan(move) : p.MoveToText(move);
        p.MakeMove(move);
        if (!p.inCheck[1] && p.OpponentInCheck()) {
            p.UnmakeMove();
            continue;
        }
        const std::uint64_t nodesBefore = Stats.nodes;
        int e = 0;
        if (p.InCheck()) {
            p.inCheck[2] = 1;
            e = Settings.CheckExtension;
            ++Stats.checkExtensions;
        } else {
            p.inCheck[2] = 0;
        }
        const int arrived = p.board[MoveTo(move)];
        if ((arrived == WhitePawn && RowOf(MoveTo(move)) == 1) || (arrived == BlackPawn && RowOf(MoveTo(move)) == 6)) {
            e += Settings.PawnPushExtension;
            ++Stats.pawnPushExtensions;
        }
        --rootMovesLeft;
        if (CurrentProtocol == ProtocolUci && iteration >= 3) {
            const std::uint32_t elapsed = stopwatch.Elapsed();
            if ((mode == ModeInfinite && elapsed >= 100) || elapsed >= 500)
                PrintUciInfo(*this, bestScore, rootMovesLeft == rootMovesTotal - 1 ? 3 : 1, 0);
        } else if (thinkingOutput && iteration >= 7 && CurrentProtocol != ProtocolUci && mode == ModeInfinite) {
            PrintThinking(*this, bestScore, 0, 0, true, true, 0);
        }
        const int nd = depth + e - 16;
        auto child = [&](int a, int b) {
            return nd < 16 ? -Quiescence(-b, -a, 2, true) : -AlphaBeta(-b, -a, nd, 2, true, false);
        };
        int s;
        if (completed == 0 || iteration == 1) {
            s = child(alpha, beta);
            if (!stop && iteration >= 3) {
                if (s <= alpha) rootFailLow = true;
                else if (s < beta) p.UpdatePv(0, move);
            }
        } else {
            s = child(alpha, alpha + 1);
            if (s > alpha && s < beta && !stop) {
                s = child(alpha, beta);
                if (s > alpha && !stop) {
                    rootFailLow = false;
                    bestMove = move;
                    bestScore = s;
                    p.UpdatePv(0, move);
                }
            }
        }
        p.UnmakeMove();
        if (stop) {
            if (completed == 0) bestMove = 0;
            return bestScore;
        }
        if (s > bestScore) {
            bestScore = s;
            bestMove = move;
        }
        ++completed;
        if (s > alpha) {
            if (MoveCaptured(move) == 0) {
                p.StoreKiller(move, ply);
                p.history[p.board[MoveFrom(move)]][MoveTo(move)] += depth / 16;
            }
            bestMove = move;
            bestScore = s;
            alpha = s;
            HashTable.Store(p.key, ply, s, LowerBound, move, threat, depth);
            p.UpdatePv(ply, move);
            if (s >= beta) return s;
            // A mated best move with root moves still to search is no score of the
            // position yet: the line waits for the iteration's end.
            const bool deferred = s < -MateBound && rootMovesLeft > 0;
            bestDeferred = deferred && iteration >= 3;
            if (CurrentProtocol == ProtocolUci && iteration >= 3 && !deferred) PrintUciInfo(*this, s, 0, 0);
            else if (thinkingOutput && iteration >= 3 && !deferred && CurrentProtocol != ProtocolUci)
                PrintThinking(*this, s, 0, 0, false, false, 0);
        }
        rootNodeCounts[index] = static_cast<std::uint32_t>(Stats.nodes - nodesBefore);
    }
    if (completed > 0 && mode != ModePonder) {
        if (p.fifty > 100 || p.IsMaterialDraw()) {
            gameResult = p.fifty > 100 ? 4 : 6;
            p.pvLength[ply] = 0;
            bestMove = 0;
            return 0;
        }
    }
    if (completed == 0 && mode != ModePonder) gameResult = p.inCheck[1] ? (p.side == WhiteSide ? 2 : 3) : 1;
    return bestScore;
}

bool SearchState::ShouldResign() const
{
    return lastScore <= Settings.ResignValue && !position->InCheck() && Timing.opponentClock >= 20000 &&
           iteration >= 6 && lastScore >= -MateBound;
}

} // namespace torvek
