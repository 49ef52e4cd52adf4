#include "search/root.h"

#include <cinttypes>
#include <cstdio>

#include "eval/evaluate.h"
#include "moves/move_text.h"
#include "search/hashtable.h"
#include "search/search.h"
#include "uci/uci.h"

namespace dvin {

namespace {

struct RootMove {
    Move move;
    int score;
    std::uint64_t nodes;
    int sortScore;
};

Position rootPosition;
std::uint64_t lastNodes = 0;
Position pvPosition;

} // namespace

std::string search_scoreText(int s)
{
    char buf[40];
    if (s > MATE_BOUND || s < -MATE_BOUND) {
        int n = (MATE - (s < 0 ? -s : s)) / 2;
        std::snprintf(buf, sizeof buf, "score mate %i", s < 0 ? -n : n);
    } else {
        std::snprintf(buf, sizeof buf, "score cp %i", s / 10);
    }
    return buf;
}

std::uint64_t search_lastNodes() { return lastNodes; }

int search_isEndgamePhase(const Position& p) { return eval_phaseCount(p) < 40 ? 1 : 0; }

int search_isDraw(const Position& p) { return search_drawByRule(p); }

std::string search_pvText(const Position& position, Move first, SearchStats& stats)
{
    std::string text;
    Position& p = pvPosition;
    p = position;
    Move move = first;
    bool exact = true;
    for (int printed = 0; move && exact && printed < 64; ++printed) {
        if (printed > 0) {
            if (search_isDraw(p) || p.ply >= STATE_RECORDS - 2)
                break;
            // a table move is printed only when it is legal here
            Move legal[MOVE_LIST_SIZE];
            int n = movegen_legalMoves(p, legal);
            bool found = false;
            for (int i = 0; i < n && !found; ++i)
                found = legal[i] == move;
            if (!found)
                break;
        }
        makeMove(p, move);
        text += " " + move_toText(move);
        const u64 key = p.state[p.ply].hash_key;
        const HashBucket& b = hashtable_bucket(key);
        Move m = 0;
        int score, bound, depth, threat;
        if (hashtable_read(b.deep, key, 1, m, score, bound, depth, threat) ||
            hashtable_read(b.always, key, 1, m, score, bound, depth, threat)) {
            move = m;
            exact = bound == 1;
        } else {
            if (search_recognise(p, score, bound))
                ++stats.tbHits;
            break;
        }
    }
    return text;
}

void search_root(const Position& global, bool refused)
{
    Position& pos = rootPosition;
    pos = global;
    SearchStats stats;
    clock_now(stats.timer.start);
    stats.timer.latest = stats.timer.start;
    ++hashAge;
    search_clearTables();
    stopSearch = 0;
    pollCounter = 0;

    RootMove roots[MOVE_LIST_SIZE];
    int count = 0;
    if (!refused) {
        Move list[MOVE_LIST_SIZE];
        Move* end = pos.state[pos.ply].in_check ? movegen_generateCheckEvasionMoves(pos, list)
                                                : movegen_generateNonCaptureMoves(pos, movegen_generateCaptureMoves(pos, list));
        const bool white = pos.side_to_move != 0;
        for (Move* m = end; m-- > list;) {
            if (move_captured(*m) == WK || move_captured(*m) == BK)
                continue;
            makeMove(pos, *m);
            int king = white ? pos.w_king_square : pos.b_king_square;
            if (!movegen_isSquareAttacked(pos, king, !white))
                roots[count++] = RootMove{*m, NO_SCORE, 0, 0};
            Position_unmakeMove(pos, *m);
        }
    }

    Move best = count ? roots[0].move : 0;
    // A mated best-so-far line waits until no root move is left that could
    // escape it; a stop before then prints it as the lower bound it is.
    std::string deferred, deferredBound;
    const int limit = searchMode == MODE_DEPTH ? depthLimit : searchMode == MODE_MATE ? 2 * mateLimit : 64;
    for (int d = 1; count && d <= limit;) {
        int B = NO_SCORE, A = NO_SCORE;
        for (bool swapped = count >= 2; swapped;) {
            swapped = false;
            for (int i = 0; i + 1 < count; ++i) {
                if (roots[i].move == best)
                    continue;
                if (roots[i + 1].sortScore > roots[i].sortScore ||
                    (roots[i + 1].sortScore == roots[i].sortScore && roots[i + 1].nodes > roots[i].nodes)) {
                    std::swap(roots[i], roots[i + 1]);
                    swapped = true;
                }
            }
        }
        maxSearchPly = 2 * d < 6 ? 6 : 2 * d > 63 ? 63 : 2 * d;
        deferred.clear();
        for (int n = 0; n < count; ++n) {
            RootMove& rec = roots[n];
            timer_update(stats.timer);
            if (clock_elapsed(stats.timer) > 1.0) {
                std::printf("info currmove ");
                move_print(rec.move);
                std::printf(" currmovenumber %d\n", n + 1);
            }
            const std::uint64_t before = stats.treeNodes + stats.qNodes;
            makeMove(pos, rec.move);
            const int verify = search_isEndgamePhase(pos);
            int score;
            if (B == NO_SCORE) {
                score = -search_alphaBeta(pos, -65000, 65000, d - 1, 2, stats, 1, verify);
            } else {
                score = -search_alphaBeta(pos, -A - 1, -A, d - 1, 2, stats, 1, verify);
                if (score > A) {
                    if (d > 3 && !stopSearch) {
                        timer_update(stats.timer);
                        // Nothing beats a mate in one: that bound is exact.
                        std::printf("info depth %i %s%s time %i nodes %llu pv ", d, search_scoreText(score).c_str(),
                                    score >= MATE - 2 ? "" : " lowerbound", timer_elapsedMs(stats.timer),
                                    static_cast<unsigned long long>(stats.treeNodes + stats.qNodes));
                        move_print(rec.move);
                        std::printf("\n");
                        deferred.clear();
                        best = rec.move;
                        B = score;
                    }
                    score = -search_alphaBeta(pos, -65000, -A, d - 1, 2, stats, 1, verify);
                    // The move that failed high is played: its line is printed
                    // even when the re-search gives it less.
                    if (!stopSearch)
                        B = NO_SCORE;
                }
            }
            Position_unmakeMove(pos, rec.move);
            if (stopSearch)
                goto done;
            rec.sortScore = score > A ? score : NO_SCORE;
            rec.nodes = stats.treeNodes + stats.qNodes - before;
            rec.score = score;
            if (score > B) {
                const int previousA = A;
                if (score > A)
                    A = score;
                best = rec.move;
                B = score > previousA ? score : previousA;
                timer_update(stats.timer);
                if (d >= 2) {
                    char head[64];
                    std::snprintf(head, sizeof head, "info depth %i seldepth %i ", d, stats.selDepth);
                    std::string line = head;
                    if (stats.tbHits)
                        line += "tbhits " + std::to_string(stats.tbHits) + " ";
                    // The pv ends the line: interfaces read every word after "pv" as a move.
                    const std::string tail = " time " + std::to_string(timer_elapsedMs(stats.timer)) + " nodes " +
                                             std::to_string(stats.treeNodes + stats.qNodes) + " pv" +
                                             search_pvText(pos, rec.move, stats);
                    if (score < -MATE_BOUND && n + 1 < count) {
                        deferred = line + search_scoreText(score) + tail;
                        deferredBound = line + search_scoreText(score) + " lowerbound" + tail;
                    } else {
                        deferred.clear();
                        std::printf("%s%s%s\n", line.c_str(), search_scoreText(score).c_str(), tail.c_str());
                    }
                }
            }
        }
        if (!deferred.empty())
            std::printf("%s\n", deferred.c_str());
        deferred.clear();
        ++d;
        if (d > limit)
            break;
        if (d > 5)
            std::printf("info depth %i seldepth %i\n", d, stats.selDepth);
    }
    if ((searchMode == MODE_INFINITE || pondering) && inputPolling)
        input_waitForRelease();
done:
    if (!deferred.empty())
        std::printf("%s\n", deferredBound.c_str());
    timer_update(stats.timer);
    const std::uint64_t nodes = stats.treeNodes + stats.qNodes;
    lastNodes = nodes;
    std::printf("info nodes %llu ", static_cast<unsigned long long>(nodes));
    const double nps = double(nodes) / clock_elapsed(stats.timer);
    std::printf("nps %d\n", nps > 2147483647.0 ? 2147483647 : int(nps));
    std::printf("bestmove %s\n", best ? move_toText(best).c_str() : "0000");
    std::printf("tree_nodes %llu ", static_cast<unsigned long long>(stats.treeNodes));
    std::printf("q_nodes %llu\n", static_cast<unsigned long long>(stats.qNodes));
}

} // namespace dvin
