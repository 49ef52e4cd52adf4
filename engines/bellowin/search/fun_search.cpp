#include "search/fun_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/display.h"
#include "eval/evaluate.h"
#include "moves/notation.h"
#include "platform/clock.h"
#include "search/tables.h"
#include "uci/options.h"

namespace bellowin {

namespace {

constexpr std::int64_t M = 1 << 20;

// Square of the piece a move captures, 0 for none.
int capturedSquare(const Board& b, Move m) {
    if (m & kEnPassant) return moveTo(m) - (b.side == kWhite ? 16 : -16);
    if (m & kCastle) return 0;
    return b.squares[moveTo(m)] != kEmpty ? moveTo(m) : 0;
}

int valueAt(const Board& b, int sq) { return sq && b.squares[sq] < 16 ? kPieceValue[typeOf(b.squares[sq])] : 0; }

struct SimplePicker {
    Move moves[kMaxMoves];
    std::int64_t scores[kMaxMoves];
    int count = 0;
    Move hashMove = 0;
    bool hashPending = false;
    bool generated = false;
    bool quiescence = false;
};

std::int64_t scoreOf(const SearchContext& c, const SearchNode& node, int ply, Move m, bool quiescence) {
    const Board& b = c.board;
    std::int64_t s;
    const int captured = capturedSquare(b, m);
    const int promo = movePromotion(m);
    if (m & kCastle) {
        s = (m & kCastleLong) ? 60 * M : 80 * M;
    } else if (captured) {
        std::int64_t v = (promo ? kPieceValue[promo] : 0) + ((m & kEnPassant) ? 100 : valueAt(b, captured)) -
                         kPieceValue[typeOf(b.squares[moveFrom(m)])];
        if (v < 0) v = see(b, m);
        s = v > 0 ? v + 200 * M : v == 0 ? 140 * M : v;
    } else if (promo) {
        s = kPieceValue[promo] + (promo == kQueen ? 160 * M : 40 * M);
    } else {
        s = 0;
        if (m == node.killer1) s = node.mateKiller ? 220 * M : 120 * M;
        else if (m == node.killer2) s = 100 * M;
        else if (ply >= 2 && m == c.nodesAt[ply - 2].killer1) s = 99 * M;
        else if (ply >= 2 && m == c.nodesAt[ply - 2].killer2) s = 98 * M;
        s += history[pieceIndex(b.squares[moveFrom(m)])][toSquare64(moveTo(m))];
    }
    if (quiescence && s < 140 * M && promo != kKnight) s -= 300 * M;
    return s;
}

void startSimple(SimplePicker& p, SearchContext& c, SearchNode& node, int ply, Move hashMove, bool quiescence) {
    p.quiescence = quiescence && node.checkerCount == 0;
    p.hashMove = hashMove;
    p.count = 0;
    p.generated = false;
    p.hashPending = hashMove != 0 && node.checkerCount == 0;
    if (node.checkerCount > 0) {
        // Evasions: all of them at once, the hash move scored like the others.
        p.count = static_cast<int>(generateEvasions(c.board, node.checkers, node.checkerCount, p.moves) - p.moves);
        for (int i = 0; i < p.count; ++i) p.scores[i] = scoreOf(c, node, ply, p.moves[i], false);
        p.generated = true;
    }
}

Move nextSimple(SimplePicker& p, SearchContext& c, SearchNode& node, int ply) {
    if (p.hashPending) {
        p.hashPending = false;
        return p.hashMove;
    }
    if (!p.generated) {
        p.generated = true;
        p.count = static_cast<int>(generateAll(c.board, p.moves) - p.moves);
        for (int i = 0; i < p.count; ++i)
            p.scores[i] = p.moves[i] == p.hashMove ? -600 * M : scoreOf(c, node, ply, p.moves[i], p.quiescence);
    }
    int best = -1;
    for (int i = 0; i < p.count; ++i)
        if (p.scores[i] >= -(10 * M - 1) && (best < 0 || p.scores[i] > p.scores[best])) best = i;
    if (best < 0) return 0;
    const Move m = p.moves[best];
    p.moves[best] = p.moves[--p.count];
    p.scores[best] = p.scores[p.count];
    return m;
}

void copyLine(Move* out, Move m, const Move* child) {
    out[0] = m;
    int i = 0;
    while (i < kMaxPly - 1 && child[i]) {
        out[i + 1] = child[i];
        ++i;
    }
    out[i + 1] = 0;
}

int evalOf(SearchContext& c, SearchNode& node) {
    if (!node.evalDone) {
        node.staticEval = evaluateKeys(c.keys, c.board);
        node.evalDone = true;
    }
    return node.staticEval;
}

template <typename Child>
int loop(SearchContext& c, int alpha, int beta, int ply, int depth, bool quiescence, Move hashMove, Child child,
         int standPat) {
    SearchNode& node = c.nodesAt[ply];
    Board& b = c.board;
    const bool inCheck = node.checkerCount > 0;
    SimplePicker picker;
    startSimple(picker, c, node, ply, hashMove, quiescence);
    int best = standPat;
    Move toStore = 0;
    bool any = false;
    while (const Move m = nextSimple(picker, c, node, ply)) {
        if (!inCheck && !isLegal(b, m)) continue;
        any = true;
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        const int captured = capturedSquare(b, m);
        makeMove(c.keys, b, m, undo);
        c.nodesAt[ply + 1].move = m;
        c.nodesAt[ply + 1].captureSquare = captured;
        const int v = -child(-beta, -alpha, ply + 1);
        c.keys = node.keys;
        unmakeMove(b, undo, m);
        if (c.abort) return 0;
        if (v > best) {
            best = v;
            node.best = m;
            copyLine(node.pv, m, c.nodesAt[ply + 1].pv);
            if (v > alpha) {
                alpha = v;
                toStore = m;
                if (v >= beta) break;
            }
        }
    }
    if (c.abort) return 0;
    if (!any) {
        if (inCheck) return ply - kMate;
        if (!quiescence) return 0;
    }
    if (!quiescence) {
        if (best >= beta && toStore) recordCutoff(node, b, toStore, depth, best);
        store(c.keys, 0, depth, toStore, 0);
    }
    return best;
}

}  // namespace

int weakSearch(SearchContext& c, int alpha, int beta, int ply, int depth) {
    if (c.abort) return 0;
    if (depth <= 0) return weakQuiesce(c, alpha, beta, ply, depth);
    setUpNode(c, ply);
    SearchNode& node = c.nodesAt[ply];
    if (ply > 62) return evalOf(c, node);
    if (isDraw(c, ply)) return 0;
    Move hashMove = 0;
    if (const TableEntry* e = probe(c.keys)) {
        const Move hm = decodeCompactMove(e->move);
        if (hm && isPseudoLegal(c.board, hm)) hashMove = hm;
    }
    if (depth > 11 && hashMove == 0) {
        weakSearch(c, alpha, beta, ply, depth - 8);
        if (c.abort) return 0;
        hashMove = node.best;
        node.best = 0;
        node.pv[0] = 0;
    }
    const int childDepth = depth - 4 + (node.checkerCount > 0 ? 4 : 0);
    return loop(
        c, alpha, beta, ply, depth, false, hashMove,
        [&](int a, int b, int p) { return weakSearch(c, a, b, p, childDepth); }, kNoScore);
}

int weakQuiesce(SearchContext& c, int alpha, int beta, int ply, int qdepth) {
    if (c.abort) return 0;
    setUpNode(c, ply);
    SearchNode& node = c.nodesAt[ply];
    if (ply > 62) return evalOf(c, node);
    if (isDraw(c, ply)) return 0;
    int best = kNoScore;
    if (node.checkerCount == 0) {
        const int e = evalOf(c, node);
        if (e >= beta) return e;
        if (e > alpha) alpha = e;
        best = e;
    }
    return loop(
        c, alpha, beta, ply, qdepth, true, 0,
        [&](int a, int b, int p) { return weakQuiesce(c, a, b, p, qdepth - 4); }, best);
}

std::pair<int, int> pickRanges(int e) {
    const int loss = e < -100 ? 40 : e < 0 ? 45 : e < 100 ? 50 : std::min(e * 60 / 100, 200);
    const int percent = e < 0 ? 80 : e < 100 ? 85 : e < 200 ? 90 : e < 300 ? 95 : 99;
    return {loss, percent};
}

bool isBlunder(const RootRecord* records, int i, const Board& root, int* value, int* distance) {
    const int best = records[0].score, s = records[i].score;
    if (std::abs(best) > kMateBound || std::abs(s) > kMateBound || s > best - 275) return false;
    Board b;
    copy(b, root);
    PositionKeys keys = computeKeys(b);
    int previous = s;
    bool capture = false;
    for (int played = 0; records[i].pv[played]; ++played) {
        if (played > 0) {
            const int e = evaluateKeys(keys, b) * ((played & 1) ? -1 : 1);
            if (capture && previous - e >= 275) {
                if (played < 4) return false;
                *value = best - s;
                *distance = played;
                return true;
            }
            previous = e;
        }
        const Move m = records[i].pv[played];
        if (!legalMove(b, m)) return false;
        capture = capturedSquare(b, m) != 0;
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, m, undo);
    }
    return false;
}

int chooseMove(RootRecord* r, int count, const Board& root, const FunSettings& settings, platform::Rand15& random,
               LogSink& log) {
    Board b;
    copy(b, root);
    const PositionKeys keys = computeKeys(b);
    const int e = evaluateKeys(keys, b);
    const MaterialRecord material = probeMaterial(keys, b);
    const int balance = material.material[b.side] - material.material[b.side ^ 1];
    const auto [maximumLoss, percentage] = pickRanges(e);
    std::stable_sort(r, r + count, [](const RootRecord& a, const RootRecord& c) { return a.score > c.score; });
    char text[16];
    for (int i = 0; i < count; ++i) log.print("%s = %d\n", moveToText(r[i].pv[0], text), r[i].score);
    int d = -1;
    if (count >= 2) {
        const int gap = r[0].score - r[1].score;
        if (capturedSquare(b, r[0].pv[0]) && gap >= 90 && std::abs(gap + balance) <= 15) {
            log.print("-> easy (re)capture\n");
            d = 0;
        } else if (gap >= 300 && random.next() % 100 <= 95) {
            log.print("-> capture hanging piece/strong move\n");
            d = 0;
        }
    }
    if (d == -1) {
        bool blunder = false;
        if (e >= -200 && settings.blunderDistance >= 1) {
            struct Entry {
                int index, value, distance;
            };
            std::vector<Entry> found;
            for (int i = 1; i < count; ++i) {
                int value = 0, distance = 0;
                if (isBlunder(r, i, b, &value, &distance)) found.push_back({i, value, distance});
            }
            if (!found.empty()) {
                log.print("-> found %d blunder(s)!\n", static_cast<int>(found.size()));
                for (const Entry& f : found)
                    log.print("    %s (value=%d, distance=%d)\n", moveToText(r[f.index].pv[0], text), f.value, f.distance);
                for (const Entry& f : found) {
                    bool take = false;
                    if (f.distance > settings.blunderDistance) {
                        random.next();
                        take = true;
                    } else if (f.distance == settings.blunderDistance) {
                        take = percentage >= random.next() % 100;
                    }
                    if (take) {
                        d = f.index;
                        log.print("-> playing blunder %s (delta=%d)\n", moveToText(r[d].pv[0], text),
                                  f.distance - settings.blunderDistance);
                        blunder = true;
                        break;
                    }
                }
            }
        }
        if (!blunder) {
            const int lo = count * settings.pickPercentMin / 100, hi = count * settings.pickPercentMax / 100;
            if (hi - lo >= 1 && hi - lo <= count) {
                d = lo + random.next() % (hi - lo);
                log.print("-> move in range [%d,%d] = %d out of %d\n", lo, hi, d, count);
            }
            while (d > 0 && r[0].score - r[d].score >= maximumLoss) {
                log.print("-> move looks too bad, adjusting...\n");
                --d;
            }
            if (d < 0) d = 0;
        }
    }
    log.print("-> move %s = %d\n", moveToText(r[d].pv[0], text), r[d].score);
    return d;
}

int funSearch(SearchPosition& position, const EngineSettings& settings, LogSink& log, std::uint32_t seed) {
    std::unique_ptr<SearchContext> holder(new SearchContext);
    SearchContext& c = *holder;
    prepareSearch(c, position);
    platform::Rand15 random;
    if (seed == 0) seed = static_cast<std::uint32_t>(platform::wallClockSeconds());
    random.seed(seed);
    log.print("Random seed: 0x%08u\n", seed);
    FunSettings fs;
    fs.pickPercentMin = settings.pickPercentMin;
    fs.pickPercentMax = std::max(settings.pickPercentMax, settings.pickPercentMin);
    fs.blunderDistance = settings.blunderDistance;
    c.nodeRate = static_cast<std::uint64_t>(std::max(settings.nodesPerSecondLimit, 0));
    // At a slow node rate one iteration can outlast any wait for "stop".
    c.stopAbortsAtOnce = true;
    if (c.nodeRate) {
        c.checkInterval = std::min(c.checkInterval, rateCheckInterval(c.nodeRate));
        c.nodesToCheck = std::min(c.nodesToCheck, c.checkInterval);
    }
    log.print("Blunder distance = %d\n", fs.blunderDistance);
    log.print("Pick move range = %d -> %d\n", fs.pickPercentMin, fs.pickPercentMax);
    log.print("Limit NPS = %d\n", settings.nodesPerSecondLimit);
    log.print("fun_search -> start\n");
    displayBoard(c.board, log);
    char text[16];
    if (c.rootCount == 0) {
        c.observer->bestMove(0, 0);
        log.print("fun_search -> leave (%s = %d)\n", moveToText(0, text), c.rootCheckers ? -kMate : 0);
        return c.rootCheckers ? -kMate : 0;
    }
    std::vector<RootRecord> records(static_cast<std::size_t>(c.rootCount));
    for (int i = 0; i < c.rootCount; ++i) {
        records[i] = RootRecord{};
        records[i].score = -kMate;
        records[i].pv[0] = c.rootMoves[i];
    }
    int shown = 0;
    for (int n = 1; n <= c.depthLimit; ++n) {
        c.iteration = n;
        int best = kNoScore;
        c.scoreDropped = false;
        for (int i = 0; i < c.rootCount; ++i) {
            const Move m = c.rootMoves[i];
            UndoRecord undo{c.board.epSquare, c.board.halfmoveClock, c.board.castling, kEmpty, nullptr, nullptr};
            const int captured = capturedSquare(c.board, m);
            makeMove(c.keys, c.board, m, undo);
            c.nodesAt[1].move = m;
            c.nodesAt[1].captureSquare = captured;
            const int v = -weakSearch(c, -kMate, kMate, 1, n * 4 - 4);
            c.keys = c.nodesAt[0].keys;
            unmakeMove(c.board, undo, m);
            if (c.abort) break;
            c.rootScores[i] = v;
            RootRecord& r = records[i];
            r.depth = n;
            r.selectiveDepth = c.maxPly;
            r.elapsed = c.elapsed();
            r.score = v;
            r.nodes = c.nodes;
            copyLine(r.pv, m, c.nodesAt[1].pv);
            if (v > best) {
                best = v;
                c.bestMove = m;
                c.ponderMove = c.nodesAt[1].pv[0];
                if (c.previousScore != kNoScore && v <= c.previousScore - 50) c.scoreDropped = true;
            }
        }
        if (n == 1 && best == kNoScore && c.abort) break;  // stopped before a move was scored
        if (best != kNoScore) c.previousScore = best;
        // Best first, then by score; the records move with their root moves.
        std::vector<int> order(static_cast<std::size_t>(c.rootCount));
        for (int i = 0; i < c.rootCount; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool aBest = c.rootMoves[a] == c.bestMove, bBest = c.rootMoves[b] == c.bestMove;
            if (aBest != bBest) return aBest;
            return records[a].score > records[b].score;
        });
        std::vector<RootRecord> sorted;
        std::vector<Move> moves;
        for (int i : order) {
            sorted.push_back(records[i]);
            moves.push_back(c.rootMoves[i]);
        }
        records = sorted;
        for (int i = 0; i < c.rootCount; ++i) {
            c.rootMoves[i] = moves[i];
            c.rootScores[i] = records[i].score;
        }
        // The move to play after this iteration.
        std::vector<RootRecord> choice = records;
        const int d = chooseMove(choice.data(), c.rootCount, c.board, fs, random, log);
        const RootRecord& chosen = choice[d];
        shown = std::abs(chosen.score) < fs.hideScoreThreshold ? 0 : chosen.score;
        Move pv[kMaxPly + 1];
        std::memcpy(pv, chosen.pv, sizeof pv);
        if (std::abs(chosen.score) < fs.hidePvThreshold && pv[0] && pv[1]) pv[2] = 0;
        c.observer->principalVariation(chosen.elapsed, chosen.depth, chosen.selectiveDepth, shown, chosen.nodes, pv, 0);
        c.bestScore = shown;
        c.bestMove = pv[0];
        c.ponderMove = pv[0] ? pv[1] : 0;
        if (n >= 2) c.abortAllowed = true;
        if (!c.clockOff) {
            if (c.rootCount == 1 && n >= 5) break;
            const int top = records[0].score;
            if (c.mateLimit && isMateScore(top) && (20001 - std::abs(top)) / 2 <= c.mateLimit) break;
        }
        if (c.abort || (n >= 2 && (c.userStop || c.limitStop || clockUsedUp(c)))) break;
    }
    if (c.clockOff && !c.userStop) waitForStop(c);
    if (c.bestMove == 0) {
        c.bestMove = c.rootMoves[0];
        c.ponderMove = 0;
    }
    c.observer->bestMove(c.bestMove, c.ponderMove);
    log.print("fun_search -> leave (%s = %d)\n", moveToText(c.bestMove, text), c.bestScore);
    return c.bestScore;
}

}  // namespace bellowin
