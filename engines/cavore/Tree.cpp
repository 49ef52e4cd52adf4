// Search control (time allotment, input during the search, output) and the
// tree search.
#include "Tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "book.h"
#include "commands.h"
#include "engine_io.h"
#include "eval.h"
#include "learn.h"
#include "movetext.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "trans.h"
#include "uci.h"

namespace cavore {

Tree tree;

namespace {

// Thrown where a node sees the stop flag; caught by searchRoot.
struct SearchStopped {};

std::int64_t nowMs() { return static_cast<std::int64_t>(platform::monotonicMs()); }

int scoreToHash(int v, int ply) { return v < -29600 ? v - ply : v > 29600 ? v + ply : v; }
int scoreFromHash(int v, int ply) { return v < -29600 ? v + ply : v > 29600 ? v - ply : v; }

int stalemateScore(const Board& b)
{
    MaterialEntry m;
    probeMaterial(b, m);
    return ((m.phase - 256) * 15) / 256;
}

inline int relRow(int sq, int side) { return rowOf(sq) ^ rankFlip[side]; }

// A table move is made only when it is a pseudo-legal, legal move here.
bool moveIsPlayable(Board& b, Move m, bool inCheck, const CheckerList& checkers)
{
    if (!move_is_ok(m)) return false;
    if (inCheck) {
        MoveList list;
        genEvasions(b, list, checkers, true, false);
        for (int i = 0; i < list.count; ++i)
            if (list.move[i] == m) return true;
        return false;
    }
    const int from = moveFrom(m), to = moveTo(m);
    const int code = b.square[from];
    if (code == 0 || code == Edge || sideOf(code) != b.side) return false;
    const int target = b.square[to];
    if (target != 0 && sideOf(target) == b.side) return false;
    if (target & KingBit && target != Edge) return false;
    const int kind = moveKind(m);
    if (kind == KindCastle) return moveInFullList(b, m) && pseudo_is_legal(m, b);
    if (kind == KindEnPassant) {
        if (!isPawnCode(code) || to != b.epSquare || !b.epSquare) return false;
        return moveInFullList(b, m) && pseudo_is_legal(m, b);
    }
    if (isPawnCode(code)) {
        const int push = pawnPush[b.side];
        const bool ok = (to == from + push && target == 0) ||
                        (to == from + 2 * push && target == 0 && relRow(from, b.side) == 5 && b.square[from + push] == 0) ||
                        ((to == from + push - 1 || to == from + push + 1) && target != 0);
        if (!ok) return false;
        if ((kind == KindPromotion) != (lastRank[to] == 1)) return false;
    } else {
        if (kind != KindNormal) return false;
        if (!(attackBits(to - from) & code)) return false;
        if (!(code & (KnightBit | KingBit)) && !pathClear(b, from, to)) return false;
    }
    return pseudo_is_legal(m, b);
}

// The draw test and mate-distance pruning at the head of a node: true with
// the node's score in `result` when it ends here.
bool drawOrMateDistance(Board& b, int& alpha, int& beta, int ply, int& result)
{
    if (isDraw(b, false) || isDrawnMaterial(b)) {
        result = drawScoreNow(b, b.side);
        return true;
    }
    if (alpha < ply - 29998) {
        const int raised = isCheckmated(b) ? ply - 30000 : ply - 29998;
        if (raised > alpha) alpha = raised;
        if (alpha >= beta) {
            result = alpha;
            return true;
        }
    }
    if (29999 - ply < beta) {
        beta = 29999 - ply;
        if (beta <= alpha) {
            result = beta;
            return true;
        }
    }
    return false;
}

void checkStop(Tree& t)
{
    t.nodes += 1;
    if (--t.checkCountdown <= 0) checkInput(t);
    if (io.stop) throw SearchStopped{};
}

int mateMoves(int score)
{
    // Beyond the bounds of a search lies only the "no score yet" start value.
    if (score < -30000 || score > 30000) return 0;
    if (score < -29600) {
        const int m = (30000 + score) / 2;
        return m == 0 ? -1 : -m;
    }
    if (score > 29600) return (30001 - score) / 2;
    return 0;
}

} // namespace

int mateDistance(int score) { return mateMoves(score); }

int drawScoreFor(const Tree&, const Board& b) { return drawScoreNow(b, b.side); }

void resetSearch(Tree& t)
{
    t.timeQ1 = t.timeQ2 = t.timeQ3 = t.timeQ4 = -1;
    io.stop = false;
    t.checkCountdown = 10000;
    t.nodes = 0;
    t.lastInfoTime = 0;
    t.elapsedMs = 0;
    t.bestMove = MoveNone;
    t.pv[0] = MoveNone;
    t.nps = 0;
    t.currentMove = MoveNone;
    t.currentMoveIndex = 0;
    t.scoreJump = false;
    t.scoreDrop = t.prevScoreDrop = t.bigScoreDrop = true;
    t.plyLimit = 255;
    t.selDepth = 0;
}

void prepareSearch(Tree& t, Board& b)
{
    t.lastScore = -32767;
    if (io.firstTime) {
        if (io.debug) PrintLine("info string First time");
        io.firstTime = false;
        io.quiet = false;
        t.lastDepth = 0;
        initPawnEval();
        clearPawnTable();
        clearMaterialTable();
        buildPst(b);
        initEvaluation(b);
        b.pstMid = sumPstMid(b);
        b.pstEnd = sumPstEnd(b);
    }
    t.bookMisses = 0;
}

void updateElapsed(Tree& t)
{
    t.elapsedMs = static_cast<double>(nowMs() - t.startTime);
    t.nps = t.elapsedMs > 500 ? t.nodes / t.elapsedMs * 1000 : 0;
}

void allotTime(Tree& t, bool silent)
{
    const bool white = io.rootSide == White;
    const double time = white ? t.wTime : t.bTime;
    const double inc = white ? t.wInc : t.bInc;
    if (t.movesToGo == 0 || t.movesToGo > 30) t.movesToGo = t.ponderEnabled ? 26 : 30;
    t.timeQ1 = t.timeQ2 = t.timeQ3 = t.timeQ4 = -1;
    double base = 0;
    if (!t.infinite) {
        if (t.moveTime > 0) {
            t.timeQ4 = t.moveTime;
        } else if (t.quickAnswer) {
            t.timeQ4 = 0;
        } else if (time > 0) {
            base = time / t.movesToGo + inc;
            double cap = std::max(0.0, std::min(4 * base, time)) * 0.9;
            if (time < 20000 && inc == 0) base /= 2;
            t.timeQ1 = std::min(base / 2, cap);
            t.timeQ2 = std::min(base, cap);
            t.timeQ3 = std::min(2 * base, cap);
            t.timeQ4 = std::min(4 * base, cap);
        } else if (t.clockGiven) {
            // No time left on the clock: half the increment, or the quickest answer without one.
            t.timeQ4 = inc / 2;
        }
        if (!silent && io.debug) {
            char line[512];
            std::snprintf(line, sizeof line, "info string mtogo=%u mtim=%g time=%g inc=%g alloc=%g %s\n", t.movesToGo,
                          t.moveTime / 1000.0, time / 1000, inc / 1000, base / 1000, t.ponderEnabled ? " ponder " : " nopond ");
            WriteOut(line);
            std::snprintf(line, sizeof line, "info string Q1-Q4 %g %g %g %g\n", t.timeQ1 / 1000, t.timeQ2 / 1000,
                          t.timeQ3 / 1000, t.timeQ4 / 1000);
            WriteOut(line);
            WriteOutF("info string MyColr %d\n", io.rootSide);
        }
    }
    if (t.mateLimit > 0 && t.maxDepth < 2 * t.mateLimit) t.maxDepth = 2 * t.mateLimit;
}

void printPeriodicInfo(Tree& t)
{
    updateElapsed(t);
    const std::int64_t now = nowMs();
    if (now - t.lastInfoTime >= 2000) {
        PrintLine("info hashfull %.0f", hashFull());
        PrintLine("info time %.0f nodes %.0f nps %.0f ", t.elapsedMs, t.nodes, t.nps);
        t.lastInfoTime = now;
    }
    t.checkCountdown = static_cast<std::int64_t>(t.nps / 50);
    if ((t.moveTime > 0 && t.moveTime - t.elapsedMs <= 5000) || (t.timeQ4 >= 0 && t.timeQ4 - t.elapsedMs <= 5000))
        t.checkCountdown = static_cast<std::int64_t>(t.nps * 0.01);
    if (t.checkCountdown <= 0) t.checkCountdown = 100;
}

bool handleSearchInput(Tree& t, const std::string& line)
{
    if (t.ponder && startsWithNoCase(line, "ponderhit")) {
        DispatchCommand(commandTable, line);
        if (io.debug) WriteOut(" back to search \ninfo string ponder time=" + std::to_string(t.moveTime) + "\n");
        return io.stop;
    }
    static const char* const words[] = {"stop", "quit", "q", "?", "new"};
    static const char* const prefixes[] = {"usermove ", "result ", "time ", "otim ", "ping ", "isready"};
    bool listed = false;
    const std::string trimmed = trimRight(line);
    for (const char* w : words) listed = listed || equalsNoCase(trimmed, w);
    for (const char* p : prefixes) listed = listed || startsWithNoCase(line, p);
    if (listed) {
        if (io.debug) WriteOut("info string <" + line + "\n");
        t.checkCountdown = 0;
        DispatchCommand(commandTable, line);
        if (io.debug) WriteOut(" back to search \n");
        return io.stop;
    }
    if (startsWithNoCase(line, "debug ")) io.debug = line.find("on") != std::string::npos;
    io.lineTaken = false;
    releaseLine();
    return io.stop;
}

namespace {

// The name of the UCI row a line reaches, or "" (trailing blanks removed).
std::string uciName(const std::string& line)
{
    const Command* c = FindUciCommand(trimRight(line));
    return c ? c->name : "";
}

bool startsSearch(const std::string& line)
{
    const std::string name = uciName(line);
    return name == "go" || name == "go ";
}

// A new board or search: it ends a search without limits of its own.
bool newBoardOrSearch(const std::string& line) { return startsSearch(line) || uciName(line) == "position "; }

// Lines that would change what the running search uses wait for its bestmove.
bool waitsForSearch(const std::string& line)
{
    const std::string name = uciName(line);
    return newBoardOrSearch(line) || name == "setoption " || name == "ucinewgame";
}

bool isOneOf(const std::string& line, std::initializer_list<const char*> words)
{
    const std::string bare = trimRight(line);
    for (const char* w : words)
        if (equalsNoCase(bare, w)) return true;
    return false;
}

bool endsSearch(const std::string& line) { return isOneOf(line, {"stop", "quit", "q"}); }

// Lines that act on a search; behind a waiting "go" they belong to its search.
bool forSearch(const std::string& line) { return endsSearch(line) || isOneOf(line, {"ponderhit", "isready"}); }

bool heldLineIs(bool (*kind)(const std::string&))
{
    for (const std::string& l : heldLines)
        if (kind(l)) return true;
    return false;
}

// The held line whose turn has come during a search, or none: one with no
// waiting line before it, or one that acts on a search with no "go" before it
// (behind a "go" it belongs to that go's search).
std::optional<std::size_t> heldLineDue()
{
    bool blocked = false;
    for (std::size_t i = 0; i < heldLines.size(); ++i) {
        const std::string& l = heldLines[i];
        if (startsSearch(l)) break;
        if (forSearch(l) || (!blocked && !waitsForSearch(l))) return i;
        blocked = blocked || waitsForSearch(l);
    }
    return std::nullopt;
}

// The next line for the running search: a held line whose turn has come, else
// one from the input thread. A line that must wait for the bestmove is held
// and none is returned. The search ends once a "stop" or "quit" is held behind
// it (each search before that line ends with its bestmove, the one after the
// last "go" before it takes it), and, without limits of its own, once a new
// board or search is held.
std::optional<std::string> takeSearchLine(Tree& t)
{
    std::optional<std::string> line;
    const std::optional<std::size_t> due = io.stop ? std::nullopt : heldLineDue();
    if (due) {
        line = takeHeldLine(*due);
    } else if ((line = takeInputLine(false))) {
        if (io.stop) WriteOut("Error: what the hell is this will the command " + *line + " disappear now?\n");
        if (io.stop || waitsForSearch(*line) || (forSearch(*line) && heldLineIs(startsSearch))) {
            holdLine(*line);
            line.reset();
        }
    }
    if (heldLineIs(endsSearch) || ((t.infinite || t.ponder) && heldLineIs(newBoardOrSearch))) io.stop = true;
    return line;
}

} // namespace

void checkInput(Tree& t)
{
    const std::optional<std::string> line = takeSearchLine(t);
    printPeriodicInfo(t);
    if (line && handleSearchInput(t, *line)) WriteOut("info string Break set from 'stop'\n");
    if (t.infinite || t.ponder || io.stop) return;
    const char* rule = nullptr;
    if (t.nodeLimit > 0 && t.nodes >= t.nodeLimit) {
        io.stop = true;
        DebugLine("Break due to nodes limit");
    }
    if (static_cast<std::uint32_t>(t.iteration) > t.maxDepth) {
        io.stop = true;
        DebugLine("Break due to max-depth limit");
    }
    const double T = t.elapsedMs + 50;
    if (t.timeQ4 >= 0 && T >= t.timeQ4) rule = "Q4 ";
    else if (!io.stop && t.timeQ3 >= 0 && T >= t.timeQ3 && t.currentMoveIndex == 0) rule = "Q3 ";
    else if (!io.stop && t.timeQ2 >= 0 && T >= t.timeQ2 && t.currentMoveIndex == 0 && !t.scoreDrop && !t.prevScoreDrop &&
             !t.bigScoreDrop)
        rule = "Q2 ";
    else if (!io.stop && t.timeQ1 >= 0 && T >= t.timeQ1 && t.currentMoveIndex == 0 && !t.scoreDrop && !t.prevScoreDrop &&
             !t.bigScoreDrop && t.scoreJump)
        rule = "Q1 ";
    if (rule) io.stop = true;
    if (io.stop) PrintLine("info string %s break", rule ? rule : "");
}

void waitForGui(Tree& t)
{
    while ((t.infinite || t.ponder) && !io.stop) {
        if (const std::optional<std::string> taken = takeSearchLine(t)) {
            const std::string line = trimRight(*taken);
            if (equalsNoCase(line, "quit") || equalsNoCase(line, "q")) {
                io.stop = true;
                DispatchCommand(commandTable, line);  // sets quit: the command loop ends after the bestmove
            } else if (t.ponder && startsWithNoCase(line, "ponderhit")) {
                DebugLine("Break due to ponderhit");
                io.stop = true;
                t.ponder = false;
                releaseLine();
            } else if (equalsNoCase(line, "stop")) {
                DebugLine("Break due to stop cmd");
                io.stop = true;
                releaseLine();
            } else if (startsWithNoCase(line, "isready")) {
                IsReadyCommand();
                releaseLine();
            } else {
                io.lineTaken = false;
                releaseLine();
            }
        }
        if (io.stop) break;
        platform::sleepMs(10);
    }
}

// " pv <moves>", or nothing when there is no move (the side to move is mated):
// a pv field always carries moves.
namespace {
std::string pvField(const Move* pv)
{
    const std::string text = pvToText(pv);
    return text.empty() ? text : " pv " + text;
}
} // namespace

void printPvInfo(Tree& t, int score, int depth)
{
    updateElapsed(t);
    const std::string pv = pvField(t.pv);
    const int m = mateMoves(score);
    if (m != 0)
        PrintLine("info depth %d score mate %d nodes %.0f time %.0f%s", depth, m, t.nodes, t.elapsedMs, pv.c_str());
    else if (depth > 8)
        PrintLine("info depth %d score cp %d nodes %.0f time %.0f%s", depth, score, t.nodes, t.elapsedMs, pv.c_str());
    if (depth > 1) {
        const int L = t.lastScore;
        t.scoreJump = score > L + 325;
        if (score <= L - 140) {
            t.scoreDrop = t.bigScoreDrop = true;
        } else {
            t.bigScoreDrop = false;
            t.scoreDrop = score <= L - 70;
        }
    }
}

void printBestMove(Tree& t, int score)
{
    const std::string pv = pvField(t.pv);
    const int m = mateMoves(score);
    if (m != 0)
        PrintLine("info depth %d score mate %d nodes %.0f nps %.0f time %.0f%s", t.iteration, m, t.nodes, t.nps,
                  t.elapsedMs, pv.c_str());
    PrintLine("info hashfull %.0f", hashFull());
    const bool wasQuiet = io.quiet;
    if (wasQuiet) {
        WriteOut("info string not quiet anymore\n");
        io.quiet = false;
    }
    if (t.bestMove == MoveNone) PrintLine("bestmove 0000");
    else if (t.pv[0] == t.bestMove && move_is_ok(t.pv[1]))
        PrintLine("bestmove %s ponder %s", moveText(t.bestMove).c_str(), moveText(t.pv[1]).c_str());
    else PrintLine("bestmove %s", moveText(t.bestMove).c_str());
    LogLine("info string DBG: 50cnt=%u", static_cast<unsigned>(t.board.fifty));
    if (wasQuiet) {
        io.quiet = true;
        WriteOut("info string quiet now\n");
    }
}

void perftCount(Tree& t, int depth, int ply, double& count, bool quiet)
{
    if (depth == 0) return;
    MoveList list;
    genLegalMoves(t.board, list);
    for (int i = 0; i < list.count; ++i) {
        UndoInfo u;
        makeMove(t.board, list.move[i], u);
        if (!isDraw(t.board, true)) {
            if (depth == 1) count += 1;
            if (ply == 0 && !quiet) WriteOut(".");
            perftCount(t, depth - 1, ply + 1, count, quiet);
        }
        unmakeMove(t.board, list.move[i], u);
    }
    if (ply == 0 && !quiet) WriteOutF("\n%.f", count);
}

void perftDivide(Tree& t, int depth, bool quiet)
{
    MoveList list;
    genLegalMoves(t.board, list);
    double total = 0;
    for (int i = 0; i < list.count; ++i) {
        UndoInfo u;
        makeMove(t.board, list.move[i], u);
        double count = 0;
        if (depth == 1) count = 1;
        else perftCount(t, depth - 1, 1, count, false);
        if (!quiet) WriteOutF("%02i %s %.f\n", i + 1, moveText(list.move[i]).c_str(), count);
        unmakeMove(t.board, list.move[i], u);
        total += count;
    }
    if (!quiet) WriteOutF("total:  %.f", total);
}

void printLegalMoves(Tree& t, std::FILE* out)
{
    MoveList list;
    genLegalMoves(t.board, list);
    std::string text = std::to_string(list.count) + " moves\n";
    for (int i = 0; i < list.count; ++i) text += moveText(list.move[i]) + " ";
    text += "\n";
    WriteOut(text, out);
}

// ---------------------------------------------------------------------------
// Tree search

bool pawnToSeventh(const Board& b, Move m)
{
    return isPawnCode(b.square[moveFrom(m)]) && relRow(moveTo(m), b.side) == 10;
}

bool isDangerousCapture(const Board& b, Move m)
{
    const int from = moveFrom(m), to = moveTo(m);
    if (isPawnCode(b.square[from]) && relRow(to, b.side) >= 10) return true;
    const int victim = b.square[to];
    if ((victim & BishopBit) && (victim & RookBit)) return true;
    if (isPawnCode(victim) && relRow(to, b.side) <= 5) return true;
    return false;
}

bool loneKingStalemate(const Board& b)
{
    const int s = b.side;
    if (b.pawnCount[s] != 0 || b.pieceCount[s] != 1) return false;
    const int k = b.pieceList[s][0];
    if (!((colOf(k) == 4 || colOf(k) == 11) && (rowOf(k) == 4 || rowOf(k) == 11))) return false;
    for (const int* d = kingSteps; *d; ++d) {
        const int sq = k + *d;
        const int code = b.square[sq];
        if (code == Edge) continue;
        if (code != 0 && sideOf(code) == s) continue;
        if (isAttacked(s ^ 1, b, sq)) continue;
        return false;
    }
    return true;
}

int extendMove(Tree& t, Board& b, Move m, int depth, bool singleReply)
{
    int d = depth - 64;
    if ((singleReply && t.singleReplyExtension) || givesCheck(m, b) || pawnToSeventh(b, m)) d += 64;
    return d;
}

void storePvInHash(const Move* pv, Board& b)
{
    if (!pv[0] || pv[0] == MoveNull) return;
    UndoInfo u;
    makeMove(b, pv[0], u);
    storePvInHash(pv + 1, b);
    unmakeMove(b, pv[0], u);
    storeTrans(b.hashKey, pv[0], -127, -30000, 30000);
}

void sortRootMoves(Tree& t)
{
    auto& r = t.rootMoves;
    for (int i = 1; i < r.count; ++i)
        if (r.move[i].score > r.move[0].score) std::swap(r.move[0], r.move[i]);
    r.move[r.count].score = -32768;
    for (int i = r.count - 2; i >= 1; --i) {
        const RootMove m = r.move[i];
        int j = i;
        while (j + 1 < r.count && r.move[j + 1].score > m.score) {
            r.move[j] = r.move[j + 1];
            ++j;
        }
        r.move[j] = m;
    }
    if (io.displaySort)
        for (int i = 0; i < r.count; ++i)
            PrintLine("%s: Val=%i Nodes=%f", moveText(r.move[i].move).c_str(), r.move[i].score, r.move[i].nodes);
}

int qsearch(Tree& t, Board& b, int alpha, int beta, int qdepth, int ply, Move* pvOut)
{
    pvOut[0] = MoveNone;
    t.selDepth = std::max(t.selDepth, ply);
    checkStop(t);
    int early;
    if (drawOrMateDistance(b, alpha, beta, ply, early)) return early;
    if (ply >= 255 || ply >= t.plyLimit) return alpha > -29600 ? alpha : evaluate(b, alpha, beta);
    CheckerList checkers;
    findCheckers(checkers, b);
    const bool inCheck = checkers.count > 0;
    if (inCheck) qdepth += 64;
    const int alpha0 = alpha;
    int best = -32767;
    int futilityBase = 30000;
    if (!inCheck) {
        if (loneKingStalemate(b)) return drawScoreNow(b, b.side);
        best = evaluate(b, alpha, beta);
        if (best > alpha) {
            alpha = best;
            if (best >= beta) return best;
        }
        futilityBase = best + 50;
    }
    Picker p;
    initQPicker(p, &checkers, qdepth / 64 >= 0);
    Move child[256];
    for (Move m; (m = nextQMove(b, p)) != MoveNone;) {
        if (beta == alpha0 + 1 && !inCheck && !givesCheck(m, b) && !isDangerousCapture(b, m)) {
            int value = futilityBase + (moveKind(m) == KindEnPassant ? 100 : pieceValue[b.square[moveTo(m)]]);
            if (moveKind(m) == KindPromotion) value += 900;
            if (value <= alpha) {
                if (value > best) {
                    best = value;
                    pvOut[0] = MoveNone;
                }
                continue;
            }
        }
        UndoInfo u;
        makeMove(b, m, u);
        const int v = -qsearch(t, b, -beta, -alpha, qdepth - 64, ply + 1, child);
        unmakeMove(b, m, u);
        if (v > best) {
            best = v;
            pvPrepend(pvOut, child, m);
            if (v > alpha) {
                alpha = v;
                if (v >= beta) return v;
            }
        }
    }
    if (best == -32767) return ply - 30000;
    return best;
}

int verifySearch(Tree& t, Board& b, int alpha, int beta, int depth, int ply, Move* pvOut, int nodeType, Move hashMove,
                 Move& bestMoveOut)
{
    pvOut[0] = MoveNone;
    bestMoveOut = MoveNone;
    t.selDepth = std::max(t.selDepth, ply);
    checkStop(t);
    if (ply >= 255) return alpha;
    CheckerList checkers;
    findCheckers(checkers, b);
    if (hashMove && !moveIsPlayable(b, hashMove, checkers.count > 0, checkers)) hashMove = MoveNone;
    Picker p;
    genm_init(p, b, std::min(ply, 255), &checkers, depth, hashMove);
    int best = -32767;
    Move child[256];
    for (Move m; (m = nextMove(b, p)) != MoveNone;) {
        const int childDepth = depth - 64 + (givesCheck(m, b) || pawnToSeventh(b, m) ? 64 : 0);
        UndoInfo u;
        makeMove(b, m, u);
        const int v = -alphaBeta(t, b, -beta, -alpha, childDepth, ply + 1, child, -nodeType);
        unmakeMove(b, m, u);
        if (v > best) {
            best = v;
            pvPrepend(pvOut, child, m);
            if (v > alpha) {
                bestMoveOut = m;
                alpha = v;
                if (v >= beta) return v;
            }
        }
    }
    if (best == -32767) return stalemateScore(b);
    return best;
}

int alphaBeta(Tree& t, Board& b, int alpha, int beta, int depth, int ply, Move* pvOut, int nodeType)
{
    if (depth < 1) return qsearch(t, b, alpha, beta, 0, ply, pvOut);
    pvOut[0] = MoveNone;
    t.selDepth = std::max(t.selDepth, ply);
    checkStop(t);
    int early;
    if (drawOrMateDistance(b, alpha, beta, ply, early)) return early;
    const int alpha0 = alpha;
    Move hashMove = MoveNone;
    int lowerDepth, upperDepth, lower, upper;
    if (probeTrans(b.hashKey, hashMove, lowerDepth, upperDepth, lower, upper) && nodeType != 0) {
        const int d = depth / 64;
        const int v = (lowerDepth >= d && lower > -30000) || lower > 30000 ? scoreFromHash(lower, ply) : -30000;
        if (v >= beta) return v;
        int u = 30000;
        if ((upperDepth >= d && upper < 30000) || upper < -30000) {
            u = scoreFromHash(upper, ply);
            if (u <= alpha) return u;
        }
        if (v == u) return v;
    }
    if (ply >= 255 || ply >= t.plyLimit) return alpha > -29600 ? alpha : evaluate(b, alpha, beta);
    CheckerList checkers;
    findCheckers(checkers, b);
    const bool inCheck = checkers.count > 0;
    const int side = b.side;
    int best = -32767;
    Move bestMove = MoveNone;
    Move child[256];
    Move searched[256];
    int searchedCount = 0;
    bool nullCut = false;
    if (depth >= t.nullStartDepth && nodeType != 0 && !inCheck && std::abs(beta) <= 29600 && b.pieceCount[side] >= 2) {
        bool tryNull = true;
        if (t.nullEval && depth > t.nullReduction + 64 && evaluate(b, alpha, beta) < beta) tryNull = false;
        if (tryNull) {
            const int r = depth - t.nullReduction - 64;
            UndoInfo u;
            makeNullMove(b, u);
            if (t.lazyNull && r <= 0) b.lazyOnly = true;
            const int v = -alphaBeta(t, b, -beta, 1 - beta, r, ply + 1, child, -nodeType);
            b.lazyOnly = false;
            unmakeNullMove(b, u);
            if (t.nullVerification && depth > 320) {
                if (v >= beta) {
                    if (t.nullVerifyFewPiecesOnly && b.pieceCount[side] > 2) {
                        best = std::min(v, 29600);
                        if (depth >= 64) storeTrans(b.hashKey, MoveNone, depth / 64, scoreToHash(best, ply), 30000);
                        return best;
                    }
                    Move verified = MoveNone;
                    const int v2 = verifySearch(t, b, alpha, beta, depth - 320, ply, child, +1, hashMove, verified);
                    t.moveAtPly[ply] = verified;
                    if (v2 >= beta) {
                        best = v2;
                        bestMove = verified;
                        pvCopy(pvOut, child);
                        if (bestMove) searched[searchedCount++] = bestMove;
                        nullCut = true;
                    }
                }
            } else if (v >= beta) {
                best = std::min(v, 29600);
                if (depth >= 64) storeTrans(b.hashKey, MoveNone, depth / 64, scoreToHash(best, ply), 30000);
                return best;
            }
        }
    }
    if (!nullCut) {
        if (hashMove == MoveNone && depth >= 192 && nodeType == 0) {
            int v = alphaBeta(t, b, alpha, beta, depth - 128, ply, child, 0);
            if (v <= alpha) v = alphaBeta(t, b, -30000, beta, depth - 128, ply, child, 0);
            hashMove = child[0];
        }
        // A table move that is not a legal move here counts as none.
        if (hashMove != MoveNone && !moveIsPlayable(b, hashMove, inCheck, checkers)) {
            if (io.debug) WriteOut("info string hash move " + moveText(hashMove) + " is not legal here\n");
            hashMove = MoveNone;
        }
        Picker p;
        genm_init(p, b, std::min(ply, 255), &checkers, depth, hashMove);
        const bool singleReply = inCheck && p.list.count == 1;
        bool futilityDone = false;
        int futilityBase = 0;
        int moves = 0;
        for (Move m; (m = nextMove(b, p)) != MoveNone;) {
            t.moveAtPly[ply] = m;
            int newDepth = extendMove(t, b, m, depth, singleReply);
            int reduction = 0;
            const int h = p.value;
            const bool tactical = isTactical(m, b);
            const bool seventh = pawnToSeventh(b, m);
            if (t.lateMoveRules && !inCheck && depth <= (t.iteration / 2) * 64 && nodeType != 0 && moves >= t.lmrMoveNumber &&
                newDepth < depth && h < (depth <= 128 ? t.historyValue / 2 : t.historyValue / 3) && !seventh && !tactical)
                continue;
            if (t.futility && depth <= 192 && nodeType != 0 && !inCheck && newDepth < depth && !tactical && !seventh) {
                if (!futilityDone) {
                    futilityBase = evaluate(b, alpha, beta) + (depth <= 64 ? 100 : depth <= 128 ? 200 : 300);
                    futilityDone = true;
                }
                if (futilityBase <= alpha) {
                    if (futilityBase > best) {
                        best = futilityBase;
                        pvOut[0] = MoveNone;
                    }
                    continue;
                }
            }
            if (t.lateMoveRules && depth >= t.lmrStartDepth && !inCheck && moves >= t.lmrMoveNumber && newDepth < depth &&
                h < t.historyValue && !seventh) {
                if (nodeType != 0) {
                    newDepth -= t.lmrReduction;
                    reduction = t.lmrReduction;
                } else if (t.pvReductions && h < t.historyValue / 2 && depth >= 512) {
                    newDepth -= 64;
                    reduction = t.lmrReduction;
                }
            }
            UndoInfo u;
            makeMove(b, m, u);
            int v;
            if (nodeType == 0 && moves > 0) {
                v = -alphaBeta(t, b, -alpha - 1, -alpha, newDepth, ply + 1, child, +1);
                if (v > alpha) v = -alphaBeta(t, b, -beta, -alpha, newDepth, ply + 1, child, 0);
            } else {
                v = -alphaBeta(t, b, -beta, -alpha, newDepth, ply + 1, child, -nodeType);
                if (t.lmrResearch && reduction > 0 && v > alpha)
                    v = -alphaBeta(t, b, -beta, -alpha, newDepth + reduction, ply + 1, child, -nodeType);
            }
            unmakeMove(b, m, u);
            if (searchedCount < 256) searched[searchedCount++] = m;
            ++moves;
            if (v > best) {
                best = v;
                pvPrepend(pvOut, child, m);
                if (v > alpha) {
                    alpha = v;
                    bestMove = m;
                    if (v >= beta) break;
                }
            }
            if (nodeType == 1) nodeType = -1;
        }
        if (best == -32767) return inCheck ? ply - 30000 : stalemateScore(b);
    }
    if (bestMove != MoveNone) {
        noteCutoff(b, bestMove, ply, depth / 64);
        if (best >= beta && !isTactical(bestMove, b)) {
            for (int i = 0; i < searchedCount && searched[i] != bestMove; ++i) noteMoveTried(b, searched[i]);
            noteMoveGood(b, bestMove);
        }
    }
    if (depth >= 64) {
        const int lo = best > alpha0 ? scoreToHash(best, ply) : -30000;
        const int up = best < beta ? scoreToHash(best, ply) : 30000;
        storeTrans(b.hashKey, bestMove, depth / 64, lo, up);
    }
    return best;
}

void quickScoreRootMoves(Tree& t, Board& b)
{
    if (t.rootMoves.count < 2) return;
    Move child[256];
    for (int i = 0; i < t.rootMoves.count; ++i) {
        RootMove& r = t.rootMoves.move[i];
        UndoInfo u;
        makeMove(b, r.move, u);
        if (isDraw(b, true)) {
            r.score = drawScoreNow(b, io.rootSide);
        } else {
            t.plyLimit = 2;
            r.score = -alphaBeta(t, b, -30000, 30000, 0, 1, child, 0);
            t.plyLimit = 255;
        }
        unmakeMove(b, r.move, u);
    }
}

int searchRoot(Tree& t, Board& rootBoard)
{
    t.bookMoveBreak = false;
    t.hashAdvanced = false;
    Move bookMove = MoveNone;
    int mateStopIteration = -1;
    t.startTime = t.lastInfoTime = nowMs();
    t.lastScore = -32767;
    t.bestScore = -32767;
    t.board = rootBoard;
    io.rootSide = rootBoard.side;
    allotTime(t, false);
    MoveList legal;
    genLegalMoves(t.board, legal);
    t.rootMoves.count = legal.count;
    for (int i = 0; i < legal.count; ++i) t.rootMoves.move[i] = {legal.move[i], -32767, 0};
    const int rootSide = rootBoard.side;
    t.drawScore[rootSide] = -15;
    t.drawScore[rootSide ^ 1] = 15;
    t.drawScoreEnd[rootSide] = -1;
    t.drawScoreEnd[rootSide ^ 1] = 1;
    t.nullVerification = t.nullVerifyFewPiecesOnly = t.singleReplyExtension = t.lateMoveRules = true;
    t.pvReductions = t.futility = t.quiescenceFutility = true;
    static Board search;
    try {
        initSearchTables(t.board);
        t.board.lazyOnly = false;
        t.board.mobilityWeight = t.board.kingSafetyWeight = t.board.passedPawnWeight = 256;
        {
            MoveList& l = legal;
            for (int i = 0; i < l.count; ++i) l.score[i] = static_cast<std::int16_t>(-(((l.move[i] & 0xfff) * 4) | ((l.move[i] >> 12) & 3)));
            sortMoves(l);
            Move tableMove = MoveNone;
            int a, bb, c, d;
            probeTrans(t.board.hashKey, tableMove, a, bb, c, d);
            if (l.count >= 2) {
                CheckerList checkers;
                findCheckers(checkers, t.board);
                for (int i = 0; i < l.count; ++i)
                    l.score[i] = static_cast<std::int16_t>(staticMoveScore(t.board, l.move[i], tableMove, checkers.count > 0));
                sortMoves(l);
            }
            for (int i = 0; i < l.count; ++i) t.rootMoves.move[i] = {l.move[i], -32767, 0};
        }
        if (book.file && book.ownBook && t.bookMisses < 4) {
            const std::int64_t n = findEntry(book, t.board.hashKey);
            if (n < book.entryCount) {
                Board probe = t.board;
                bookMove = chooseBookMove(book, probe, 1);
                DebugLine("Found book move");
            } else {
                t.bookMisses += 1;
            }
        }
        char start[128];
        std::snprintf(start, sizeof start, "%s %s", t.ponder ? "start root ponder search" : "start root normal search",
                      io.stop ? "with break on" : "");
        DebugLine(start);
        t.iteration = 1;
        for (;;) {
            CheckerList rootCheckers;
            findCheckers(rootCheckers, t.board);
            if (t.rootMoves.count == 0) {
                t.bestScore = rootCheckers.count ? -29999 : 0;
                break;
            }
            if (t.iteration > 8) PrintLine("info depth %d", t.iteration);
            if (t.rootMoves.count == 1 && t.iteration >= 4) {
                DebugLine("Break due to only one root move");
                break;
            }
            t.scoreDrop = t.bigScoreDrop = t.scoreJump = false;
            if (!t.hashAdvanced) {
                advanceGeneration();
                t.hashAdvanced = true;
            }
            search = t.board;
            t.nodes += 1;
            t.checkCountdown -= 1;
            int alpha = -30000;
            if (t.iteration == 1) {
                quickScoreRootMoves(t, search);
                sortRootMoves(t);
            } else {
                for (int i = 0; i < t.rootMoves.count; ++i) {
                    t.rootMoves.move[i].score = -32767;
                    t.rootMoves.move[i].nodes = 0;
                }
            }
            int best = -32767;
            bool matedLineWaits = false;
            Move child[256];
            for (int i = 0; i < t.rootMoves.count; ++i) {
                RootMove& r = t.rootMoves.move[i];
                t.currentMoveIndex = i;
                t.currentMove = r.move;
                const double nodesBefore = t.nodes;
                updateElapsed(t);
                if (t.elapsedMs >= 1000) PrintLine("info currmove %s currmovenumber %d", moveText(r.move).c_str(), i + 1);
                int depth = 64 * t.iteration - 64;
                if ((rootCheckers.count && t.rootMoves.count == 1 && t.singleReplyExtension) || givesCheck(r.move, search) ||
                    pawnToSeventh(search, r.move))
                    depth += 64;
                UndoInfo u;
                makeMove(search, r.move, u);
                int score;
                if (isDraw(search, true)) {
                    score = drawScoreNow(search, rootSide);
                    child[0] = MoveNone;
                } else if (t.iteration > 1 && best != -32767) {
                    score = -alphaBeta(t, search, -alpha - 1, -alpha, depth, 1, child, +1);
                    if (score > alpha) {
                        updateElapsed(t);
                        if (t.elapsedMs >= 1000) PrintLine("info currmove %s currmovenumber %d", moveText(r.move).c_str(), i + 1);
                        score = -alphaBeta(t, search, -30000, -alpha, depth, 1, child, 0);
                    }
                } else {
                    if (t.iteration == 1) t.plyLimit = 7;
                    score = -alphaBeta(t, search, -30000, -alpha, depth, 1, child, 0);
                    if (t.iteration == 1) t.plyLimit = 255;
                }
                unmakeMove(search, r.move, u);
                r.score = score >= 30000 ? 30000 : score <= alpha ? -30000 : score;
                r.nodes = t.nodes - nodesBefore;
                if (score > best) {
                    if (best == -32767 || score > alpha) {
                        t.bestMove = r.move;
                        pvPrepend(t.pv, child, r.move);
                        // Being mated is the root's score only once no later move escapes:
                        // that line waits for the end of the list.
                        matedLineWaits = mateMoves(score) < 0 && i + 1 < t.rootMoves.count;
                        if (!matedLineWaits) printPvInfo(t, score, t.iteration);
                        // A stop before the first iteration ends reports this move's score.
                        if (t.iteration == 1 && !matedLineWaits) t.bestScore = score;
                    }
                    best = score;
                    if (score > alpha) {
                        if (t.iteration > 1) alpha = score;
                        if (score >= 30000) break;
                    }
                }
            }
            if (matedLineWaits) printPvInfo(t, best, t.iteration);
            t.board = search;
            t.bestScore = best;
            sortRootMoves(t);
            if (best > -30000 && best < 30000 && t.pv[0] != MoveNone && t.pv[0] != MoveNull) {
                UndoInfo u;
                makeMove(search, t.pv[0], u);
                storePvInHash(t.pv + 1, search);
                unmakeMove(search, t.pv[0], u);
                storeTrans(search.hashKey, t.pv[0], -127, -30000, 30000);
            }
            updateElapsed(t);
            PrintLine("info depth %d nodes %.0f time %.0f nps %.0f", t.iteration, t.nodes, t.elapsedMs, t.nps);
            if (t.iteration > 1) {
                t.prevScoreDrop = t.scoreDrop;
                t.scoreDrop = false;
            }
            checkInput(t);
            t.lastScore = best;
            if (t.maxDepth <= static_cast<std::uint32_t>(t.iteration) && !t.infinite && !t.ponder) {
                DebugLine("break due to depth limit reached");
                io.stop = true;
            }
            if (std::abs(best) > 29600) {
                const int m = mateMoves(best);
                if (t.iteration > 2 * std::abs(m)) break;
                if (mateStopIteration >= 0 && t.iteration > mateStopIteration) break;
                if (mateStopIteration < 0) mateStopIteration = t.iteration + 3;
            } else {
                mateStopIteration = -1;
                if (book.ownBook && bookMove != MoveNone) {
                    t.bestMove = bookMove;
                    t.bestScore = 0;
                    t.pv[0] = bookMove;
                    t.pv[1] = MoveNone;
                    printPvInfo(t, 0, t.iteration);
                    t.bookMoveBreak = true;
                    DebugLine("Book move break");
                    break;
                }
            }
            if (io.stop || t.bookMoveBreak) break;
            if (++t.iteration >= 60) break;
        }
        DebugLine("wait GUI");
        waitForGui(t);
        DebugLine("wait over");
        t.lastDepth = t.iteration;
        return t.bestScore;
    } catch (const SearchStopped&) {
        updateElapsed(t);
        // Stopped before any root move had a score: the first of the ordered moves, with no score.
        if (t.bestMove == MoveNone && t.rootMoves.count > 0) {
            t.bestMove = t.rootMoves.move[0].move;
            t.pv[0] = t.bestMove;
            t.pv[1] = MoveNone;
        }
        char text[64];
        std::snprintf(text, sizeof text, "used time = %.4f \n", t.elapsedMs / 1000);
        DebugLine(text);
        t.lastDepth = t.iteration;
        const int learnDepth = std::min(t.learnDepth, LearnCapacity);
        if (t.iteration > 1 && learnList.count < learnDepth) {
            if (!(book.ownBook && bookMove != MoveNone))
                Remember(learnList, rootBoard.hashKey, t.bestMove, t.iteration, t.bestScore);
        } else if (learnList.count == learnDepth) {
            SaveLearnt(learnList);
            learnList.count += 1;
        }
        DebugLine("longjmp ok - return from root");
        return t.bestScore;
    }
}

} // namespace cavore
