// The static evaluation: ending recogniser, lazy exit, mobility, king safety,
// passed pawns and fixed patterns.
#include "eval.h"

#include <algorithm>
#include <cstdlib>

#include "kpk.h"
#include "tables.h"
#include "Tree.h"

namespace cavore {

static int mobilityValue[2][256];

void initEvaluation(Board& b)
{
    b.mobilityWeight = b.kingSafetyWeight = b.passedPawnWeight = 256;
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 256; ++c) mobilityValue[s][c] = c == 0 ? 1 : (c != Edge && sideOf(c) == (s ^ 1)) ? 1 : 0;
}

namespace {

inline int colour(int sq) { return (rowOf(sq) + colOf(sq)) & 1; }
inline int relRow(int sq, int side) { return rowOf(sq) ^ rankFlip[side]; }
constexpr int sqA8 = 180, sqB8 = 181, sqC8 = 182, sqB6 = 149, sqA7 = 164, sqC7 = 166;
inline int at(const char* name) { return (name[1] - 45) * 16 | (name[0] - 93); }

// The position seen from the strong side: mirrored left-right when its first
// pawn stands on files e-h, top-bottom when it is Black.
struct View {
    int flip = 0;
    int strong = 0;
    int sKing = 0, wKing = 0;
    int sPieces[16], wPieces[16], sPawns[9], wPawns[9];
    int nsp = 0, nwp = 0, nsP = 0, nwP = 0;
    bool strongToMove = false;
    const Board* b = nullptr;
    int real(int sq) const { return sq ^ flip; }
    int code(int viewSq) const { return b->square[real(viewSq)]; }
};

View endingView(const Board& b, int strong)
{
    View v;
    v.b = &b;
    v.strong = strong;
    const int weak = strong ^ 1;
    if (strong == Black) v.flip ^= 0xF0;
    if (b.pawnList[strong][0] && colOf(b.pawnList[strong][0]) >= 8) v.flip ^= 0x0F;
    v.sKing = b.pieceList[strong][0] ^ v.flip;
    v.wKing = b.pieceList[weak][0] ^ v.flip;
    for (const int* p = b.pieceList[strong] + 1; *p; ++p) v.sPieces[v.nsp++] = *p ^ v.flip;
    for (const int* p = b.pieceList[weak] + 1; *p; ++p) v.wPieces[v.nwp++] = *p ^ v.flip;
    for (const int* p = b.pawnList[strong]; *p; ++p) v.sPawns[v.nsP++] = *p ^ v.flip;
    for (const int* p = b.pawnList[weak]; *p; ++p) v.wPawns[v.nwP++] = *p ^ v.flip;
    v.strongToMove = b.side == strong;
    return v;
}

// A bishop on `from` (view squares) reaches `target` before the square of
// its own side's king `ownKing`; no other man is considered.
bool bishopCovers(int from, int target, int ownKing)
{
    if (from == target) return true;
    if (!(attackBits(target - from) & BishopBit)) return false;
    const int step = stepOf(target - from);
    for (int s = from + step; onBoard(s); s += step) {
        if (s == ownKing) return false;
        if (s == target) return true;
    }
    return false;
}

// Path squares of a view pawn moving up (rows above it up to row 11).
template <typename Test>
bool pathHas(int pawn, bool withPromotion, Test test)
{
    for (int s = pawn + 16; rowOf(s) <= 11; s += 16) {
        if (!withPromotion && rowOf(s) == 11) break;
        if (test(s)) return true;
    }
    return false;
}

int blend(int mid, int end, int phase) { return ((256 - phase) * mid + phase * end) / 256; }

} // namespace

bool hasBishopOnColour(const Board& b, int side, int square)
{
    for (const int* p = b.pieceList[side] + 1; *p; ++p) {
        const int c = b.square[*p];
        if ((c & BishopBit) && !(c & RookBit) && colour(*p) == colour(square)) return true;
    }
    return false;
}

// View coordinates: pawn on files a-d moving up; `bishop` a view square.
static bool wrongRookPawnView(const View& v, int D, int pawn, int bishop, int K)
{
    if (colOf(pawn) != 4 || colour(bishop) == colour(sqA8)) return false;
    if (dist(sqA8, D) > 1 && !(dist(sqA8, D) < dist(sqA8, pawn) && dist(sqA8, D) < dist(sqA8, K))) return false;
    if (colOf(D) <= 5 || rowOf(D) < 11) return true;
    if (dist(sqB6, D) < dist(sqB6, K)) return true;
    if (attackBits(sqB8 - bishop) & BishopBit) {
        const int step = stepOf(sqB8 - bishop);
        for (int s = bishop + step; s != sqB8; s += step)
            if (v.code(s) != 0) return true;
        return false;
    }
    return true;
}

bool wrongRookPawn(int defendingKing, int pawn, int bishop, int strongKing, const Board& viewBoard)
{
    View v;
    v.b = &viewBoard;
    return wrongRookPawnView(v, defendingKing, pawn, bishop, strongKing);
}

bool unstoppable(const Board& b, int s, int pawn)
{
    const int o = s ^ 1;
    for (const int* p = b.pieceList[s]; *p; ++p)
        if (colOf(*p) == colOf(pawn) && relRow(*p, s) > relRow(pawn, s)) return false;
    int from = pawn;
    if (relRow(pawn, s) == 5) from += pawnPush[s];
    const int promo = (s == White ? 11 : 4) * 16 + colOf(pawn);
    const int n = dist(promo, from) + (b.side == o ? 1 : 0);
    const int dOpp = dist(promo, b.pieceList[o][0]);
    if (dOpp > n) return true;
    if (dOpp == n) return dist(promo, b.pieceList[s][0]) < dOpp;
    return false;
}

static int kpkResult(const Board& b, int pawnSide)
{
    int sk = b.pieceList[pawnSide][0], pawn = b.pawnList[pawnSide][0], wk = b.pieceList[pawnSide ^ 1][0], t;
    kpkNormalise(pawnSide, b.side, sk, pawn, wk, t);
    const int squares[3] = {sk, pawn, wk};
    int result;
    kpkProbe(squares, t, result);
    return result;
}

static bool queenAgainstPawnDraw(const View& v)
{
    // View from the pawn side: the "strong" side of the view owns the pawn.
    const int pawn = v.sPawns[0], Kp = v.sKing, Kq = v.wKing, q = v.wPieces[0];
    const bool kpToMove = v.strongToMove;
    auto on = [](int sq, const char* name) { return sq == at(name); };
    if (pawn == sqA7) {
        if (on(Kp, "b7") || on(Kp, "b8")) return dist(sqA8, Kq) > (kpToMove ? 3 : 4);
        if ((on(Kp, "a8") || ((on(Kp, "c7") || on(Kp, "c8")) && q != sqA8)))
            return (kpToMove || colOf(q) == 5) && dist(sqA8, Kq) > 4;
        return false;
    }
    if (pawn == sqC7 && q != sqC8) {
        if (on(Kp, "c8")) return dist(sqC8, Kq) > (kpToMove ? 4 : 5);
        if (on(Kp, "a7") || on(Kp, "a8") || on(Kp, "b7") || on(Kp, "b8")) {
            int d = dist(sqC7, Kq) > 1 ? 2 : 4;
            if (kpToMove) d -= 1;
            return dist(sqC8, Kq) > d;
        }
        if (on(Kp, "d7") || on(Kp, "d8")) {
            int d = sliderStep(sqC7 - q) == Kp - sqC7 ? 5 : 4;
            if (kpToMove) d -= 1;
            return dist(sqC8, Kq) > d;
        }
        if (on(Kp, "e7") || on(Kp, "e8")) return (kpToMove || colOf(q) == 7) && dist(sqC8, Kq) > 4;
    }
    return false;
}

static bool rookAgainstPawnDraw(const View& v)
{
    const int pawn = v.sPawns[0], Kp = v.sKing, Kr = v.wKing, rook = v.wPieces[0];
    const int promo = 11 * 16 + colOf(pawn);
    const int d = dist(Kp, pawn);
    const bool rookToMove = !v.strongToMove;
    if (!(d == 1 || (d == 2 && std::abs(rowOf(Kp) - rowOf(pawn)) <= 1 &&
                     (!rookToMove || colOf(rook) == (colOf(Kp) + colOf(pawn)) / 2))))
        return false;
    int t = dist(promo, pawn) + dist(promo, Kp);
    if (Kp == promo) t += 1;
    if (Kp == pawn + 16) {
        if (colOf(pawn) == 4) return false;
        t += 1;
    }
    if (colOf(rook) != colOf(pawn) && rowOf(rook) != 11) t -= 1;
    if (v.strongToMove) t -= 1;
    return dist(promo, Kr) > t;
}

static bool rookEnding(const View& v, int& result)
{
    const int K = v.sKing, pawn = v.sPawns[0], D = v.wKing;
    int R = v.sPieces[0], r = v.wPieces[0];
    const int promo = 11 * 16 + colOf(pawn);
    const int s = v.strongToMove ? 1 : 0;
    const int pf = colOf(pawn), prow = rowOf(pawn);
    auto border = [](int sq) { return colOf(sq) == 4 || colOf(sq) == 11 || rowOf(sq) == 4 || rowOf(sq) == 11; };
    if (prow == 10 && pf >= 5 && pf <= 10) {
        if (std::abs(colOf(D) - pf) >= 3 && colOf(K) <= pf + 1 && rowOf(R) == 7) {
            if (s && rowOf(K) > 7) {
                result = 408 - rowOf(K);
                return true;
            }
            if (!s) {
                const int lo = std::min(colOf(D), colOf(K)), hi = std::max(colOf(D), colOf(K));
                if (colOf(R) > lo && colOf(R) < hi && std::abs(colOf(R) - colOf(D)) == 1 && dist(R, D) > 1 && !border(R) &&
                    rowOf(K) > 7) {
                    result = 405 - rowOf(K);
                    return true;
                }
            }
        } else if (std::abs(colOf(D) - pf) >= 2 && dist(promo, K) < 2) {
            if (s) {
                result = 390;
                return true;
            }
            if (dist(R, r) > 1 && !border(R)) {
                result = 392;
                return true;
            }
        }
    }
    if (dist(promo, D) <= 1) {
        bool draw = dist(pawn, K) > 1 || (prow == 8 && rowOf(K) == 8 && rowOf(r) == 9) ||
                    (prow <= 9 && rowOf(K) <= 8 && !s && !(colOf(r) == pf && rowOf(r) >= 10)) ||
                    (prow >= rowOf(K) + s && rowOf(r) == 4);
        if (draw) {
            result = 0;
            return true;
        }
    }
    int bonus = 0;
    if (pf != 4) bonus += colOf(D) >= pf ? 15 : -15;
    const int e = dist(promo, D) + s;
    if (dist(promo, pawn) < e) bonus += 35;
    else if (dist(promo, pawn) > e) bonus -= 35;
    if (pf == 4) bonus -= 50;
    bonus += 2 * (prow - 4);
    const int front = v.code(pawn + 16);
    if (front != 0 && front != Edge) bonus += sideOf(front) == v.strong ? -2 : -8;
    const int f = dist(pawn, D) + s;
    if (dist(pawn, K) < f) bonus += 14;
    else if (dist(pawn, K) > f) bonus -= 14;
    if (dist(promo, K) < e) bonus += 7;
    else if (dist(promo, K) > e) bonus -= 14;
    if (colOf(R) == pf && rowOf(R) < prow) bonus += 14;
    else if (colOf(r) == pf && rowOf(r) < prow) bonus -= 14;
    if (rowOf(R) == prow) bonus += 7;
    result = 100 + bonus;
    if (result < tree.drawScoreEnd[White]) result = 0;
    return true;
}

bool recogniseEnding(const Board& b, const MaterialEntry& m, const PawnEntry& p, int& result, bool cannotWin[2])
{
    cannotWin[White] = m.whiteFlags & 1;
    cannotWin[Black] = m.blackFlags & 1;
    for (int s = 0; s < 2; ++s) {
        const int o = s ^ 1;
        const int flags = s == White ? m.whiteFlags : m.blackFlags;
        const int oKing = b.pieceList[o][0];
        const int lone = p.loneFileSquare[s];
        if ((flags & 2) && lone && (colOf(lone) == 4 || colOf(lone) == 11)) {
            const int corner = (s == White ? 11 : 4) * 16 + colOf(lone);
            if (dist(corner, oKing) <= 1 && !hasBishopOnColour(b, s, corner)) cannotWin[s] = true;
        }
        if ((flags & 4) && lone) {
            if (colOf(oKing) == colOf(lone) && relRow(oKing, s) > rowOf(lone) && !hasBishopOnColour(b, s, oKing))
                cannotWin[s] = true;
        }
        if ((flags & 8) && b.pawnList[s][0]) {
            const int pawn = b.pawnList[s][0];
            if (colOf(oKing) == colOf(pawn) && relRow(oKing, s) > relRow(pawn, s) && relRow(pawn, s) <= 9)
                cannotWin[s] = true;
        }
    }
    const int cls = m.endingClass;
    bool answered = false;
    int r = 0;
    int strong = White;
    auto strongOf = [&](int first) { return (cls - first) % 2 == 0 ? White : Black; };
    switch (cls) {
    case 2:
    case 3:
        answered = true;
        break;
    case 6:
    case 7:
        strong = strongOf(6);
        r = kpkResult(b, strong);
        answered = true;
        break;
    case 8:
    case 9: {
        strong = strongOf(8);
        const int weak = strong ^ 1;
        const int wk = b.pieceList[weak][0], sk = b.pieceList[strong][0];
        int bishop = 0, knight = 0;
        for (const int* q = b.pieceList[strong] + 1; *q; ++q) (b.square[*q] & KnightBit ? knight : bishop) = *q;
        const bool dark = colour(bishop) == colour(68);
        const int c1 = dark ? 68 : 75, c2 = dark ? 187 : 180;
        const int corner = dist(c1, wk) < dist(c2, wk) ? c1 : c2;
        const int dc = dist(corner, wk), dn = dist(wk, knight) / 2, dk = dist(wk, sk);
        r = 10 * (50 - dc) - dn - dk + (dc <= 1 && dk == 2 ? 100 : 0);
        answered = true;
        break;
    }
    case 10:
    case 11: {
        strong = strongOf(10);
        int colours = 0;
        for (const int* q = b.pieceList[strong] + 1; *q; ++q) colours |= 1 << colour(*q);
        if (colours != 3) answered = true;
        break;
    }
    case 12:
    case 13: {
        strong = strongOf(12);
        View v = endingView(b, strong);
        if (colOf(v.sPawns[0]) != 4) break;
        int colours = 0;
        for (int i = 0; i < v.nsp; ++i) colours |= 1 << colour(v.sPieces[i]);
        if (colours != 3 && wrongRookPawnView(v, v.wKing, v.sPawns[0], v.sPieces[v.nsp - 1], v.sKing)) {
            answered = true;
        } else {
            r = 250 * (v.nsp + 1) + dist(sqA8, v.sPawns[0]);
            answered = true;
        }
        break;
    }
    case 15:
    case 16: {
        const int pawnSide = cls == 15 ? Black : White;
        if (queenAgainstPawnDraw(endingView(b, pawnSide))) answered = true;
        break;
    }
    case 17: case 18: case 19: case 20:
        strong = strongOf(17);
        r = 16;
        cannotWin[0] = cannotWin[1] = true;
        answered = true;
        break;
    case 21: case 22: case 23: case 24: {
        strong = strongOf(21);
        const int wk = b.pieceList[strong ^ 1][0];
        if (dist(68, wk) + dist(75, wk) + dist(180, wk) + dist(187, wk) < 19) {
            r = 32;
            cannotWin[0] = cannotWin[1] = true;
            answered = true;
        }
        break;
    }
    case 26:
    case 27: {
        const int pawnSide = cls == 26 ? Black : White;
        if (rookAgainstPawnDraw(endingView(b, pawnSide))) answered = true;
        break;
    }
    case 29:
    case 30: {
        const View v = endingView(b, cls == 29 ? Black : White);
        const int bishop = v.wPieces[0];
        if (pathHas(v.sPawns[0], true, [&](int sq) { return bishopCovers(bishop, sq, v.wKing); })) answered = true;
        break;
    }
    case 31:
    case 32: {
        strong = strongOf(31);
        const View v = endingView(b, strong);
        if (wrongRookPawnView(v, v.wKing, v.sPawns[0], v.sPieces[0], v.sKing)) {
            answered = true;
        } else {
            r = 400 + dist(sqA8, v.sPawns[0]);
            answered = true;
        }
        break;
    }
    case 34:
    case 35: {
        const View v = endingView(b, cls == 34 ? Black : White);
        const int knight = v.wPieces[0];
        const bool rookPawn = colOf(v.sPawns[0]) == 4;
        if (pathHas(v.sPawns[0], !rookPawn,
                    [&](int sq) { return sq == knight || (attackBits(sq - knight) & KnightBit); }))
            answered = true;
        break;
    }
    case 36:
    case 37: {
        strong = strongOf(36);
        const View v = endingView(b, strong);
        if (v.sPawns[0] == sqA7 && dist(sqA8, v.wKing) <= 1) answered = true;
        break;
    }
    case 38:
    case 39: {
        strong = strongOf(38);
        answered = rookEnding(endingView(b, strong), r);
        break;
    }
    case 40:
    case 41: {
        strong = strongOf(40);
        const View v = endingView(b, strong);
        const int sb = v.sPieces[0], wb = v.wPieces[0];
        if (colour(sb) != colour(wb) &&
            pathHas(v.sPawns[0], true, [&](int sq) { return bishopCovers(wb, sq, v.wKing); }))
            answered = true;
        break;
    }
    default: break;
    }
    if (answered) {
        result = strong == Black ? -r : r;
        return true;
    }
    if (cannotWin[0] && cannotWin[1]) {
        const int d = tree.drawScoreEnd[b.side];
        result = b.side == White ? d : -d;
        return true;
    }
    return false;
}

namespace {

void mobilityTerm(const Board& b, const PawnEntry& p, int mid[2], int end[2])
{
    for (int s = 0; s < 2; ++s) {
        const int o = s ^ 1;
        const int* mv = mobilityValue[s];
        const bool seventhTarget = p.onSecondRank[o] || relRow(b.pieceList[o][0], s) == 11;
        for (const int* q = b.pieceList[s] + 1; *q; ++q) {
            const int sq = *q;
            const int code = b.square[sq];
            auto ray = [&](int step) {
                int m = 0, t = sq + step;
                while (b.square[t] == 0) {
                    ++m;
                    t += step;
                }
                return m + mv[b.square[t]];
            };
            if ((code & BishopBit) && (code & RookBit)) {
                int m = -13;
                for (const int* d = kingSteps; *d; ++d) m += ray(*d);
                mid[s] += m;
                end[s] += 2 * m;
                if (relRow(sq, s) == 10 && seventhTarget) {
                    mid[s] += 12;
                    end[s] += 22;
                }
            } else if (code & RookBit) {
                int m = -7;
                int t = sq - 16;
                while (b.square[t] == 0) {
                    ++m;
                    t -= 16;
                }
                if (b.square[t] == code) {
                    mid[s] += 25;
                    end[s] += 25;
                } else {
                    m += mv[b.square[t]];
                }
                m += ray(-1) + ray(1) + ray(16);
                if (b.pawnFiles[0][colOf(sq)] == 0 && b.pawnFiles[1][colOf(sq)] == 0) {
                    mid[s] += 15;
                    end[s] += 7;
                }
                mid[s] += 2 * m;
                end[s] += 4 * m;
                if (relRow(sq, s) == 10 && seventhTarget) {
                    const int bb = m > 0 ? 7 : m + 7;
                    mid[s] += 3 * bb;
                    end[s] += 6 * bb;
                }
            } else if (code & BishopBit) {
                int m = -6;
                for (const int* d = bishopSteps; *d; ++d) m += ray(*d);
                mid[s] += 5 * m + 1;
                end[s] += 5 * m + 1;
            } else if (code & KnightBit) {
                int m = -4;
                for (const int* d = knightSteps; *d; ++d) m += mv[b.square[sq + *d]];
                mid[s] += 4 * m + 2;
                end[s] += 4 * m + 2;
            }
        }
    }
}

void kingSafetyTerm(const Board& b, const MaterialEntry& me, int mid[2], int end[2])
{
    const int wk = b.pieceList[White][0], bk = b.pieceList[Black][0];
    if ((colOf(wk) - colOf(bk)) % 2 == 0 && (rowOf(wk) - rowOf(bk)) % 2 == 0) end[b.side ^ 1] += 10;
    for (int s = 0; s < 2; ++s) {
        const int k = b.pieceList[s][0];
        const int rights = (b.castle >> (2 * s)) & 3;
        if (colOf(k) == 7 || colOf(k) == 8) {
            if (rights == 1) mid[s] -= 10;
            else if (rights == 2) mid[s] -= 15;
            else if (rights == 0) mid[s] -= 50;
        }
        const int flags = s == White ? me.whiteFlags : me.blackFlags;
        if (flags & 16) {
            const int a = shelter(b, k, s);
            int bb = a;
            const int g = s == White ? at("g1") : at("g8"), bsq = s == White ? at("b1") : at("b8");
            if (rights & 1) bb = std::min(bb, shelter(b, g, s));
            if (rights & 2) bb = std::min(bb, shelter(b, bsq, s));
            const int avg = (a + bb) / 2;
            mid[s] += (avg > 0 ? 1 : 0) - 192 * avg / 256;
        }
    }
}

void passedPawnTerm(const Board& b, const PawnEntry& p, int mid[2], int end[2])
{
    for (int s = 0; s < 2; ++s) {
        const int o = s ^ 1;
        const bool raceMode = b.pieceCount[o] < 3 && b.pawnCount[s] > 1;
        const int sKing = b.pieceList[s][0], oKing = b.pieceList[o][0];
        int connected = 0, prevFile = -10, pendingBonus = 0, pendingX = 0;
        bool flag = false;
        int raceSum[4] = {0, 0, 0, 0};
        for (int file = 0; file < 8; ++file) {
            if (!(p.passedFiles[s] & (1 << file))) continue;
            const int col = file + 4;
            const int q = highestRow[b.pawnFiles[s][col]];
            const int pawn = (q ^ rankFlip[s]) * 16 + col;
            const int promo = (s == White ? 11 : 4) * 16 + col;
            const int stop = pawn + pawnPush[s];
            mid[s] += (candidateBonus[q] * 60 + 128) / 256 + 10;
            int k = 119;
            bool skip = false;
            if (b.pieceCount[o] == 1) {
                const bool near = dist(sKing, promo) <= 1 && dist(sKing, pawn) <= 1 && (colOf(sKing) != col || (col != 4 && col != 11));
                if (unstoppable(b, s, pawn) || near) {
                    k = 887;
                    skip = true;
                }
            }
            if (!skip) {
                const bool safeStop = b.square[stop] == 0 && see(makeMoveWord(pawn, stop), b) >= 0;
                if (raceMode) {
                    if (file == prevFile + 1) ++connected;
                    int raceBonus = 0, x = 0;
                    if (q >= 8) {
                        x = q - 7;
                        raceBonus = 101;
                        if (relRow(oKing, s) >= q && std::abs(colOf(oKing) - col) <= 3) raceBonus = 11;
                    }
                    if (raceBonus && pendingBonus) {
                        raceSum[pendingX] += pendingBonus;
                        flag = true;
                    }
                    pendingBonus = raceBonus;
                    pendingX = x;
                    if (!raceBonus && safeStop) k = 179;
                    prevFile = file;
                } else if (safeStop) {
                    k = 176;
                }
            }
            end[s] += 20;
            const int x2 = 5 * (4 * dist(stop, oKing) - dist(stop, sKing)) + k;
            if (x2 > 0) end[s] += (candidateBonus[q] * x2 + 128) / 256;
        }
        if (raceMode) {
            if (flag) {
                ++connected;
                raceSum[pendingX] += pendingBonus;
            }
            int extra = (raceSum[3] > 22 ? 600 : 0) + (raceSum[2] > 100 ? 500 : 0) + (raceSum[1] > 200 ? 400 : 0);
            if (extra == 0) {
                if (raceSum[2] + raceSum[3] > 22 && connected >= 2) extra = 40;
            } else {
                extra = std::min(extra / std::max(b.pieceCount[o] - 1, 1), 600);
            }
            mid[s] += extra / 2;
            end[s] += extra;
        }
    }
}

void patternTerm(const Board& b, int& mid, int& end)
{
    auto is = [&](const char* sq, int code) { return b.square[at(sq)] == code; };
    auto occupied = [&](const char* sq) { return b.square[at(sq)] != 0; };
    auto pawnOn = [&](const char* sq) { return is(sq, WP) || is(sq, BP); };
    if ((is("a7", WB) && is("b6", BP)) || (is("b8", WB) && is("c7", BP))) mid -= 100, end -= 90;
    if ((is("h7", WB) && is("g6", BP)) || (is("g8", WB) && is("f7", BP))) mid -= 100, end -= 90;
    if ((is("a2", BB) && is("b3", WP)) || (is("b1", BB) && is("c2", WP))) mid += 100, end += 110;
    if ((is("h2", BB) && is("g3", WP)) || (is("g1", BB) && is("f2", WP))) mid += 100, end += 110;
    if (is("a6", WB) && is("b5", BP)) mid -= 52, end -= 45;
    if (is("h6", WB) && is("g5", BP)) mid -= 52, end -= 45;
    if (is("a3", BB) && is("b4", WP)) mid += 52, end += 55;
    if (is("h3", BB) && is("g4", WP)) mid += 52, end += 55;
    if (is("d2", WP) && occupied("d3") && is("c1", WB)) mid -= 47;
    if (is("e2", WP) && occupied("e3") && is("f1", WB)) mid -= 47;
    if (is("d7", BP) && occupied("d6") && is("c8", BB)) mid += 53;
    if (is("e7", BP) && occupied("e6") && is("f8", BB)) mid += 53;
    if ((is("c1", WK) || (is("b1", WK) && !is("c1", WR))) &&
        (is("a1", WR) || is("a2", WR) || is("b1", WR) || is("c1", WR)) && (pawnOn("a2") || pawnOn("a3") || pawnOn("a4")))
        mid -= 95;
    if ((is("f1", WK) || is("g1", WK)) && (pawnOn("h2") || pawnOn("h3") || pawnOn("h4")) &&
        (is("h1", WR) || is("h2", WR) || is("g1", WR)))
        mid -= 95;
    if ((is("c8", BK) || (is("b8", BK) && !is("c8", BR))) &&
        (is("a8", BR) || is("a7", BR) || is("b8", BR) || is("c8", BR)) && (pawnOn("a7") || pawnOn("a6") || pawnOn("a5")))
        mid += 95;
    if ((is("f8", BK) || is("g8", BK)) && (is("h8", BR) || is("h7", BR) || is("g8", BR)) &&
        (pawnOn("h7") || pawnOn("h6") || pawnOn("h5")))
        mid += 95;
}

} // namespace

int shelter(const Board& b, int square, int side)
{
    const int r = relRow(square, side);
    const int col = colOf(square);
    auto term = [&](int c) {
        const int p = lowestRow[b.pawnFiles[side][c] & ranksFrom[r]];
        return 36 - (11 - p) * (11 - p);
    };
    int total = 2 * term(col);
    if (col > 4) total += term(col - 1);
    if (col < 11) total += term(col + 1);
    return total == 0 ? 11 : total;
}

int drawScoreNow(const Board& b, int side)
{
    MaterialEntry m;
    probeMaterial(b, m);
    return ((256 - m.phase) * tree.drawScore[side]) / 256;
}

int evaluate(Board& b, int alpha, int beta)
{
    MaterialEntry m;
    PawnEntry p;
    probeMaterial(b, m);
    probePawns(b, p);
    int mid = m.materialMid + b.pstMid + p.pawnMid;
    int end = m.materialEnd + b.pstEnd + p.pawnEnd;
    int result;
    bool cannotWin[2];
    if (recogniseEnding(b, m, p, result, cannotWin)) return b.side == White ? result : -result;
    const int stm = b.side;
    const int d = ((256 - m.phase) * tree.drawScore[stm] + m.phase * tree.drawScoreEnd[stm]) / 256;
    if (cannotWin[0] && cannotWin[1]) return d;
    if (b.lazyEval && b.pieceCount[0] > 3 && b.pieceCount[1] > 3) {
        int v = blend(mid, end, m.phase);
        if (stm == Black) v = -v;
        if (b.lazyOnly) return v;
        if (v > beta + b.lazyEvalLimit || v < alpha - b.lazyEvalLimit) return v;
    }
    int sm[2] = {0, 0}, se[2] = {0, 0};
    mobilityTerm(b, p, sm, se);
    mid += (sm[0] - sm[1]) * b.mobilityWeight / 256;
    end += (se[0] - se[1]) * b.mobilityWeight / 256;
    sm[0] = sm[1] = se[0] = se[1] = 0;
    kingSafetyTerm(b, m, sm, se);
    mid += (sm[0] - sm[1]) * b.kingSafetyWeight / 256;
    end += (se[0] - se[1]) * b.kingSafetyWeight / 256;
    sm[0] = sm[1] = se[0] = se[1] = 0;
    passedPawnTerm(b, p, sm, se);
    mid += (sm[0] - sm[1]) * b.passedPawnWeight / 256;
    end += (se[0] - se[1]) * b.passedPawnWeight / 256;
    patternTerm(b, mid, end);
    int v = blend(mid, end, m.phase);
    if ((m.drawFlags & 2) && b.pieceList[0][1] && b.pieceList[1][1] &&
        colour(b.pieceList[0][1]) != colour(b.pieceList[1][1]))
        v /= 5;
    const int dW = stm == White ? d : -d;
    if (cannotWin[White]) v = std::min(v, dW);
    else if (cannotWin[Black]) v = std::max(v, dW);
    v = std::clamp(v, -30000, 30000);
    return stm == White ? v : -v;
}

bool isDrawnMaterial(const Board& b)
{
    if (b.menCount > 4) return false;
    MaterialEntry m;
    probeMaterial(b, m);
    if (!(m.drawFlags & 1)) return false;
    switch (m.endingClass) {
    case 1: case 2: case 3: case 4: case 5: return true;
    case 6: return std::abs(kpkResult(b, White)) < 25;
    case 7: return std::abs(kpkResult(b, Black)) < 25;
    case 28: return colour(b.pieceList[0][1]) == colour(b.pieceList[1][1]);
    case 31:
    case 32: {
        const View v = endingView(b, m.endingClass == 31 ? White : Black);
        return wrongRookPawnView(v, v.wKing, v.sPawns[0], v.sPieces[0], v.sKing);
    }
    default: return false;
    }
}

} // namespace cavore
