// Search control: the table's fate, the time allotment, iterative deepening
// at the root with aspiration windows, and the thinking lines.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/input.h"
#include "platform/console.h"
#include "platform/sync.h"
#include "search/movegen.h"
#include "search/search.h"

namespace keltu {

namespace {

constexpr int valueClassOf[8] = {3, 3, 2, 2, 1, 0, 0, 3};
constexpr int infinity = 30000;
constexpr int mateBound = 28750;

std::int64_t now(const SearchState& s) { return s.timer.elapsed(); }

bool waitingForPonderHit() { return pondering && !ponderHit; }

void waitPonder(SearchState& s) {
    if (waitingForPonderHit()) waitForPonderEnd(s);
}

bool noPawns(const Board& b) { return b.pawns[WHITE][0] == 0 && b.pawns[BLACK][0] == 0; }

void printVariation(SearchState& s) {
    Board& v = s.scratch;
    v.copyBoard(s.board);
    int from = s.bestRootMove.from, to = s.bestRootMove.to;
    for (int n = 0; n < 30 && from; ++n) {
        const char* text = uciMode || s.pvNotation == 0 ? v.moveToCoord(from, to)
                                                        : v.moveToSan(v.side, from, to, s.pvNotation - 1);
        std::printf(" %s", text);
        v.makeMove(from, to);
        const TTEntry& e = s.hash.ttSlot(v.hashKey[0]);
        if (e.key1 != v.hashKey[1] || e.key2 != v.hashKey[2] || e.bound != BOUND_EXACT || !usableStoredMove(v, e))
            break;
        from = e.moveFrom;
        to = e.moveTo;
    }
}

} // namespace

int timeIsUp(const SearchState& s) { return s.depth >= s.minDepth && s.lastTime >= s.deadline ? 1 : 0; }

int timeToStop(const SearchState& s) {
    if (s.depth < s.minDepth || analyzeMode || waitingForPonderHit()) return 0;
    return now(s) >= s.deadline ? 1 : 0;
}

void printThinking(SearchState& s, int bound) {
    if (!s.post) return;
    // Before the root list is done a mated best-so-far only bounds the
    // position from below (a move not yet searched may escape): UCI shows it
    // as such, XBoard has no bound words and waits for the list. A first
    // move's mated fail low says nothing of the position.
    if (!s.iterationDone && s.score < -mateBound) {
        if (!uciMode || bound == 3) return;
        bound = 2;
    }
    const std::int64_t elapsed = now(s) - s.startTime + 1;
    const std::int64_t nps = s.nodes * 100 / elapsed;
    const int cp = s.score * 100 / 240;
    const bool mate = s.score > mateBound;
    const int mateMoves = (28801 - s.score) / 2;
    if (uciMode) {
        // One score per line: a mate in moves (negative when the engine is
        // mated), else centipawns.
        if (mate) std::printf("info score mate %d", mateMoves);
        else if (s.score < -mateBound) std::printf("info score mate %d", -((28801 + s.score) / 2));
        else std::printf("info score cp %d", cp);
        if (bound == 2) std::printf(" lowerbound");
        else if (bound == 3) std::printf(" upperbound");
        std::printf(" depth %d nodes %" PRId64, s.depth, s.nodes);
        if (bound == 1 && s.npsKnown) std::printf(" hashfull %d", s.hashFull());
        std::printf(" time %" PRId64 " nps %" PRId64 " pv", elapsed * 10, nps);
        printVariation(s);
        std::printf("\n");
    } else {
        std::printf("%d %d %" PRId64 " %" PRId64, s.depth, cp, elapsed, s.nodes);
        if (!s.iterationDone) std::printf(" .");
        printVariation(s);
        if (bound == 2) std::printf("!");
        else if (bound == 3) std::printf("?");
        if (mate) std::printf(" M%d", mateMoves);
        std::printf("\n");
    }
    platform::flushOutput();
    if (elapsed >= 100) {
        s.pollInterval = (nps / 5 + s.pollInterval) / 2;
        s.npsKnown = 1;
    }
}

bool pollInput(SearchState& s) {
    if (analyzeMode) return analysisInput(s) == 1;
    if (searchInput(s) == 1) return true;
    if (waitingForPonderHit()) return false;
    return now(s) >= s.hardLimit;
}

void strengthPause(SearchState& s) {
    if (!s.limitStrength) return;
    const std::int64_t t = now(s);
    const std::int64_t nps = s.nodes * 100 / (t - s.startTime + 1);
    const std::int64_t elo = s.elo;
    std::int64_t limit;
    if (elo >= 2300) limit = elo * 90;
    else if (elo >= 2200) limit = elo * 70;
    else if (elo >= 2100) limit = elo * 50;
    else if (elo >= 2000) limit = elo * 32;
    else if (elo >= 1900) limit = elo * 16;
    else if (elo >= 1800) limit = elo * 8;
    else if (elo >= 1700) limit = elo * 4;
    else if (elo >= 1600) limit = elo * 2;
    else if (elo >= 1500) limit = elo;
    else if (elo >= 1400) limit = elo / 2;
    else if (elo >= 1300) limit = elo / 4;
    else if (elo >= 1200) limit = elo / 8;
    else if (elo >= 1100) limit = elo / 16;
    else if (elo >= 1000) limit = elo / 32;
    else return;
    if (nps > limit) {
        platform::sleepMs(70);
        s.nextPoll = s.nodes;  // the clock moved on: poll at the next node
    }
}

void sortRootMoves(SearchState& s, int count) {
    for (int k = 0; k < count; ++k) {
        int bestIndex = -1;
        for (int i = 0; i < count; ++i)
            if (bestIndex < 0 || s.rootScore[i] > s.rootScore[bestIndex]) bestIndex = i;
        s.rootOrder[k] = bestIndex;
        s.rootScore[bestIndex] -= 1000000;
    }
}

void allotTime(SearchState& s, int plyCount, std::int64_t start) {
    const std::int64_t m = plyCount / 2;
    if (s.sessionControl) {
        const std::int64_t left = s.movesPerSession - (m % s.movesPerSession);
        const std::int64_t divisor = m < 30 ? std::min<std::int64_t>(62 - m, left + 4) : std::min<std::int64_t>(left + 4, 33);
        s.moveTime = s.timeLeft / divisor;
    } else {
        s.moveTime = m < 30 ? s.timeLeft / (62 - m) : s.timeLeft / 33;
        s.moveTime += s.timeLeft >= 4 * static_cast<std::int64_t>(s.increment) ? 7 * static_cast<std::int64_t>(s.increment) / 8
                                                                               : 5 * static_cast<std::int64_t>(s.increment) / 6;
    }
    s.startTime = s.lastTime = start;
    if (analyzeMode || s.fixedDepth) s.deadline = 2147000000;
    else s.deadline = s.timeLeft <= 100 ? start : start + s.moveTime;
    s.hardLimit = std::min(start + 7 * s.moveTime, start + s.timeLeft - 250);
    // A UCI search to a depth, or until "stop", has no clock.
    if (uciMode && (analyzeMode || s.fixedDepth)) s.hardLimit = 2147000000;
    // Nor has a node limit given without a clock ("go nodes N").
    if (uciMode && s.nodeLimit > 0 && s.timeLeft <= 0 && s.moveTimeLimit <= 0) s.deadline = s.hardLimit = 2147000000;
    if (s.moveTimeLimit > 0) s.deadline = s.hardLimit = start + s.moveTimeLimit;
}

int rootSearch(SearchState& s) {
    Board& b = s.board;
    const int side = b.side;
    s.depthCap = 0;
    if (noPawns(b)) {
        if (b.piecePoints[WHITE] == 5 && b.piecePoints[BLACK] == 5) s.depthCap = 6;
        else if (b.piecePoints[WHITE] < 4 && b.piecePoints[BLACK] < 4) s.depthCap = 2;
    }
    s.bestRootMove = SquarePair{};
    s.npsKnown = 0;
    s.iterationDone = 0;
    s.depth = 0;

    const int n = generateAllLegalMoves(s, b, side, 0);
    const bool inCheck = b.inCheck != 0;
    SquarePair moves[moveListSize];
    for (int i = 0; i < n; ++i) moves[i] = SquarePair{s.moveFrom[0][i], s.moveTo[0][i]};
    s.rootCount = n;
    if (n == 1) {
        s.onlyMove = 1;
        s.bestRootMove = moves[0];
        if (analyzeMode) waitForAnalysisEnd(s);
        else waitPonder(s);
        return 0;
    }
    if (n == 0) {
        if (analyzeMode) {
            waitForAnalysisEnd(s);
            return 0;
        }
        waitPonder(s);
        if (!inCheck) {
            s.stalemate = 1;
            return 0;
        }
        s.mated = 1;
        return -mateScore;
    }

    auto search = [&](int i, int depth, int lo, int hi) {
        b.makeMove(moves[i].from, moves[i].to);
        const int v = -searchNode(s, 1, depth, lo, hi, 0);
        b.unmakeMove(moves[i].to, moves[i].from);
        if (s.trace && depth >= 2) s.trace->rootSearches.push_back(RootSearchRecord{i, depth, lo, hi, v});
        return v;
    };
    // The mate exit: a mate was found for the side to move.
    auto mateExit = [&]() {
        if (waitingForPonderHit()) {
            waitForPonderEnd(s);
            if (!ponderHit) return s.score;
        }
        s.mateFound = 1;
        s.mateIn = (28801 - s.score) / 2;
        return s.score;
    };

    b.historyIndex = 0;
    b.inCheck = 1;
    s.depth = 1;
    int best = -infinity - 1;
    for (int i = 0; i < n; ++i) {
        const int v = search(i, 1, -infinity, infinity);
        if (s.abortSearch) return best;
        s.rootScore[i] = v;
        if (v > best) {
            best = v;
            s.score = v;
            s.bestRootMove = moves[i];
        }
    }
    if (best > mateBound) {
        printThinking(s, 1);
        if (analyzeMode) {
            waitForAnalysisEnd(s);
            return 0;
        }
        return mateExit();
    }
    if (best < -mateBound || s.depth >= s.maxDepth) {
        if (best >= -mateBound) printThinking(s, 1);
        if (analyzeMode) {
            waitForAnalysisEnd(s);
            return 0;
        }
        waitPonder(s);
        return best;
    }

    int scores[moveListSize];
    std::copy(s.rootScore, s.rootScore + n, scores);
    sortRootMoves(s, n);
    int* order = s.rootOrder;
    int easy = -1;
    if (s.rootPly >= 3) {
        const int first = order[0], second = order[1];
        const SquarePair m0 = moves[first];
        const int victim = b.squares[m0.to] & 7;
        const SquarePair last = s.lastMove[2];
        const int lastVictim = s.lastCapturedAt[2];
        if (scores[first] >= scores[second] + 500 && victim && lastVictim &&
            valueClassOf[victim] == valueClassOf[lastVictim] && m0.to == last.to)
            easy = first;
    }

    s.depth = 2;
    const bool lowMaterial = b.piecePoints[WHITE] < 19 || b.piecePoints[BLACK] < 19;
    const int w1 = lowMaterial ? 55 : 70, w2 = lowMaterial ? 50 : 55;
    auto currentMove = [&](int number, int i) {
        if (!uciMode || !s.npsKnown) return;
        std::printf("info currmovenumber %d currmove %s depth %d\n", number, b.moveToCoord(moves[i].from, moves[i].to),
                    s.depth);
        platform::flushOutput();
    };

    for (;;) {
        const int p = s.score;
        currentMove(1, order[0]);
        int v = search(order[0], s.depth, p - w1, p + w1);
        if (s.abortSearch) return s.score;
        if (v >= p + w1) {
            s.score = v;
            printThinking(s, 2);
            const int hi = v + 57;
            v = search(order[0], s.depth, v - 1, hi);
            if (s.abortSearch) return s.score;
            if (v >= hi) {
                s.score = v;
                printThinking(s, 2);
                const int bound = std::max(v + 350, 350);
                v = search(order[0], s.depth, v - 1, bound);
                if (s.abortSearch) return s.score;
                if (v >= bound) {
                    s.score = v;
                    printThinking(s, 2);
                    v = search(order[0], s.depth, bound, infinity);
                    if (s.abortSearch) return s.score;
                }
            }
        } else if (v <= p - w1) {
            s.score = v;
            printThinking(s, 3);
            const int lo = v - 57;
            v = search(order[0], s.depth, lo, v + 1);
            if (s.abortSearch) return s.score;
            if (v <= lo) {
                s.score = v;
                printThinking(s, 3);
                const int floor = std::min(v - 350, -350);
                v = search(order[0], s.depth, floor, v + 1);
                if (s.abortSearch) return s.score;
                if (v < floor) v = floor;
            }
        }
        s.score = v;
        s.bestRootMove = moves[order[0]];
        printThinking(s, 1);
        if (v > mateBound) {
            if (analyzeMode) {
                waitForAnalysisEnd(s);
                return 0;
            }
            return mateExit();
        }

        bool changed = false;
        // The stop check of the later moves; true when the search ends here.
        auto stopNow = [&](int i) {
            if (i < 3 || !timeToStop(s) || s.score < p - 50) return false;
            printThinking(s, 1);
            return true;
        };
        for (int i = 1; i < n; ++i) {
            if (i >= 4 && timeToStop(s) && v >= p - 50) {
                printThinking(s, 1);
                return v;
            }
            const int mi = order[i];
            currentMove(i + 1, mi);
            int t = search(mi, s.depth, v, v + 1);
            if (s.abortSearch) return s.score;
            if (t <= v) continue;
            s.score = t;
            s.bestRootMove = moves[mi];
            changed = true;
            printThinking(s, 2);
            if (stopNow(i)) return s.score;
            int hi = t + w2;
            t = search(mi, s.depth, t - 1, hi);
            if (s.abortSearch) return s.score;
            if (t >= hi) {
                s.score = t;
                printThinking(s, 2);
                if (stopNow(i)) return s.score;
                hi = std::max(t + 299, 300);
                t = search(mi, s.depth, t - 1, hi);
                if (s.abortSearch) return s.score;
                if (t >= hi) {
                    s.score = t;
                    printThinking(s, 2);
                    if (stopNow(i)) return s.score;
                    t = search(mi, s.depth, t - 1, infinity);
                    if (s.abortSearch) return s.score;
                }
            }
            s.score = t;
            printThinking(s, 1);
            std::memmove(order + 1, order, static_cast<std::size_t>(i) * sizeof(int));
            order[0] = mi;
            v = t;
            if (v > mateBound) {
                if (analyzeMode) {
                    waitForAnalysisEnd(s);
                    return 0;
                }
                return mateExit();
            }
        }
        s.score = v;
        s.iterationDone = 1;
        printThinking(s, 1);
        s.iterationDone = 0;

        if (s.depth >= s.maxDepth || v < -mateBound) {
            if (analyzeMode) {
                waitForAnalysisEnd(s);
                return 0;
            }
            waitPonder(s);
            return v;
        }
        if (!analyzeMode) {
            if (s.depthCap && s.depth >= s.depthCap) {
                waitPonder(s);
                return v;
            }
            if (s.score == 0 && b.piecePoints[side] <= 3 && noPawns(b)) {
                waitPonder(s);
                return v;
            }
        }
        s.lastTime = now(s);
        if (!analyzeMode && !waitingForPonderHit() && s.depth >= s.minDepth) {
            if (s.lastTime >= (32 * s.startTime + 68 * s.deadline) / 100) return v;
            if (changed) easy = -1;
            if (easy >= 0 && order[0] == easy && s.lastTime >= 25 * (s.deadline + 3 * s.startTime) / 100) return v;
        }
        if (s.depth >= maxPly - 1) return v;
        ++s.depth;
    }
}

void think(SearchState& s, GameRecord& game) {
    Board& b = s.board;
    s.searching = 1;
    s.rootSide = game.currentBoard.side;
    buildMovePreference(s);
    b.copyBoard(game.currentBoard);
    s.rootPly = game.plyCount;
    game.reserveFor(game.plyCount);
    s.keyHistory1 = game.keyHistory1.data();
    s.keyHistory2 = game.keyHistory2.data();
    const std::size_t keys = game.keyHistory1.size();
    auto keyAt = [&](int ply) { return ply >= 0 && static_cast<std::size_t>(ply) < keys ? s.keyHistory1[ply] : 0u; };

    const bool related = keyAt(s.lastRootPly) == s.expectedKey;
    if (!(s.rootPly == s.lastRootPly + 2 && related)) s.mateDistance = 0;
    if (std::abs(s.lastRootPly - s.rootPly) <= 2 && related) {
        // the table stays
    } else if (s.rootPly == s.lastRootPly && s.rootPly >= 2 && keyAt(s.rootPly - 2) == s.expectedKey) {
        s.hash.markOld();
    } else {
        s.clearTranspositionTable();
        if (uciMode) {
            std::printf("info string  Hash cleared.\n");
            platform::flushOutput();
        }
    }
    if (!pondering) s.expectedKey = keyAt(s.rootPly);
    if (s.lastRootPly != s.rootPly) {
        s.ageTranspositionTable();
        s.lastRootPly = s.rootPly;
    }

    if (analyzeMode) moveCommitted = 0;
    commandPending = 0;
    s.resignNow = 0;
    s.abortSearch = 0;
    s.nodes = 0;
    s.result = 0;
    s.ponderMoveText[0] = '\0';
    std::strcpy(s.bestMoveText, "0000");
    s.onlyMove = s.mated = s.stalemate = s.mateFound = 0;
    // The first node of iteration 2 polls, before the search prints a line:
    // input that waits when a search begins ends it unseen.
    s.nextPoll = s.pollInterval >= SearchState::pollsOff ? s.pollInterval : 0;

    if (!uciMode && b.deadPosition()) {
        s.result = 2;
        if (analyzeMode) waitForAnalysisEnd(s);
        else waitPonder(s);
        return;
    }

    s.lastCapturedAt[2] = b.lastCaptured;
    for (int k = 0; k < 3; ++k) {
        const int ply = game.plyCount - k;
        s.lastMove[2 - k] = ply >= 1 ? game.gameMoves[ply] : SquarePair{};
        if (k > 0) s.lastCapturedAt[2 - k] = 0;
    }
    s.inCheckAt[0] = b.attackedBy(b.kingSquare[b.side], b.side ^ 1) ? 1 : 0;
    std::fill(s.nullMoveAt, s.nullMoveAt + maxPly + 2, 0);

    allotTime(s, game.plyCount, now(s));
    s.score = rootSearch(s);
    s.abortSearch = 0;

    if (analyzeMode) {
        s.mateDistance = 0;
    } else if (s.bestRootMove.from) {
        Board& after = s.scratch;
        after.copyBoard(b);
        after.makeMove(s.bestRootMove.from, s.bestRootMove.to);
        const TTEntry& e = s.hash.ttSlot(after.hashKey[0]);
        if (e.key1 == after.hashKey[1] && e.key2 == after.hashKey[2] && usableStoredMove(after, e))
            after.copyMoveText(e.moveFrom, e.moveTo, s.ponderMoveText);
    }

    auto bestText = [&]() {
        if (s.bestRootMove.from) b.copyMoveText(s.bestRootMove.from, s.bestRootMove.to, s.bestMoveText);
    };
    if (s.stalemate) {
        s.stalemate = 0;
        bestText();
        s.result = 2;
    } else if (s.mated) {
        s.mated = 0;
        s.result = -1;
    } else if (s.onlyMove) {
        s.onlyMove = 0;
        bestText();
    } else {
        for (int p = 1; p <= s.maxDepth - 3 && p + 2 < maxPly + 4; ++p) {
            SquarePair* lists[4] = {s.killer1, s.killer2, s.killer3, s.killer4};
            for (SquarePair* k : lists)
                if (k[p + 2].from) k[p] = k[p + 2];
        }
        bestText();
        if (s.mateFound) {
            s.mateFound = 0;
            if (s.mateIn == 1) {
                s.mateIn = 0;
                s.result = 1;
            } else {
                s.mateDistance = 2 * s.mateIn - 1;
            }
        } else if (s.score < s.resignScore && !analyzeMode) {
            s.resignNow = 1;
        }
    }
}

} // namespace keltu
