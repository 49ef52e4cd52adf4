// The search node of a side in check: legal moves only, hash move first.
#include "search/movegen.h"
#include "search/search.h"

namespace keltu {


int searchInCheck(SearchState& s, int ply, int depth, int alpha, int beta, int flag) {
    Board& b = s.board;
    if (ply < 59) ++depth;
    const int r = depth - ply < 1 ? 1 : depth - ply;
    const int mover = b.side;

    TTEntry& entry = s.hash.ttSlot(b.hashKey[0]);
    bool mayStore = b.halfmoveClock < 100;
    int hashFrom = 0, hashTo = 0;
    const bool match = entry.key1 == b.hashKey[1] && entry.key2 == b.hashKey[2];
    if (match) {
        if (entry.depth > r) mayStore = false;
    } else if (!(entry.depth < r || s.hash.storedPly(entry) >= ply)) {
        mayStore = false;
    }
    if (b.halfmoveClock < 100 && match) {
        if (usableStoredMove(b, entry)) {
            hashFrom = entry.moveFrom;
            hashTo = entry.moveTo;
        }
        const int score = entryScore(entry, ply);
        if (entry.depth >= r || score > scoreLimit || score < -scoreLimit) {
            if (entry.bound == BOUND_EXACT) return score;
            if (entry.bound == BOUND_LOWER) {
                if (score >= beta) return score;
                if (score > alpha) alpha = score;
            } else if (entry.bound == BOUND_UPPER) {
                if (score <= alpha) return score;
                if (score < beta) beta = score;
            }
        }
    }

    int best = -10000000;
    int bestFrom = 0, bestTo = 0;
    bool raised = false;
    auto store = [&](int score, int bound, int from, int to) {
        if (mayStore && !s.abortSearch) storeEntry(entry, b, r, ply, score, bound, from, to, s.hash.generation());
    };
    // Searches one move; true on a cut-off, whose score is then in `best`.
    auto tryMove = [&](int from, int to) {
        b.makeMove(from, to);
        const int score = -searchNode(s, ply + 1, depth, alpha, beta, flag);
        b.unmakeMove(to, from);
        if (score > best) {
            best = score;
            bestFrom = from;
            bestTo = to;
        }
        if (score >= beta) {
            store(score, BOUND_LOWER, from, to);
            return true;
        }
        if (score > alpha) {
            alpha = score;
            raised = true;
        }
        return false;
    };

    if (hashFrom && tryMove(hashFrom, hashTo)) return best;

    b.inCheck = 1;
    const int captures = generateLegalCaptures(s, b, mover, ply);
    if (captures > 0 && b.halfmoveClock >= 100) return 0;
    for (int i = 0; i < captures; ++i) {
        const int from = s.moveFrom[ply][i], to = s.moveTo[ply][i];
        if (from == hashFrom && to == hashTo) continue;
        if (tryMove(from, to)) return best;
    }

    if (ply >= depth && b.material[mover] > 2270 &&
        b.material[mover] - b.material[mover ^ 1] + 1000 <= alpha)
        return alpha;

    b.inCheck = 1;
    const int quiets = generateLegalQuiets(s, b, mover, ply);
    if (captures == 0 && quiets == 0) {
        if (mover == s.rootSide || s.mateDistance == 0 || s.mateDistance > ply)
            return ply - mateScore;
        return ply - 28750;
    }
    if (b.halfmoveClock >= 100) return 0;
    for (int i = 0; i < quiets; ++i) {
        const int from = s.moveFrom[ply][i], to = s.moveTo[ply][i];
        if (from == hashFrom && to == hashTo) continue;
        if (tryMove(from, to)) return best;
    }

    if (raised)
        store(alpha, BOUND_EXACT, bestFrom, bestTo);
    else
        store(best, BOUND_UPPER, bestFrom, bestTo);
    return best;
}

} // namespace keltu
