#include "search/search.h"

#include <cstring>

#include "board/tables.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "search/hashtable.h"
#include "uci/uci.h"

static_assert(dvin::EVAL_LIMIT < dvin::MATE_BOUND, "an evaluation must never read as a mate");

namespace dvin {

Move killerMove[KILLER_PLIES][2];
int historyScore[4096];
Move counterMove[4096];

namespace {
constexpr int futilityMargin[4] = {0, 2000, 5000, 9000};

inline void poll(SearchStats& stats)
{
    if (++pollCounter >= 32000) {
        input_check(stats);
        search_poll(stats);
        pollCounter = 0;
    }
}

inline int officers(const Position& p, bool white)
{
    const int* c = p.piece_count;
    return white ? c[2] + c[4] + c[6] + c[8] : c[3] + c[5] + c[7] + c[9];
}
} // namespace

void search_clearTables()
{
    std::memset(killerMove, 0, sizeof killerMove);
    std::memset(historyScore, 0, sizeof historyScore);
    std::memset(counterMove, 0, sizeof counterMove);
}

int search_recognise(const Position& p, int& score, int& bound)
{
    Recogniser r = recogniser_table[p.w_signature][p.b_signature];
    return r ? r(p, score, bound) : 0;
}

int search_quiescence(Position& p, int alpha, int beta, int ply, SearchStats& stats)
{
    poll(stats);
    if (ply > stats.selDepth)
        stats.selDepth = ply;
    int rs, rb;
    if (search_recognise(p, rs, rb)) {
        ++stats.tbHits;
        rs = hashtable_scoreFromTable(rs, ply);
        if (rb == 1 || (rb == 2 && rs >= beta) || (rb == 3 && rs <= alpha))
            return rs;
    }
    int e = eval_evaluate(p);
    if (e > alpha) {
        if (e >= beta)
            return e;
        alpha = e;
    }
    Move list[MOVE_LIST_SIZE];
    Move* end = movegen_generateCaptureMoves(p, list);
    const int M = p.side_to_move ? p.material : -p.material;
    const int T = alpha - M - 900;
    Move moves[MOVE_LIST_SIZE];
    int keys[MOVE_LIST_SIZE];
    int n = 0;
    for (Move* m = end; m-- > list;) {
        int cap = move_captured(*m);
        int gain = pieceValue[cap] + pieceValue[move_promotion(*m)];
        if (gain < T)
            continue;
        if (cap == WK || cap == BK)
            return beta;
        int key;
        if (pieceValue[cap] > pieceValue[move_piece(*m)]) {
            key = pieceValue[cap];
        } else {
            key = movegen_staticExchange(p, *m);
            if (key < 0)
                continue;
        }
        moves[n] = *m;
        keys[n++] = key;
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i)
            if (keys[i] < keys[i + 1]) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(moves[i], moves[i + 1]);
                swapped = true;
            }
    }
    for (int i = 0; i < n; ++i) {
        ++stats.qNodes;
        makeMove(p, moves[i]);
        int score = -search_quiescence(p, -beta, -alpha, ply + 1, stats);
        Position_unmakeMove(p, moves[i]);
        if (stopSearch)
            return 0;
        if (score > alpha) {
            if (score >= beta)
                return score;
            alpha = score;
        }
    }
    return alpha;
}

int search_alphaBeta(Position& p, int alpha, int beta, int depth, int ply, SearchStats& stats, int nullAllowed, int verify)
{
    ++stats.treeNodes;
    poll(stats);
    const PositionState& r = p.state[p.ply];
    if (search_drawByRule(p))
        return 0;

    // Table probe, with the recogniser when the table has nothing.
    Move ttMove = 0;
    int ttScore = 0, ttBound = 0, ttDepth = -256, threat = 0;
    {
        const u64 key = r.hash_key;
        const HashBucket& b = hashtable_bucket(key);
        if (!hashtable_read(b.deep, key, ply, ttMove, ttScore, ttBound, ttDepth, threat) &&
            !hashtable_read(b.always, key, ply, ttMove, ttScore, ttBound, ttDepth, threat)) {
            ttMove = 0;
            threat = 0;
            if (search_recognise(p, ttScore, ttBound)) {
                ttScore = hashtable_scoreFromTable(ttScore, ply);
                ttDepth = 256;
                ++stats.tbHits;
            } else {
                ttDepth = -256;
            }
        }
    }
    auto tableCut = [&]() {
        return ttBound == 1 || (ttBound == 2 && ttScore >= beta) || (ttBound == 3 && ttScore <= alpha);
    };
    if (ttDepth >= depth && tableCut())
        return ttScore;
    if (depth <= 0)
        return search_quiescence(p, alpha, beta, ply, stats);
    if (ttMove && !search_tableMoveValid(p, ttMove))
        ttMove = 0;

    const bool white = p.side_to_move != 0;
    int best = NO_SCORE;
    bool futile = false;
    int futilityBase = 0;
    // Futility bounds become scores: held below the mate range as the evaluation is.
    int M = white ? p.material : -p.material;
    M = M > EVAL_LIMIT ? EVAL_LIMIT : M < -EVAL_LIMIT ? -EVAL_LIMIT : M;
    if (depth <= 3 && M + futilityMargin[depth] <= alpha) {
        futile = true;
        if (depth == 3) {
            futilityBase = M + 9000 - 4000;
            best = futilityBase;
            if (ttDepth >= 2 && tableCut())
                return ttScore;
            depth = 2;
        } else {
            futilityBase = M + futilityMargin[depth];
            best = futilityBase;
        }
    }

    bool verifyPending = false;
    int childVerify = verify;
    if (!futile) {
        if (nullAllowed && !r.in_check && !threat && (!verify || depth >= 2) && beta <= MATE_BOUND && beta >= -MATE_BOUND &&
            officers(p, white) > 0) {
            makeNullMove(p);
            int score = -search_alphaBeta(p, -beta, -beta + 1, depth - 4, ply + 1, stats, 0, verify);
            unmakeNullMove(p);
            if (stopSearch)
                return 0;
            if (score >= beta) {
                if (!verify) {
                    hashtable_store(p, 2, depth, score, 0, 0, ply);
                    return score;
                }
                --depth;
                verifyPending = true;
                childVerify = 0;
            } else if (score == ply - 63998) {
                threat = 1;
            }
        }
        if (depth >= 4 && !ttMove && nullAllowed) {
            search_alphaBeta(p, alpha, beta, depth - 3, ply + 1, stats, 1, verify);
            if (stopSearch)
                return 0;
            Move m;
            int s, bd, dp, th;
            hashtable_probe(p, m, s, bd, dp, ply, th, stats);
            ttMove = search_tableMoveValid(p, m) ? m : 0;
        }
    }

    const bool inCheck = r.in_check != 0;
    Move evasions[MOVE_LIST_SIZE];
    int evasionCount = 0;
    if (inCheck)
        evasionCount = int(movegen_generateCheckEvasionMoves(p, evasions) - evasions);

    Move bestMove = ttMove;
    int extension = 0;
    const Move lastMove = r.last_move;
    for (;;) {
        MovePicker mp;
        mp.tableMove = ttMove;
        mp.killer1 = ply < KILLER_PLIES ? killerMove[ply][0] : 0;
        mp.killer2 = ply < KILLER_PLIES ? killerMove[ply][1] : 0;
        mp.counter = counterMove[lastMove & 4095];
        mp.goodEnd = mp.goodCaptures;
        mp.badEnd = mp.badCaptures;
        mp.movesEnd = mp.moves;
        if (inCheck) {
            std::memcpy(mp.moves, evasions, sizeof(Move) * evasionCount);
            mp.movesEnd = mp.moves + evasionCount;
        }
        mp.phase = ttMove ? 0 : inCheck ? 10 : 1;

        for (Move m = movepicker_next(p, mp); m; m = movepicker_next(p, mp)) {
            const int cap = move_captured(m), promo = move_promotion(m);
            if (futile && futilityBase + pieceValue[cap] <= alpha && !promo && !movegen_moveGivesCheck(p, m))
                continue;
            makeMove(p, m);
            hashtable_prefetch(p.state[p.ply].hash_key);
            if (!inCheck) {
                int king = white ? p.w_king_square : p.b_king_square;
                if (movegen_isSquareAttacked(p, king, !white)) {
                    Position_unmakeMove(p, m);
                    continue;
                }
            }
            int childDepth = 0;
            if (ply < maxSearchPly) {
                int units = 0;
                if (p.state[p.ply].in_check)
                    units = 8;
                else if (inCheck && evasionCount == 1)
                    units = 6;
                else if (threat)
                    units = 4;
                else if (inCheck && evasionCount == 2)
                    units = 2;
                const int piece = move_piece(m), to = move_to(m);
                if ((piece == WP && to >= 8 && to <= 15) || (piece == BP && to >= 48 && to <= 55))
                    units += 8;
                if (piece == WP && to >= 16 && to <= 23 && p.board[to - 8] == 0 && !(pawn_attacks[1][to] & p.b_pawn) &&
                    officers(p, false) <= 1)
                    units += 8;
                if (piece == BP && to >= 40 && to <= 47 && p.board[to + 8] == 0 && !(pawn_attacks[0][to] & p.w_pawn) &&
                    officers(p, true) <= 1)
                    units += 8;
                const int capKind = cap ? (cap - 1) % 6 + 1 : 0;
                const int moverKind = (piece - 1) % 6 + 1;
                if (capKind >= WN && capKind <= WQ && (moverKind == WP || moverKind == WK) && officers(p, true) + officers(p, false) == 0)
                    units += 8;
                extension += units;
                if (extension < 8) {
                    childDepth = depth - 1;
                } else {
                    extension -= 8;
                    childDepth = depth;
                }
            }
            int score;
            const int a = alpha > best ? alpha : best;
            if (best > NO_SCORE) {
                score = -search_alphaBeta(p, -a - 1, -a, childDepth, ply + 1, stats, 1, childVerify);
                if (score > a && score < beta)
                    score = -search_alphaBeta(p, -beta, -score + 1, childDepth, ply + 1, stats, 1, childVerify);
            } else {
                score = -search_alphaBeta(p, -beta, -a, childDepth, ply + 1, stats, 1, childVerify);
            }
            if (score > best && !stopSearch) {
                if (score >= beta) {
                    Position_unmakeMove(p, m);
                    historyScore[m & 4095] += 2 * depth;
                    if (!cap) {
                        if (ply < KILLER_PLIES && m != killerMove[ply][0]) {
                            killerMove[ply][1] = killerMove[ply][0];
                            killerMove[ply][0] = m;
                        }
                        counterMove[lastMove & 4095] = m;
                    }
                    hashtable_store(p, 2, depth, score, m, threat, ply);
                    return score;
                }
                best = score;
                bestMove = m;
            }
            Position_unmakeMove(p, m);
            if (stopSearch)
                return 0;
        }
        if (!verifyPending)
            break;
        ++depth;
        verifyPending = false;
        childVerify = 1;
        best = NO_SCORE;
        ttMove = bestMove;
    }
    if (best == NO_SCORE)
        best = inCheck ? ply - MATE : 0;
    hashtable_store(p, best <= alpha ? 3 : 1, depth, best, bestMove, threat, ply);
    return best;
}

} // namespace dvin
