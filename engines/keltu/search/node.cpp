// The node search below the root and the capture search at the horizon.
#include <algorithm>
#include <cstdlib>

#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "search/movegen.h"
#include "search/search.h"

namespace keltu {

namespace {

constexpr int threatMargin[5] = {0, -7, 25, 25, 45};
constexpr int threatMargin2[5] = {0, 100, 125, 165, 250};
constexpr int futilityMargin[6] = {0, 160, 300, 400, 450, 2400};
constexpr int noEval = 20000;
constexpr int lowest = -10000000;

// Value class of a piece type: queen and king 0, rook 1, minors 2, pawn and empty 3.
constexpr int valueClass[8] = {3, 3, 2, 2, 1, 0, 0, 3};

int value(int type) { return pieceValue[type & 7]; }

int clampScore(int v) { return std::clamp(v, -scoreLimit, scoreLimit); }

// The piece a capture takes: its type (a pawn for en passant, empty for a
// promotion without capture) and its real destination.
struct CaptureInfo {
    int dest, victim, attacker;
    bool enPassant, promotion;
};

CaptureInfo describeCapture(const Board& b, int from, int to) {
    CaptureInfo c;
    c.attacker = b.squares[from] & 7;
    c.promotion = b.isPromotion(from);
    c.dest = c.promotion ? promotionDestination(b.squares[from] >> 3, from, to) : to;
    c.victim = b.squares[c.dest] & 7;
    c.enPassant = c.attacker == PAWN && c.victim == EMPTY && !c.promotion;
    if (c.enPassant) c.victim = PAWN;
    return c;
}

// A slider of `colour` stands behind the piece on `from` on the line from `target`.
bool secondAttackerBehind(const Board& b, int target, int from, int colour) {
    const int d = lineStep[target][from];
    return d != 0 && b.sliderAttacksAlong(from, colour, d) != 0;
}

bool isQuiet(const Board& b, int from, int to) {
    if (b.isPromotion(from)) return false;
    const int dest = to;
    if (b.squares[dest]) return false;
    if ((b.squares[from] & 7) == PAWN && fileOf[from] != fileOf[dest]) return false;  // en passant
    return true;
}

// The outcome of a transposition probe.
struct Probe {
    TTEntry* entry = nullptr;
    bool mayStore = true;
    bool nullForbidden = false;
    bool exactUsable = false;  // exact entry with surplus >= -1
    bool hasMove = false;
    int hashFrom = 0, hashTo = 0;
    bool cut = false;  // `score` is the node's result
    int score = 0;
};

Probe probeTable(SearchState& s, Board& b, int ply, int r, int& alpha, int& beta) {
    Probe p;
    TTEntry& e = s.hash.ttSlot(b.hashKey[0]);
    p.entry = &e;
    const int surplus = static_cast<int>(e.depth) - r;
    if (e.key1 == b.hashKey[1] && e.key2 == b.hashKey[2]) {
        s.hash.touch(e);
        if (usableStoredMove(b, e)) {
            p.hasMove = true;
            p.hashFrom = e.moveFrom;
            p.hashTo = e.moveTo;
        }
        const int score = entryScore(e, ply);
        p.exactUsable = e.bound == BOUND_EXACT && surplus >= -1;
        const bool usable = surplus >= 0 && !(e.bound == BOUND_UPPER && score >= scoreLimit + 1) &&
                            !(e.bound == BOUND_LOWER && score < -scoreLimit);
        if (usable) {
            if (surplus > 0) p.mayStore = false;
            if (score > scoreLimit) {
                if (beta <= scoreLimit) {
                    p.cut = true;
                    p.score = scoreLimit;
                } else {
                    alpha = std::max(alpha, scoreLimit - 1);
                }
            } else if (score < -scoreLimit) {
                if (alpha >= -scoreLimit) {
                    p.cut = true;
                    p.score = -scoreLimit;
                } else {
                    beta = std::min(beta, -scoreLimit + 1);
                }
            } else if (e.bound == BOUND_EXACT) {
                p.cut = true;
                p.score = score;
            } else if (e.bound == BOUND_LOWER) {
                if (score >= beta) {
                    p.cut = true;
                    p.score = score;
                } else if (score > alpha) {
                    alpha = score - 1;
                }
            } else if (e.bound == BOUND_UPPER) {
                if (score <= alpha) {
                    p.cut = true;
                    p.score = score;
                } else if (score < beta) {
                    beta = score + 1;
                }
            }
        } else if (surplus >= -2 && e.bound != BOUND_LOWER && score <= beta) {
            p.nullForbidden = true;
        }
    } else if (surplus >= 0 && s.hash.isCurrent(e) && e.storedPly < ply) {
        p.mayStore = false;
    }
    return p;
}

void store(SearchState& s, const Probe& p, Board& b, int r, int ply, int score, int bound, int from, int to) {
    if (!p.mayStore || s.abortSearch) return;
    storeEntry(*p.entry, b, r, ply, clampScore(score), bound, from, to, s.hash.generation());
}

// The lazy material score of the side to move.
int materialScore(const Board& b) {
    const int side = b.side, opp = side ^ 1;
    const int d = b.pawns[side][0] - b.pawns[opp][0];
    int base = b.material[side] - b.material[opp];
    const int P = b.piecePoints[side], Q = b.piecePoints[opp];
    if (d == 0) {
        if (b.pawns[side][0] + b.pawns[opp][0] != 0) return base;
        if (P == 8 && Q == 5) return 220;
        if (P == 6 && Q == 3) return 220;
        if (P == 5 && Q == 8) return -220;
        if (P == 5 && Q == 3) return 110;
        if (P == 3 && Q == 6) return -220;
        if (P == 3 && Q == 5) return -110;
        return base;
    }
    if (P == 3 && Q == 3 && b.bishops[side][0] == 1 && b.bishops[opp][0] == 1 &&
        evaltables::lightSquare[b.bishops[side][1]] != evaltables::lightSquare[b.bishops[opp][1]] &&
        std::abs(d) <= 2)
        base /= 2;
    else if (b.pawns[side][0] == 0 && P == 8 && Q == 5 && d >= -2)
        base = d == -1 ? 150 : 120;
    else if (b.pawns[opp][0] == 0 && Q == 8 && P == 5 && d <= 2)
        base = d == 1 ? -150 : -120;
    else if (P == 5 && Q == 5 && d == 1 && b.pawns[opp][0] == 0)
        base = 100;
    else if (P == 5 && Q == 5 && d == -1 && b.pawns[side][0] == 0)
        base = -100;
    return d >= 1 ? base + (32 - Q) * d : base + (32 - P) * d;
}

// Threat extensions at the horizon by the type of the opponent's last moved
// piece: the number of extensions earned.
int threatExtensions(const SearchState& s, const Board& b) {
    const int side = b.side, opp = side ^ 1;
    const int to = b.lastTo;
    const int own = 8 * side;
    auto ownPiece = [&](int sq) { return b.squares[sq] != 0 && (b.squares[sq] >> 3) == side; };
    switch (b.lastMovedType) {
    case PAWN: {
        const int ahead = to + pawnStep[opp];
        for (int sq : {ahead - 1, ahead + 1})
            if (onBoardSquare(sq) && ownPiece(sq) && (b.squares[sq] & 7) != PAWN) return 1;
        return 0;
    }
    case KNIGHT: {
        int n = 0;
        for (const int* t = s.knightTargets[to]; *t; ++t) {
            const int code = b.squares[*t];
            if (code == ROOK + own || code == QUEEN + own || code == KING + own) ++n;
        }
        return n;
    }
    case BISHOP: {
        struct Corner {
            int rook, beside, start, step;
        };
        const Corner corners[2][2] = {{{11, 12, 22, 11}, {18, 17, 27, 9}}, {{81, 82, 72, -9}, {88, 87, 77, -11}}};
        for (const Corner& c : corners[side]) {
            if (b.squares[c.rook] != ROOK + own || !b.squares[c.beside]) continue;
            for (int sq = c.start; onBoardSquare(sq); sq += c.step) {
                if (!b.squares[sq]) continue;
                if (b.squares[sq] == BISHOP + 8 * opp) return 1;
                break;
            }
        }
        return 0;
    }
    case ROOK:
        if (b.queens[side][0] > 0) {
            const int q = b.queens[side][1];
            if (fileOf[q] == fileOf[to] && pathClear(b, q, to)) return 1;
        }
        return 0;
    case QUEEN: {
        const int enemyQueen = QUEEN + 8 * opp;
        const bool white = side == WHITE;
        auto pattern = [&](int rook, int beside, int queenSq, int guard, int pawnFile) {
            return b.squares[rook] == ROOK + own && b.squares[beside] && b.squares[queenSq] == enemyQueen &&
                   b.squares[guard] != BISHOP + own && b.squares[guard] != QUEEN + own &&
                   b.pawnsOnFile[side][pawnFile] > 0;
        };
        if (white ? pattern(11, 12, 22, 33, 1) || pattern(18, 17, 27, 36, 8)
                  : pattern(81, 82, 72, 63, 1) || pattern(88, 87, 77, 66, 8))
            return 1;
        return 0;
    }
    default: return 0;
    }
}

} // namespace

bool usableStoredMove(Board& b, const TTEntry& e) {
    if (e.moveFrom <= 0) return false;
    const int from = e.moveFrom;
    if (!onBoardSquare(from)) return false;
    const int dest = b.isPromotion(from) ? promotionDestination(b.side, from, e.moveTo) : e.moveTo;
    return onBoardSquare(dest) && b.isLegalMove(from, dest);
}

int pathClear(const Board& b, int from, int to) { return (betweenMask[from][to] & b.occupied) == 0 ? 1 : 0; }

void makeNullMove(Board& b) {
    b.side ^= 1;
    for (auto& k : b.hashKey) k ^= blackToMoveMask;
}

void updateKillers(SearchState& s, int ply, int from, int to) {
    const SquarePair m{from, to};
    SquarePair* k[4] = {&s.killer1[ply], &s.killer2[ply], &s.killer3[ply], &s.killer4[ply]};
    auto same = [&](const SquarePair* p) { return p->from == from && p->to == to; };
    if (same(k[0])) return;
    if (same(k[1])) {
        std::swap(*k[0], *k[1]);
        return;
    }
    int at = 3;
    if (same(k[2])) at = 2;
    else if (same(k[3])) at = 3;
    for (int i = at; i > 0; --i) *k[i] = *k[i - 1];
    *k[0] = m;
}

void buildMovePreference(SearchState& s) {
    auto edge = [](int sq) { return fileOf[sq] == 1 || fileOf[sq] == 8 || rankOf[sq] == 1 || rankOf[sq] == 8; };
    for (int c = 0; c < 2; ++c)
        for (int type = PAWN; type <= KING; ++type)
            for (int from = 11; from <= 88; ++from) {
                if (!onBoard[from]) continue;
                for (int to = 11; to <= 88; ++to) {
                    if (!onBoard[to]) continue;
                    const int rf = relativeRank[c][from], rt = relativeRank[c][to];
                    const bool knightToEdge = type == KNIGHT && edge(to);
                    int v = 0;
                    if (rf == 1 && rt != 1 && type != KING && !knightToEdge) v = 1500;
                    else if (type == ROOK && rf == 1 && fileOf[from] != 4 && fileOf[from] != 5 &&
                             (fileOf[to] == 4 || fileOf[to] == 5))
                        v = 1500;
                    else if (type == KING && std::abs(to - from) == 2) v = 1500;
                    else if (type == PAWN && relativeRank[c][from] == 2 && (fileOf[from] == 4 || fileOf[from] == 5))
                        v = 1500;
                    else if (rf <= rt && type != KING) v = type == QUEEN && rt == 1 ? 0 : knightToEdge ? 0 : 1000;
                    else if (rt != 1 && rt + 3 >= rf &&
                             ((((rt < rf) || type == KING) && !knightToEdge) || rf <= rt))
                        v = 500;
                    s.preference[c][type][from][to] = static_cast<std::int16_t>(v);
                }
            }
}

int quiesce(SearchState& s, int material, int ply, int depth, int alpha, int beta, int ext) {
    Board& b = s.board;
    const int side = b.side, opp = side ^ 1;
    if (material >= beta + 1000) return material - 1000;

    int stand;
    if (s.nullMoveAt[ply] && ply > 0 && s.staticEval[ply - 1] != noEval) {
        stand = -s.staticEval[ply - 1];
    } else {
        selectEvalSlots(s, b);
        const int s1 = material - evaluateSide(s, b, opp);
        if (s1 >= beta) return s1;
        stand = s1 + evaluateSide(s, b, side);
    }
    if (stand >= beta) return stand;
    s.staticEval[ply] = stand;
    if (ply >= depth + 8 || ply >= 59) return stand;
    const int n = generateCaptures(s, b, side, ply);
    if (n == 0) return stand;

    Probe probe = probeTable(s, b, ply, 1, alpha, beta);
    if (probe.cut) return probe.score;

    int* from = s.captureFrom[ply];
    int* to = s.captureTo[ply];
    int* doubled = s.doubleTarget[ply];
    int* guard = s.guardValue[ply];
    int* defender = s.captureDefender[ply];
    CaptureInfo info[captureListSize];
    for (int i = 0; i < n; ++i) {
        info[i] = describeCapture(b, from[i], to[i]);
        doubled[i] = 0;
        guard[i] = 0;
        defender[i] = -1;
    }
    // Pairs of captures whose targets guard one another.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const int ti = info[i].dest, tj = info[j].dest;
            if (!lineOrKnight[ti][tj] || from[i] == from[j]) continue;
            if (ti == tj) {
                doubled[i] = doubled[j] = 1;
                continue;
            }
            const int d = lineStep[ti][tj];
            if (!(d != 0 ? pathClear(b, ti, tj) : knightJump[ti][tj])) continue;
            auto guards = [&](int x, int y) {  // the piece on target x guards target y
                const int code = b.squares[info[x].dest];
                const bool moves = d != 0 ? code != 0 && slides(code, lineStep[info[x].dest][info[y].dest])
                                          : (code & 7) == KNIGHT;
                if (!moves || b.pawnAttacks[opp][info[y].dest] > 0) return;
                guard[x] = std::max(guard[x], value(b.squares[info[y].dest]));
                const int mover = info[x].attacker;
                if (mover == BISHOP || mover == ROOK || mover == QUEEN)
                    guard[y] = std::max(guard[y], value(info[y].attacker));
            };
            guards(i, j);
            guards(j, i);
        }

    int best = std::max(alpha, stand);
    int result = stand;
    bool deferred[captureListSize] = {};
    auto defenderOf = [&](int i) {
        if (defender[i] < 0) defender[i] = b.attackedBy(info[i].dest, opp);
        return defender[i];
    };
    auto loss = [&](int i) {
        const bool many = doubled[i] || secondAttackerBehind(b, info[i].dest, from[i], side);
        return many ? std::max(guard[i], value(defenderOf(i))) : guard[i];
    };
    // Searches capture i; true on a cut-off (its score in `cutScore`).
    int cutScore = 0;
    auto search = [&](int i) {
        if (!b.isLegal(from[i], to[i])) return false;
        b.makeMove(from[i], to[i]);
        const int score = -searchNode(s, ply + 1, depth, best, beta, ext);
        b.unmakeMove(to[i], from[i]);
        result = std::max(result, score);
        if (score > best) {
            if (score >= beta) {
                store(s, probe, b, 1, ply, score, BOUND_LOWER, from[i], to[i]);
                cutScore = score;
                return true;
            }
            best = score;
        }
        return false;
    };
    auto checks = [&](int i) {
        const int type = info[i].promotion ? promotionType(to[i]) : info[i].attacker;
        return b.givesCheck(from[i], info[i].dest, type, b.kingSquare[opp]) != 0;
    };

    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < n; ++i) {
            if (valueClass[info[i].victim] != pass) continue;
            const int attacker = info[i].attacker, victim = info[i].victim;
            if (valueClass[attacker] < valueClass[victim] && defenderOf(i)) {
                deferred[i] = true;
                continue;
            }
            if (stand + 200 <= best) {
                int gain = info[i].enPassant ? 220 : value(victim);
                if (info[i].promotion) gain = value(promotionType(to[i])) + value(b.squares[info[i].dest]);
                if (!(valueClass[attacker] < valueClass[victim]) && defenderOf(i)) {
                    const int l = loss(i);
                    if (l < value(attacker)) gain += l - value(attacker);
                }
                if (stand + 200 + gain <= best && !checks(i)) {
                    result = std::max(result, best);
                    continue;
                }
            }
            if (search(i)) return cutScore;
        }

    for (int i = 0; i < n; ++i) {
        if (!deferred[i]) continue;
        const int dest = info[i].dest;
        if (b.pawnAttacks[opp][dest] > 0) continue;
        if (!doubled[i] && !guard[i] && !secondAttackerBehind(b, dest, from[i], side)) continue;
        if (!checks(i)) {
            const int l = loss(i), a = value(info[i].attacker), v = value(info[i].victim);
            const bool worth = l >= a ? v + stand + 200 > best : v + l - a + stand + 200 > best;
            if (!worth) {
                result = std::max(result, best);
                continue;
            }
        }
        if (search(i)) return cutScore;
    }
    return result;
}

int searchNode(SearchState& s, int ply, int depth, int a, int bWindow, int ext) {
    if (s.abortSearch) return 0;
    Board& b = s.board;
    int alpha = -bWindow, beta = -a;
    s.staticEval[ply] = noEval;
    ++s.nodes;
    if (s.nodeLimit && s.nodes > s.nodeLimit && s.depth >= 2) {
        s.abortSearch = 1;
        return 0;
    }
    if (s.nodes > s.nextPoll && s.depth >= 2) {
        // Input is read about every 10 ms, in a thinking search as in an
        // analysis: a board the interface has left is not shown for long,
        // and "stop" or "?" is answered at once.
        s.nextPoll = s.nodes + s.pollInterval / SearchState::pollDivisor;
        if (pollInput(s)) {
            s.abortSearch = 1;
            return 0;
        }
    }
    const int side = b.side, opp = side ^ 1;
    const bool afterNull = s.nullMoveAt[ply] != 0;

    // 2. Key history and the move that led here.
    s.keyHistory1[s.rootPly + ply] = b.hashKey[1];
    s.keyHistory2[s.rootPly + ply] = b.hashKey[2];
    SquarePair* lastMove = s.lastMove + 2;
    int* lastCaptured = s.lastCapturedAt + 2;
    if (afterNull) {
        lastMove[ply] = SquarePair{-ply, -ply};
        lastCaptured[ply] = 0;
    } else {
        lastMove[ply] = SquarePair{b.lastFrom, b.lastTo};
        lastCaptured[ply] = b.lastCaptured;
    }

    // 3. One repetition is a draw.
    const int clock = b.halfmoveClock;
    if (clock >= 4) {
        const int here = s.rootPly + ply;
        for (int i = here - 4; i >= here - clock && i >= 1; i -= 2)
            if (s.keyHistory1[i] == b.hashKey[1] && s.keyHistory2[i] == b.hashKey[2]) return 0;
    }
    // 4. The last move takes back the same side's previous move.
    if (clock >= 3 && lastMove[ply].from == lastMove[ply - 2].to && lastMove[ply].to == lastMove[ply - 2].from) {
        if (beta <= 0) return 0;
        if (alpha < 0) alpha = 0;
    }
    // 5. In check.
    if (!afterNull && b.checkedByLastMove(b.kingSquare[side]) && ply < 59) {
        s.inCheckAt[ply] = 1;
        return searchInCheck(s, ply, depth, alpha, beta, ext);
    }
    s.inCheckAt[ply] = 0;
    b.inCheck = 0;
    // 6.
    if (clock >= 100) return 0;

    // 7. Endings.
    if (b.pawns[WHITE][0] <= 3 && b.pawns[BLACK][0] <= 3 && b.piecePoints[side] <= 10 && b.piecePoints[opp] <= 5) {
        const int pts = b.piecePoints[side];
        if ((pts == 5 || pts >= 8) && b.material[opp] == 0 && beta <= 808) return beta;
        switch (classifyEnding(s, b, side, opp)) {
        case 0:
        case 1: return 0;
        case 2:
            if (beta <= 0) return beta;
            alpha = std::max(alpha, 0);
            break;
        case 3:
            if (alpha >= 0) return alpha;
            beta = std::min(beta, 0);
            break;
        default: break;
        }
    }

    // 8. Extensions.
    bool horizon = false;
    if (ext == 0 && !afterNull) {
        const int lastTo = b.lastTo;
        if (b.lastMovedType == PAWN && relativeRank[opp][lastTo] == 7 && !b.squares[lastTo + pawnStep[opp]] &&
            depth - ply <= 5) {
            ++depth;
            ++ext;
            horizon = ply >= depth;
        } else if (ply <= depth) {
            const int later = lastCaptured[ply], earlier = lastCaptured[ply - 1];
            if (ply >= 2 && !s.inCheckAt[ply - 1] && later && earlier && later != PAWN &&
                valueClass[later] == valueClass[earlier] &&
                (b.lastMovedType == PAWN || b.pawnAttacks[side][lastTo] == 0) &&
                lastMove[ply].to == lastMove[ply - 1].to) {
                ++depth;
                ++ext;
            }
        }
        if (ply >= depth) {
            const int threats = threatExtensions(s, b);
            if (threats) {
                horizon = true;
                ext += threats;
            }
        }
    }

    // 9. Material.
    const int m = materialScore(b);
    // 10.
    if (horizon) {
        bool keep = false;
        if (m + 1000 > alpha) {
            selectEvalSlots(s, b);
            const int own = m + evaluateSide(s, b, side);
            if (own > alpha) {
                const int v = own - evaluateSide(s, b, opp);
                s.staticEval[ply] = v;
                keep = v > alpha;
            }
        }
        horizon = keep;
    }
    // 11.
    if ((ply >= depth && !horizon) || ply >= 59) return quiesce(s, m, ply, depth, alpha, beta, ext);

    // 12. Transposition table.
    const int r = std::max(depth - ply, 1);
    Probe probe = probeTable(s, b, ply, r, alpha, beta);
    if (probe.cut) {
        if ((probe.score >= beta || probe.entry->bound == BOUND_EXACT) && probe.hasMove &&
            isQuiet(b, probe.hashFrom, probe.hashTo))
            updateKillers(s, ply, probe.hashFrom, probe.hashTo);
        return probe.score;
    }

    // 13. Static evaluation.
    selectEvalSlots(s, b);
    const int e = m - evaluateSide(s, b, opp) + evaluateSide(s, b, side);
    s.staticEval[ply] = e;

    // 14. Threats and the null move.
    const int P = b.piecePoints[side];
    if (!afterNull && !horizon && s.mateDistance == 0 && ply < depth && ply >= 2 &&
        b.pawns[side][0] / 2 + P >= 4 * b.queens[side][0] + 9) {
        bool gainFound = false;
        if (r <= 4 && e >= beta + threatMargin[r]) {
            const int n = generateCaptures(s, b, opp, ply);
            const int* cf = s.captureFrom[ply];
            const int* ct = s.captureTo[ply];
            bool allHarmless = true;
            int largest = lowest;
            for (int i = 0; i < n; ++i) {
                const CaptureInfo c = describeCapture(b, cf[i], ct[i]);
                int g = c.promotion ? value(promotionType(ct[i])) : value(c.victim);
                const int d = b.attackedBy(c.dest, side);
                bool twice = secondAttackerBehind(b, c.dest, cf[i], opp);
                for (int j = 0; j < n && !twice; ++j)
                    if (j != i && describeCapture(b, cf[j], ct[j]).dest == c.dest) twice = true;
                const int attackerValue = value(c.attacker);
                if (d) {
                    if (twice) {
                        if (value(d) < attackerValue) g += value(d) - attackerValue;
                    } else {
                        g -= attackerValue;
                    }
                }
                const bool harmless = d && valueClass[c.attacker] < valueClass[c.victim] &&
                                      (!twice || value(d) + value(c.victim) < attackerValue);
                if (!harmless) allHarmless = false;
                largest = std::max(largest, g);
            }
            if (n == 0 || allHarmless) return beta;
            if (e >= beta + threatMargin2[r] + largest) return beta;
            gainFound = largest > 0;
        }
        if (r >= 2 && !probe.nullForbidden &&
            ((r == 2 && !gainFound && e >= beta + 25) || (r >= 3 && e >= beta))) {
            if (s.trace) ++s.trace->nullMoves;
            makeNullMove(b);
            s.nullMoveAt[ply + 1] = 1;
            const int ep = b.epSquare;
            if (ep) {
                b.hashKey[0] ^= zobrist1[0][0][ep];
                b.hashKey[1] ^= zobrist2[0][0][ep];
                b.hashKey[2] ^= zobrist3[0][0][ep];
                b.epSquare = 0;
            }
            const int score = -searchNode(s, ply + 1, depth - 2, beta - 1, beta, ext);
            if (ep) {
                b.epSquare = ep;
                b.hashKey[0] ^= zobrist1[0][0][ep];
                b.hashKey[1] ^= zobrist2[0][0][ep];
                b.hashKey[2] ^= zobrist3[0][0][ep];
            }
            s.nullMoveAt[ply + 1] = 0;
            makeNullMove(b);
            if (score >= beta) return score;
        }
    }

    // 15. The hash move.
    s.bestMoveAt[ply] = SquarePair{};
    const int nodeAlpha = alpha;
    int best = alpha;
    int highest = lowest;
    bool anyLegal = false;
    int cutScore = 0;
    // Searches one move with the window (lo, hi); returns its score.
    auto visit = [&](int from, int to, int lo, int hi, int childDepth) {
        if (s.trace && s.trace->ply == ply) s.trace->moves.push_back(SquarePair{from, to});
        b.makeMove(from, to);
        const int score = -searchNode(s, ply + 1, childDepth, lo, hi, ext);
        b.unmakeMove(to, from);
        return score;
    };
    // Takes a final score of a move; true on a cut-off.
    auto take = [&](int from, int to, int score, bool quiet) {
        highest = std::max(highest, score);
        if (score > best) {
            best = score;
            s.bestMoveAt[ply] = SquarePair{from, to};
        }
        if (score >= beta) {
            store(s, probe, b, r, ply, score, BOUND_LOWER, from, to);
            if (quiet) updateKillers(s, ply, from, to);
            cutScore = score;
            return true;
        }
        return false;
    };
    if (probe.hasMove) {
        anyLegal = true;
        const int score = visit(probe.hashFrom, probe.hashTo, best, beta, depth);
        if (take(probe.hashFrom, probe.hashTo, score, isQuiet(b, probe.hashFrom, probe.hashTo))) return cutScore;
    }
    auto pruned = [&]() { highest = std::max(highest, best); };

    // 16. Captures by the class of the piece taken.
    const int nc = generateCaptures(s, b, side, ply);
    int* cf = s.captureFrom[ply];
    int* ct = s.captureTo[ply];
    int* defender = s.captureDefender[ply];
    CaptureInfo info[captureListSize];
    bool deferred[captureListSize] = {};
    bool skip[captureListSize] = {};
    for (int i = 0; i < nc; ++i) {
        info[i] = describeCapture(b, cf[i], ct[i]);
        defender[i] = 0;
        if (probe.hasMove && cf[i] == probe.hashFrom && ct[i] == probe.hashTo) skip[i] = true;
    }
    auto countTo = [&](int dest) {
        int k = 0;
        for (int j = 0; j < nc; ++j) k += info[j].dest == dest;
        return k;
    };
    auto checksAfter = [&](int from, int dest, int type) {
        return b.givesCheck(from, dest, type, b.kingSquare[opp]) != 0;
    };
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < nc; ++i) {
            if (skip[i] || valueClass[info[i].victim] != pass) continue;
            const int attacker = info[i].attacker, victim = info[i].victim, dest = info[i].dest;
            if (valueClass[attacker] < valueClass[victim]) {
                const int d = b.attackedBy(dest, opp);
                defender[i] = d;
                if (d && (d == PAWN || (countTo(dest) == 1 && !secondAttackerBehind(b, dest, cf[i], side)) ||
                          value(victim) + value(d) < value(attacker))) {
                    deferred[i] = true;
                    continue;
                }
            }
            if (!b.isLegal(cf[i], ct[i])) continue;
            anyLegal = true;
            if (r < 5 && r * 1000 + e - 560 <= best) {
                int v = value(victim);
                if (info[i].promotion) v = value(promotionType(ct[i]));
                const int type = info[i].promotion ? promotionType(ct[i]) : attacker;
                if (v + r * 1000 + e - 780 <= best && !checksAfter(cf[i], dest, type)) {
                    pruned();
                    continue;
                }
            }
            const int score = visit(cf[i], ct[i], best, beta, depth);
            if (take(cf[i], ct[i], score, false)) return cutScore;
        }

    // 17.
    if (horizon && ply >= depth) {
        if (e <= best) return best;
        if (e < beta) beta = e;
    }

    // 18. Quiet moves.
    bool checksOnly = r <= 5 && futilityMargin[r] + e <= best;
    if (s.limitStrength) {
        if (!checksOnly && r <= 5 && e - (50 - 6 * (s.elo / 100)) * futilityMargin[r] / 100 <= best)
            checksOnly = true;
        strengthPause(s);
    }
    if (checksOnly) pruned();
    const int nq = checksOnly ? generateQuietChecks(s, b, side, ply) : generateQuiets(s, b, side, ply);
    int* mf = s.moveFrom[ply];
    int* mt = s.moveTo[ply];
    int* mp = s.movePiece[ply];
    auto attacked = [&](int sq) { return b.pawnAttacks[opp][sq] > 0; };
    auto remove = [&](int i) { mf[i] = 0; };
    auto find = [&](const SquarePair& k) {
        if (k.from == 0) return -1;
        for (int i = 0; i < nq; ++i)
            if (mf[i] == k.from && mt[i] == k.to) return i;
        return -1;
    };
    // PVS: a null window first when the window is wide enough.
    auto searchPvs = [&](int from, int to) {
        if (beta - best >= 10) {
            const int score = visit(from, to, best, best + 1, depth);
            if (score > best && score < beta) return visit(from, to, score - 1, beta, depth);
            return score;
        }
        return visit(from, to, best, beta, depth);
    };
    // Tries list entry i with `how`; true on a cut-off.
    auto tryQuiet = [&](int i, auto how) {
        const int from = mf[i], to = mt[i];
        remove(i);
        if (!b.isLegal(from, to)) return false;
        anyLegal = true;
        return take(from, to, how(from, to), true);
    };
    auto full = [&](int from, int to) { return visit(from, to, best, beta, depth); };

    // 1. The hash move.
    if (probe.hasMove)
        for (int i = 0; i < nq; ++i)
            if (mf[i] == probe.hashFrom && mt[i] == probe.hashTo) remove(i);
    // 2. Escapes of attacked pieces.
    for (int i = 0; i < nq; ++i)
        if (mf[i] && mp[i] != PAWN && attacked(mf[i]) && !attacked(mt[i]))
            if (tryQuiet(i, full)) return cutScore;
    // 3. Killers.
    {
        const SquarePair k1 = s.killer1[ply], k2 = s.killer2[ply], k3 = s.killer3[ply], k4 = s.killer4[ply];
        const SquarePair k1b = s.killer1[ply + 2], k2b = s.killer2[ply + 2];
        enum Kind { FULL, THIRD, NARROW, NARROW_EXACT };
        struct Killer {
            SquarePair move;
            Kind kind;
            bool needsDepth;
        };
        const Killer killers[6] = {{k1, FULL, false},   {k2, FULL, false},          {k1b, FULL, true},
                                   {k3, THIRD, false},  {k2b, NARROW, true},        {k4, NARROW_EXACT, false}};
        for (const Killer& k : killers) {
            if (k.needsDepth && r < 2) continue;
            const int i = find(k.move);
            if (i < 0) continue;
            if (attacked(mt[i]) && mp[i] != PAWN) continue;
            auto how = [&](int from, int to) {
                if (k.kind == THIRD && beta - best >= 40 && probe.hasMove && probe.exactUsable) {
                    const int score = visit(from, to, best, best + 20, depth);
                    if (score >= best + 20 && score < beta) return visit(from, to, score - 1, beta, depth);
                    return score;
                }
                if ((k.kind == NARROW || k.kind == NARROW_EXACT) && beta - best >= 50 && probe.hasMove &&
                    (k.kind == NARROW || probe.exactUsable)) {
                    const int score = visit(from, to, best, best + 1, depth);
                    if (score > best && score < beta) return visit(from, to, score - 1, beta, depth);
                    return score;
                }
                return visit(from, to, best, beta, depth);
            };
            if (tryQuiet(i, how)) return cutScore;
        }
    }
    // 4. By the preference table.
    for (int threshold : {1500, 1000, 500})
        for (int i = 0; i < nq; ++i)
            if (mf[i] && !attacked(mt[i]) && s.preference[side][mp[i]][mf[i]][mt[i]] >= threshold)
                if (tryQuiet(i, searchPvs)) return cutScore;
    // 5. Deferred captures.
    for (int i = 0; i < nc; ++i) {
        if (!deferred[i]) continue;
        const int attacker = info[i].attacker, victim = info[i].victim, dest = info[i].dest;
        if (r <= 4 && e <= best + 100) {
            if (attacker == QUEEN && victim != QUEEN && attacked(dest) && r <= 1) {
                if (b.isLegal(cf[i], ct[i])) anyLegal = true;
                pruned();
                continue;
            }
            int v = value(victim);
            const int d = defender[i];
            if (countTo(dest) == 1 && !secondAttackerBehind(b, dest, cf[i], side)) v -= value(attacker);
            else if (value(d) < value(attacker)) v += value(d) - value(attacker);
            const int type = info[i].promotion ? promotionType(ct[i]) : attacker;
            if (r * 1000 + v + e - 780 <= best && !checksAfter(cf[i], dest, type)) {
                if (b.isLegal(cf[i], ct[i])) anyLegal = true;
                pruned();
                continue;
            }
        }
        if (!b.isLegal(cf[i], ct[i])) continue;
        anyLegal = true;
        if (take(cf[i], ct[i], full(cf[i], ct[i]), false)) return cutScore;
    }
    // 6. Safe quiet moves and pawn moves.
    for (int i = 0; i < nq; ++i)
        if (mf[i] && (!attacked(mt[i]) || mp[i] == PAWN))
            if (tryQuiet(i, searchPvs)) return cutScore;
    // 7. The rest: pieces moving to squares enemy pawns attack.
    for (int i = 0; i < nq; ++i) {
        if (!mf[i]) continue;
        const int from = mf[i], to = mt[i];
        if (!checksOnly && r <= 4 && e <= best + 500 &&
            !checksAfter(from, to, mp[i])) {
            if (b.isLegal(from, to)) anyLegal = true;
            remove(i);
            pruned();
            continue;
        }
        auto reduced = [&](int f, int t) {
            const int childDepth = side == s.rootSide ? depth - 1 : depth;
            const int score = visit(f, t, best, best + 1, childDepth);
            if (score > best && score < beta) return visit(f, t, best, beta, depth);
            return score;
        };
        if (tryQuiet(i, reduced)) return cutScore;
    }

    // 20. End.
    if (!anyLegal && !checksOnly) return 0;
    if (highest == lowest) highest = best;
    if (best <= nodeAlpha) {
        store(s, probe, b, r, ply, highest, BOUND_UPPER, probe.hashFrom, probe.hashTo);
        return highest;
    }
    const SquarePair bm = s.bestMoveAt[ply];
    store(s, probe, b, r, ply, best, BOUND_EXACT, bm.from, bm.to);
    if (bm.from && isQuiet(b, bm.from, bm.to)) updateKillers(s, ply, bm.from, bm.to);
    return best;
}

} // namespace keltu
