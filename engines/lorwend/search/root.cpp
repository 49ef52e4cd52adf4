#include "search/root.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "board/make_move.h"
#include "board/movegen.h"
#include "io/output.h"
#include "search/search.h"
#include "search/search_state.h"

namespace lorwend {

char BestMoveText[7];

namespace {

// Move texts are stored padded with blanks; lines carry them with single
// blanks between moves and none at the end, as strict interfaces read them.
const char* Compact(const char* text, char (&out)[PvTextSize]) {
    std::size_t n = 0;
    for (const char* c = text; *c != '\0' && n + 1 < PvTextSize; ++c) {
        if (*c == ' ' && (n == 0 || out[n - 1] == ' ')) continue;
        out[n++] = *c;
    }
    if (n > 0 && out[n - 1] == ' ') --n;
    out[n] = '\0';
    return out;
}

// `bound` is "" or " lowerbound", written after the score.
void PrintScoreLine(unsigned depth, int best, const char* bound = "") {
    const unsigned elapsed = static_cast<unsigned>(NowMs() - Stats.startTime);
    const unsigned long long nodes = Stats.nodes;
    char pv[PvTextSize];
    Compact(PvText[0], pv);
    if (best <= -MateBound || best >= MateBound) {
        const int moves = best <= -MateBound ? (-best - 32501) / 2 : (32501 - best) / 2;
        Print("info depth %u seldepth %u nodes %llu tbhits %u time %u score mate %d%s pv %s\n", depth,
              Stats.selDepth, nodes, Stats.tbHits, elapsed, moves, bound, pv);
    } else {
        Print("info depth %u seldepth %u nodes %llu tbhits %u time %u score cp %d%s pv %s\n", depth, Stats.selDepth,
              nodes, Stats.tbHits, elapsed, best, bound, pv);
    }
}

// An infinite or pondering search keeps its result until it may print it.
void WaitUntilBestMoveMayBePrinted(const GoLimits& limits) {
    while (stopFlag.load(std::memory_order_relaxed) == 0 &&
           (limits.infinite || ponderState.load(std::memory_order_relaxed) == Pondering))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

void PrintBestMove() {
    char best[PvTextSize];
    Compact(BestMoveText, best);
    if (PvText[0][0] != '\0' && PvText[0][6] != '\0') {
        PvText[0][11] = '\0';
        char ponder[PvTextSize];
        Print("bestmove %s ponder %s\n", best, Compact(PvText[0] + 6, ponder));
    } else {
        Print("bestmove %s\n", best);
    }
}

void AnswerNoMove(const GoLimits& limits) {
    WaitUntilBestMoveMayBePrinted(limits);
    Print("bestmove 0000\n");
}

void SearchRoot(PositionRecord& p, const GoLimits& limits) {
    PvText[0][0] = '\0';
    MoveWord generated[MoveListSize], moves[MoveListSize];
    int scores[MoveListSize] = {};
    const int count = GenerateLegalMoves(p, generated);
    if (count == 0) {
        AnswerNoMove(limits);
        return;
    }
    OrderMoves(generated, count, moves, 0, 0, 0);

    unsigned depthLimit = limits.depthLimit;
    // Times beyond twelve days are kept within the millisecond counters' range.
    constexpr std::uint32_t longest = 1u << 30;
    const std::int32_t softTime = static_cast<std::int32_t>(std::min(limits.softTimeMs, longest));
    const std::int32_t hardTime = static_cast<std::int32_t>(std::min(limits.hardTimeMs, longest));
    const bool noClock = limits.softTimeMs == NoClockMs;
    if (count == 1 && !noClock) depthLimit = 2;

    Stats.nodes = 0;
    Stats.tbHits = 0;
    Stats.startTime = NowMs();
    Stats.hardDeadline = Stats.startTime + hardTime;
    if (ponderState.load(std::memory_order_relaxed) != NotPondering) {
        Stats.softDeadline = Stats.startTime + softTime + 3600000;
        Stats.ponderBudget = softTime;
    } else {
        Stats.softDeadline = Stats.startTime + softTime;
        Stats.ponderBudget = 0;
    }
    int bestIndex = 0, previousBest = 0;
    bool extended = false;
    std::int32_t savedDeadline = 0;

    for (unsigned d = 1; d <= depthLimit; ++d) {
        const std::int32_t iterStart = NowMs();
        Stats.iterationDepth = d;
        Stats.extensionCap = 8 * d;
        Stats.selDepth = d;
        int best = -Infinity;
        bool stopped = false;
        // A mated best line is no score of the board while later root moves
        // may escape it: it waits for the end of the list, and a stop before
        // then prints it as the lower bound it is.
        bool held = false;
        for (int i = 0; i < count; ++i) {
            const MoveWord m = moves[i];
            if (d >= 6) {
                MoveToText(m, BestMoveText);
                char current[PvTextSize];
                Print("info depth %u seldepth %u nodes %llu currmovenumber %d currmove %s\n", d, Stats.selDepth,
                      static_cast<unsigned long long>(Stats.nodes), i + 1, Compact(BestMoveText, current));
            }
            const SavedState saved = SaveState(p);
            MakeMove(p, m, 1);
            int score;
            if (i == 0) {
                score = -SearchNode(p, -Infinity, -best, 1, static_cast<int>(d), m, 0);
            } else {
                score = -SearchNode(p, -best - 1, -best, 1, static_cast<int>(d), m, 0);
                if (score > best && stopFlag.load(std::memory_order_relaxed) == 0)
                    score = -SearchNode(p, -Infinity, -best, 1, static_cast<int>(d), m, 0);
            }
            scores[i] = score;
            UnmakeMove(p, m, saved);
            if (stopFlag.load(std::memory_order_relaxed)) {
                if (held) PrintScoreLine(d, best, " lowerbound");
                stopped = true;
                break;
            }
            if (score > best) {
                best = score;
                bestIndex = i;
                SetPvText(0, m, PvText[1]);
                held = best <= -MateBound && i + 1 < count;
                if (!held) PrintScoreLine(d, best);
            }
            // Panic time: a clearly worse iteration may use the hard limit.
            if (d >= 6 && ponderState.load(std::memory_order_relaxed) == NotPondering && limits.clock) {
                const bool drop = best <= 250 && previousBest >= -250 && best - previousBest <= -25;
                if (drop && !extended) {
                    savedDeadline = Stats.softDeadline;
                    Stats.softDeadline = Stats.hardDeadline;
                    extended = true;
                } else if (!drop && extended) {
                    Stats.softDeadline = savedDeadline;
                    extended = false;
                }
            }
        }
        if (stopped) break;
        if (held) PrintScoreLine(d, best);
        if (best <= -MateBound || best >= MateBound) break;
        const std::int32_t now = NowMs();
        if (ponderState.load(std::memory_order_relaxed) == PonderHitReceived) ApplyPonderHit(now);
        if (d >= 6 && ponderState.load(std::memory_order_relaxed) == NotPondering && !noClock &&
            2 * now - iterStart > Stats.softDeadline + 10)
            break;
        if (now >= Stats.softDeadline) break;
        // Stable sort by the latest scores, best first.
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (int i = 0; i + 1 < count; ++i) {
                if (scores[i + 1] > scores[i]) {
                    std::swap(scores[i], scores[i + 1]);
                    std::swap(moves[i], moves[i + 1]);
                    if (bestIndex == i) bestIndex = i + 1;
                    else if (bestIndex == i + 1) bestIndex = i;
                    exchanged = true;
                }
            }
        }
        previousBest = best;
    }

    MoveToText(moves[bestIndex], BestMoveText);
    WaitUntilBestMoveMayBePrinted(limits);
    PrintBestMove();
}

void SearchThreadMain(const PositionRecord& position, GoLimits limits) {
    auto copy = std::make_unique<PositionRecord>(position);
    SearchRoot(*copy, limits);
}

} // namespace lorwend
