#include "search/root_search.h"

#include "board/engine_state.h"
#include "board/output.h"
#include "book/opening_book.h"
#include "eval/evaluate.h"
#include "game/game_record.h"
#include "moves/generate.h"
#include "moves/make_move.h"
#include "search/hash_table.h"
#include "search/history.h"
#include "search/input_poll.h"
#include "search/search.h"
#include "search/time_control.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace nessary {

SearchLimits searchLimits;

namespace {

constexpr int kInfinity = 32767;

inline uint32_t nodeSum() { return search.nodes + search.quiesceNodes; }

template <int C> inline int epAfter(Move m) {
    return (m & kDoubleStepFlag) ? moveFrom(m) + (C == 0 ? -10 : 10) : 0;
}
// Score as the root side sees it.
template <int C> inline int shown(int v) { return C == 0 ? v : -v; }

// Whether a score, as the root side sees it, is the root side being mated.
inline bool mated(int score) { return score < -16383; }

// The line of a root move while moves of the list are still unsearched. A
// mated score there only bounds the position from below (a later move may
// escape): UCI shows it so and XBoard waits for the iteration's line. A first
// move's mated fail low bounds nothing of the position and goes out nowhere.
void reportRootMove(int score, bool failedLow, int index, int length, Move m) {
    if (!mated(score) || !failedLow) ReportScoreUci(score, mated(score));
    PostThinking(score, index + 1, length, m);
}

std::string padded(const std::string& text, int width) {
    return text.size() >= static_cast<size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

// Current depth of the iteration in plies.
int currentDepth() { return engineState.iterationDepth; }

// The root move whose line this search wrote into PvTable[0]; 0 while the row
// still holds an earlier search's line (or the predicted line kept from it).
Move rootLineMove = 0;

void takeRootLine(Move m) {
    UpdatePv(0, m);
    rootLineMove = m;
}

// Whether `reply` is a legal move once `best` is made on the board.
template <int C> bool legalAfter(Move best, Move reply) {
    if (!makeFor<C>(board.inCheck, 0, best)) return false;
    const int check = givesCheck<C>(best);
    ScoredMove list[kMoveListSize];
    ScoredMove* end = GenerateMovesForSide(1 - C, list, check, epAfter<C>(best));
    bool legal = std::find_if(list, end, [&](const ScoredMove& s) { return s.move == reply; }) != end &&
                 makeFor<1 - C>(check, 1, reply);
    if (legal) unmakeFor<1 - C>(reply);
    unmakeFor<C>(best);
    return legal;
}

template <int C> int searchRootMove(int alpha, int beta, Move m, int index, int length) {
    EngineState& s = engineState;
    PostThinking(s.rootScore, index + 1, length, m);
    makeFor<C>(board.inCheck, 0, m);
    MoveStack[1] = m;
    const int check = givesCheck<C>(m);
    const int ep = epAfter<C>(m);
    const int depth = (currentDepth() - 1) * 4;
    // What the move is worth when the search is cut short before it proved anything.
    int settled = C == 0 ? alpha : beta;
    int tries = 0, v = settled;
    bool failedHigh = false, failedLow = false, updatePv = true;
    for (;;) {
        v = C == 0 ? SearchBlack(1, depth, alpha, beta, ep, check) : SearchWhite(1, depth, alpha, beta, ep, check);
        if (s.abortSearch) {
            v = settled;
            break;
        }
        if (s.testMode == 1 && TimeIsUp()) {
            v = C == 0 ? alpha : beta;
            break;
        }
        ++tries;
        const bool improves = C == 0 ? v >= beta : v <= alpha;
        if (improves) {
            if (failedLow) break;
            if (tries == 1 && index > 0) s.bestMoveFoundTime = ElapsedTime();
            takeRootLine(m);
            reportRootMove(shown<C>(v), false, index, length, m);
            s.easyMove = 0;
            if (index > 0) s.newBestMove = 1;
            settled = v;
            if (C == 0) {
                alpha = v;
                beta = (tries > 5 || v + 31 > kInfinity) ? kInfinity : v + 31;
            } else {
                beta = v;
                alpha = (tries > 5 || v - 31 < -kInfinity) ? -kInfinity : v - 31;
            }
            failedHigh = true;
            continue;
        }
        if (index > 0) {
            // A later move that failed high and then low on the wider window
            // keeps the bound it proved: it leads, as its line already shows.
            if (failedHigh) v = settled;
            updatePv = failedHigh;
            break;
        }
        const bool inside = C == 0 ? v > alpha : v < beta;
        if (inside || failedHigh) break;
        takeRootLine(m);
        reportRootMove(shown<C>(v), true, index, length, m);
        s.easyMove = 0;
        if (C == 0) {
            beta = v;
            alpha = (tries > 5 || v - 31 < -kInfinity) ? -kInfinity : v - 31;
        } else {
            alpha = v;
            beta = (tries > 5 || v + 31 > kInfinity) ? kInfinity : v + 31;
        }
        s.failedLow = 1;
        failedLow = true;
    }
    if (!s.abortSearch && updatePv) {
        takeRootLine(m);
        ReportScoreUci(shown<C>(v), mated(shown<C>(v)));
    }
    unmakeFor<C>(m);
    return v;
}

template <int C> Move rootSearch() {
    constexpr int E = 1 - C;
    EngineState& s = engineState;
    SelectMoveRoutines();
    ClearHistoryTables();
    s.whiteCastlingRights = (board.castling[WhiteQueenSide] == 0) + (board.castling[WhiteKingSide] == 0);
    s.blackCastlingRights = (board.castling[BlackQueenSide] == 0) + (board.castling[BlackKingSide] == 0);
    s.abortSearch = 0;
    search.nodes = search.quiesceNodes = 0;
    search.nodeLimit = searchLimits.nodes;
    s.lastPollNodes = 0;
    s.lastPollTime = 0;
    s.nextPollNodes = s.nodesPerSecond / PollsPerSecond();
    s.iterationDepth = 0;

    // Keep the predicted line when the opponent played the expected reply.
    const Move predicted = PvTable[0][1];
    if (predicted && moveFrom(predicted) == moveFrom(game.lastMove) && moveTo(predicted) == moveTo(game.lastMove)) {
        int j = 0;
        while (j + 2 < kPvRowSize && PvTable[0][j + 2] != 0) {
            PvTable[0][j] = PvTable[0][j + 2];
            ++j;
        }
        PvTable[0][j] = 0;
    }
    rootLineMove = 0;

    search.followPv = 1;
    MoveStack[0] = game.lastMove;
    ScoredMove list[kMoveListSize];
    ScoredMove* end = GenerateMovesForSide(C, list, board.inCheck, board.epSquare);
    C == 0 ? OrderMovesWhite(list, end, 0, 0, 0) : OrderMovesBlack(list, end, 0, 0, 0);
    for (ScoredMove* p = list; p < end;) {
        const Move m = p->move;
        if (!makeFor<C>(board.inCheck, 0, m)) {
            *p = *--end;
            continue;
        }
        const int v = givesCheck<C>(m) ? (C == 0 ? QuiesceEvasionsBlack(1, 0, -kInfinity, kInfinity)
                                                 : QuiesceEvasionsWhite(1, 0, -kInfinity, kInfinity))
                                       : (C == 0 ? QuiesceBlack(1, 0, -kInfinity, kInfinity)
                                                 : QuiesceWhite(1, 0, -kInfinity, kInfinity));
        p->score = shown<C>(v);
        unmakeFor<C>(m);
        ++p;
    }
    const int legal = static_cast<int>(end - list);
    for (int i = 0; i < legal; ++i)
        for (int j = legal - 1; j > i; --j)
            if (list[i].score < list[j].score) std::swap(list[i], list[j]);

    end = C == 0 ? ChooseBookMoveWhite(list, end) : ChooseBookMoveBlack(list, end);
    const int length = static_cast<int>(end - list);

    if (length == 0) {
        PvTable[0][0] = 0;
        s.rootScore = 0;
        return 0;
    }
    if (length == 1) {
        PvTable[0][0] = list[0].move;
        PvTable[0][1] = 0;
        s.rootScore = 0;
        return list[0].move;
    }

    s.searchPieceLimit = TablebasePieceLimit;
    s.iterationsSinceChange = 0;
    s.bestMoveFoundTime = 0;
    AdvanceHashGeneration();
    s.easyMove = list[1].score < list[0].score - 150;

    for (int d = 1; d <= 61; ++d) {
        s.iterationDepth = d;
        ReportDepth();
        MoveStack[1] = list[0].move;
        search.followPv = 1;
        s.newBestMove = 0;
        s.failedLow = 0;
        ReportCurrentMove(1, list[0].move);
        int v = searchRootMove<C>(s.previousScore - 31, s.previousScore + 31, list[0].move, 0, length);
        if (s.abortSearch) return list[0].move;
        ++s.iterationsSinceChange;
        s.rootScore = shown<C>(v);
        s.stopAfterIteration = 0;
        for (int i = 1; i < length; ++i) {
            const Move m = list[i].move;
            MoveStack[1] = m;
            ReportCurrentMove(i + 1, m);
            const int w = C == 0 ? searchRootMove<C>(v, v + 1, m, i, length) : searchRootMove<C>(v - 1, v, m, i, length);
            if (C == 0 && d == 1 && w > v - 150) s.easyMove = 0;
            if (C == 0 ? w > v : w < v) {
                s.rootScore = shown<C>(w);
                s.iterationsSinceChange = 0;
                v = w;
                const ScoredMove lead = list[i];
                for (int j = i; j > 0; --j) list[j] = list[j - 1];
                list[0] = lead;
            }
            if (s.abortSearch || (s.testMode == 1 && TimeIsUp())) return list[0].move;
        }
        if (CheckInputAndTime()) return list[0].move;
        s.previousScore = v;
        // A mated score went out only as a bound while the list was open.
        if (mated(shown<C>(v))) ReportScoreUci(shown<C>(v));
        PostThinking(shown<C>(v), 0, 0, 0);
        if (d > 3 && TimeIsUp()) s.stopAfterIteration = 1;
        if (v > 16383 || v < -16383) s.stopAfterIteration = 1;
        if (searchLimits.depth && d >= searchLimits.depth) return list[0].move;
        if (s.testMode == 1 && s.iterationsSinceChange >= s.extraPlySearch && IsBestMove(list[0].move))
            return list[0].move;
        if (!s.analyzeMode && !s.pondering && s.stopAfterIteration) return list[0].move;
        if (s.stopAfterIteration) printLine("AutoReply = on");
    }
    (void)E;
    return list[0].move;
}

} // namespace

Move RootSearchWhite() { return rootSearch<0>(); }
Move RootSearchBlack() { return rootSearch<1>(); }
int SearchRootMoveWhite(int alpha, int beta, Move m, int index, int length) {
    return searchRootMove<0>(alpha, beta, m, index, length);
}
int SearchRootMoveBlack(int alpha, int beta, Move m, int index, int length) {
    return searchRootMove<1>(alpha, beta, m, index, length);
}

Move PonderReply(Move best) {
    if (best == 0 || rootLineMove != best || PvTable[0][0] != best || PvTable[0][1] == 0) return 0;
    const Move reply = PvTable[0][1];
    return (board.sideToMove == 0 ? legalAfter<0>(best, reply) : legalAfter<1>(best, reply)) ? reply : 0;
}

std::string ProtocolMoveText(Move m) {
    std::string text = MoveToText(m);
    if (engineState.uciMode)
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string FormatReal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string PvText(int first) {
    std::string text;
    for (int j = first; j < kPvRowSize && PvTable[0][j] != 0; ++j) text += ProtocolMoveText(PvTable[0][j]) + " ";
    return text;
}

void AnnounceMove(Move move) {
    print("\nmove " + MoveToText(move) + "\n");
}

void PostThinking(int score, int index, int count, Move move) {
    const EngineState& s = engineState;
    if (s.uciMode != 0 || s.postThinking != 1) return;
    // The best-so-far of an open root list is no mate yet (a later move may escape).
    if (count != 0 && mated(score)) return;
    const int32_t e = ElapsedTime();
    if (e < 100 && (s.limitNormal < 1000 || count != 0)) return;
    std::string line = padded(std::to_string(s.iterationDepth), 2) + " " + padded(std::to_string(score), 3) + " " +
                       padded(std::to_string(e), 6) + " " + padded(std::to_string(nodeSum()), 9) + " ";
    if (s.pondering == 1) line += "(" + s.ponderMoveText + ") ";
    if (count != 0) {
        line += "[" + std::to_string(index) + "/" + std::to_string(count);
        if (index > 1) line += " " + MoveToText(move);
        line += "] ";
    }
    line += PvText(0);
    printLine(line);
}

void ReportDepth() {
    if (engineState.uciMode) printLine("info depth " + std::to_string(engineState.iterationDepth));
}

void ReportCurrentMove(int index, Move move) {
    if (engineState.uciMode && ElapsedTime() >= 100)
        printLine("info currmovenumber " + std::to_string(index) + " currmove " + ProtocolMoveText(move));
}

void ReportScoreUci(int score, bool lowerBound) {
    if (!engineState.uciMode) return;
    const int32_t e = ElapsedTime();
    // A mate in p plies (32767 - p) goes out as moves to the mate, negative for the mated side.
    std::string line = "info score ";
    if (score > 16383) line += "mate " + std::to_string((kMateScore - score + 1) / 2);
    else if (score < -16383) line += "mate -" + std::to_string((kMateScore + score + 1) / 2);
    else line += "cp " + std::to_string(score);
    if (lowerBound) line += " lowerbound";
    // The clock counts centiseconds; UCI's time is in milliseconds.
    line += " depth " + std::to_string(engineState.iterationDepth) + " nodes " + std::to_string(nodeSum()) + " time " +
            std::to_string(static_cast<int64_t>(e) * 10);
    if (e > 0) line += " nps " + std::to_string(static_cast<uint64_t>(nodeSum()) * 100 / static_cast<uint64_t>(e));
    line += " pv " + PvText(0);
    printLine(line);
}

void CheckResign() {
    EngineState& s = engineState;
    if (s.resignEnabled != 1) return;
    s.resignScores[0] = s.resignScores[1];
    s.resignScores[1] = s.resignScores[2];
    s.resignScores[2] = s.rootScore;
    const int oldest = s.resignScores[0], middle = s.resignScores[1], newest = s.resignScores[2];
    if (newest < -800 && newest < middle && middle < -800 && middle < oldest && oldest < -800) printLine("resign");
}

namespace {

// A command that takes the engine off its move arrived during the search: the move is not played,
// so the interface's board and ours stay the same. "go" asks for the move anew: the loop searches again.
bool withdrawsMove(const std::string& command) {
    static const std::array<std::string_view, 10> kWithdrawing = {"force", "new",   "undo",   "remove", "edit",
                                                                  "white", "black", "result", "quit",   "go"};
    return std::find(kWithdrawing.begin(), kWithdrawing.end(), command) != kWithdrawing.end();
}

std::string icsLine(const std::string& pv) {
    const EngineState& s = engineState;
    const int32_t e = ElapsedTime();
    const uint32_t knps = e == 0 ? 0 : nodeSum() / static_cast<uint32_t>(e) / 10;
    return std::string("tellics ") + (s.opponentIsComputer == 1 ? "kibitz " : "whisper ") +
           FormatReal(s.rootScore / 100.0) + "/" + std::to_string(s.iterationDepth) + " " + std::to_string(knps) +
           " Knps pv = " + pv;
}

} // namespace

void PlayEngineMove() {
    EngineState& s = engineState;
    if (s.gameResult != 3) return;
    if (GameRecordFull()) return;
    AllotTime();
    SelectMoveRoutines();
    StoreUndoRecord();
    const int side = board.sideToMove;
    printLine("Eval = " + std::to_string(EvaluatePosition(side, -32767, 32767)));
    const Move move = RootSearchForSide(side);
    if (move == 0) {
        // No legal move (a board set up so, or a game that ended on it): its result is claimed,
        // and the engine plays neither side.
        CheckGameEnd();
        return;
    }
    if (withdrawsMove(s.pendingCommand)) return;
    MakeForSide(side, board.inCheck, 0, move);
    StoreKeyAfterMove();
    AnnounceMove(move);
    printLine(icsLine(PvText(1)));
    printLine("Time elapsed: " + std::to_string(ElapsedTime()));
    CheckResign();
    RecordMadeMove(move);
}

std::string GuessOpponentMove() {
    EngineState& s = engineState;
    if (s.movesToGo != 0 || (s.timeLeftCs < 6000 && s.incrementCs < 101)) return "nomove";
    s.guessSearch = 1;
    AllotTime();
    const Move m = RootSearchForSide(board.sideToMove);
    s.guessSearch = 0;
    return MoveToText(m);
}

int Ponder() {
    EngineState& s = engineState;
    if (s.gameResult != 3) return 0;
    // The predicted move and the reply found for it both go into the record.
    if (board.gamePly + 2 > kGameRecordSize) return 0;
    printLine("Pondering ... ");
    // The reply of the line this search wrote for the move just played, and none other.
    const Move played = game.lastMove;
    const Move predicted = played && rootLineMove == played && PvTable[0][0] == played ? PvTable[0][1] : 0;
    if (predicted == 0) printLine("No move to ponder");
    s.quietMode = 1;
    s.ponderMoveText = predicted ? MoveToText(predicted) : std::string("nomove");
    if (s.ponderMoveText.size() >= 5)
        s.ponderMoveText[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(s.ponderMoveText[4])));
    if (!MakeMoveFromText(s.ponderMoveText)) {
        s.ponderMoveText = GuessOpponentMove();
        if (!MakeMoveFromText(s.ponderMoveText)) {
            printLine("Bad move to ponder " + s.ponderMoveText);
            s.quietMode = 0;
            return 0;
        }
    }
    s.pondering = 1;
    s.pendingCommand.clear();
    s.queuedCommand.clear();
    AllotTime();
    const Move answer = RootSearchForSide(board.sideToMove);
    s.pondering = 0;
    s.quietMode = 0;
    if (s.pendingCommand != s.ponderMoveText || answer == 0) {
        UndoMove();
        s.engineSide = 1 - board.sideToMove;
        return 0;
    }
    // The predicted move was played; a command queued behind it withdraws the reply.
    if (withdrawsMove(s.queuedCommand)) {
        DropPendingCommand();
        return 0;
    }
    printLine("move " + MoveToText(answer));
    SelectMoveRoutines();
    MakeMoveFromText(MoveToText(answer));
    DropPendingCommand();
    printLine(icsLine(PvText(1).empty() ? std::string() : ProtocolMoveText(PvTable[0][1])));
    return 1;
}

} // namespace nessary
