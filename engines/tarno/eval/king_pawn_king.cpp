#include "eval/king_pawn_king.h"

#include <algorithm>
#include <cstdlib>

#include "board/board.h"

namespace tarno {

namespace {

using S = KpkSquare;

int Dist(S a, S b) { return std::max(std::abs(a.f - b.f), std::abs(a.r - b.r)); }
bool At(S x, int f, int r) { return x.f == f && x.r == r; }
int Sgn(int v) { return v >= 0 ? 1 : -1; }

// Files mirrored so that the pawn stands on files a-g and the king on its file or to its right.
void NormaliseFiles(S& K, S& D, S& P)
{
    if (K.f < P.f || P.f == 7) {
        K.f = 7 - K.f;
        D.f = 7 - D.f;
        P.f = 7 - P.f;
    }
}

struct Terms {
    int kf, kr, df, dr, pf, pr, dx, ex;
    Terms(S K, S D, S P)
        : kf(K.f), kr(K.r), df(D.f), dr(D.r), pf(P.f), pr(P.r), dx(K.f - P.f), ex(std::abs(D.f - P.f))
    {
    }
};

bool InFront(S X, S P, int n) { return X.f == P.f && X.r == P.r + n; }
bool Beside(S X, S P) { return X.r == P.r && std::abs(X.f - P.f) == 1; }
// X stands n ranks above Y on Y's file.
bool Above(S X, S Y, int n) { return X.f == Y.f && X.r == Y.r + n; }

} // namespace

bool RaceWithMove(S A, S B, S T)
{
    int a = Dist(A, T), b = Dist(B, T);
    int ar = std::abs(A.r - T.r), af = std::abs(A.f - T.f), br = std::abs(B.r - T.r), bf = std::abs(B.f - T.f);
    int sr = (B.r - A.r) * Sgn(T.r - A.r), sf = (B.f - A.f) * Sgn(T.f - A.f);
    if (a < b)
        return true;
    if (a - b == 0 || a - b == 1)
        return ((sf == 0 || sf == 1) && br > ar) || ((sr == 0 || sr == 1) && bf > af);
    return false;
}

bool RaceAfterReply(S A, S B, S T)
{
    int a = Dist(A, T), b = Dist(B, T);
    int ar = std::abs(A.r - T.r), af = std::abs(A.f - T.f), br = std::abs(B.r - T.r), bf = std::abs(B.f - T.f);
    int sr = (B.r - A.r) * Sgn(T.r - A.r), sf = (B.f - A.f) * Sgn(T.f - A.f);
    if (a < b - 1)
        return true;
    if (a - b == -1 || a - b == 0)
        return ((sf == -1 || sf == 0) && br - 1 > ar) || ((sr == -1 || sr == 0) && bf - 1 > af);
    return false;
}

bool KingBelowDefender(S K, S D)
{
    if (K.f == D.f && D.r == K.r + 2)
        return false;
    return std::abs(K.f - D.f) <= 1 && D.r - 3 <= K.r && K.r <= D.r - 1;
}

bool QuickWinPawnSideToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int q = t.pr == 1 ? 2 : t.pr;
    return !(t.dr >= q && t.ex <= 7 - q);
}

bool QuickWinDefenderToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int q = t.pr == 1 && (t.ex > 1 || (t.dx == 1 && t.kr == 2)) ? 2 : t.pr;
    return !(t.dr + 1 >= q && t.ex <= 8 - q);
}

bool QuickDrawPawnSideToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int delta = Dist(K, P) - Dist(D, P);
    S P2{P.f, P.r + 2};
    if (delta > 2)
        return true;
    if (delta < 2)
        return false;
    if (t.dr - t.pr == t.ex && t.pf != 0 && Dist(K, P2) <= t.ex + 1 && (t.df < t.pf || t.dx < t.ex))
        return false;
    if (t.pr != 1)
        return true;
    return Dist(K, P2) - Dist(D, P2) > 1;
}

bool QuickDrawDefenderToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int delta = Dist(K, P) - Dist(D, P);
    S P2{P.f, P.r + 2};
    if (t.pr == 1 && t.dr == t.pr && t.ex == 2)
        delta -= 1;
    if (delta >= 2)
        return true;
    if (delta <= 0)
        return false;
    if (t.ex <= 1)
        return true;
    if (t.dr - t.pr == t.ex && t.pf != 0 && Dist(K, P2) <= t.ex + 1 && (t.df < t.pf || t.dx < t.ex))
        return false;
    if (t.pr == 1 && Dist(K, P2) - Dist(D, P2) < 2)
        return false;
    return true;
}

bool SeventhRankPawnSideToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int dK = Dist(K, P), dD = Dist(D, P);
    if (t.pf == 0) {
        if (At(D, 0, 7) || At(D, 1, 6))
            return false;
        if (!At(K, 0, 7))
            return true;
        if (At(D, 2, 6) || At(D, 2, 7))
            return false;
        return true;
    }
    if (dK == 1)
        return !(InFront(D, P, 1) && At(K, t.pf + 1, t.pr - 1));
    if (dK >= 3)
        return !(dD == 1 && t.dr >= t.pr);
    if (t.kr == 4)
        return !Beside(D, P);
    return !(InFront(D, P, 1) && t.kr == 7);
}

bool SeventhRankDefenderToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    int dK = Dist(K, P), dD = Dist(D, P);
    bool pawnA7 = At(P, 0, 6);
    if (dD >= 3) {
        if (At(K, 0, 7) && pawnA7 && t.dr >= 5)
            return t.df != 3;
        return true;
    }
    if (dK == 1) {
        if (InFront(P, K, 1) && InFront(D, P, 1))
            return false;
        if (At(D, 0, 7) && (pawnA7 || (At(P, 2, 6) && At(K, 1, 5))))
            return false;
        if (At(K, t.pf + 1, t.pr - 1) && dD == 1 && t.dr >= 6 && !InFront(D, P, 1))
            return false;
        if (!pawnA7)
            return true;
        if (At(K, 0, 7) && t.dr >= 5)
            return At(D, 0, 5);
        return !At(D, 1, 7);
    }
    if (dD == 1)
        return false;
    if (t.dr < 5)
        return true;
    if (dK > 2)
        return false;
    if (Above(K, D, 2))
        return true;
    if (t.dr == 7 && Above(D, K, 2))
        return !At(D, 0, 7);
    return t.kr != 4;
}

bool SixthRankPawnSideToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    if (t.dr < 5 || t.ex > 2)
        return true;
    if (QuickDrawPawnSideToMove(K, D, P))
        return false;
    if (t.pf == 0) {
        if (t.dr == 5)
            return Above(K, D, 2) || (t.ex > 1 && t.kr >= 6 && t.dx <= 2);
        if (t.dr > 5)
            return At(D, 2, 7) && (At(K, 1, 5) || At(K, 2, 5));
        return false;
    }
    S T{t.kf < t.df ? t.pf - 1 : t.pf + 1, 7};
    if (RaceWithMove(K, D, T)) {
        if (t.dr == 5 && t.pf <= t.df && t.df < t.kf && t.kr >= 6)
            return false;
        if (At(D, 0, 7) && At(K, 3, 7) && At(P, 1, 5))
            return false;
        return true;
    }
    if (t.kr >= 3 && t.dx <= 3) {
        if (t.dr == 5)
            return t.ex != 1 && (t.dx < 2 || t.df < t.pf);
        if (t.dr == 6)
            return t.ex != 0;
        if (t.dr == 7) {
            if (t.ex == 0)
                return Beside(K, P);
            if (t.ex >= 2)
                return true;
            if (t.kr == 3 || t.dx > 2 || (At(D, 0, 7) && (At(K, 2, 5) || At(K, 3, 7))))
                return false;
            return !Above(D, K, 2);
        }
    }
    return false;
}

bool SixthRankDefenderToMove(S K, S D, S P)
{
    Terms t(K, D, P);
    if (t.dr < 4 || t.ex > 3)
        return true;
    if (QuickDrawDefenderToMove(K, D, P))
        return false;
    if (Beside(K, P)) {
        bool twoAboveBeside = t.dr == t.kr + 2 && std::abs(t.df - t.kf) == 1;
        if (twoAboveBeside || (At(P, 0, 5) && At(D, 1, 7)) || (At(P, 1, 5) && At(D, 0, 6)))
            return false;
        return true;
    }
    if (t.df >= t.pf && t.dr <= 5 && t.dx > 1 && t.kr == 7 && t.dx >= t.ex)
        return false;
    if (At(P, 0, 5)) {
        if (At(K, 0, 7) && t.df == 2)
            return false;
        if (t.dr < 5 && t.kr >= 5)
            return true;
        if ((t.kf != 0 || (t.dr < t.kr - 1 && t.dr < 5)) && t.dx < t.ex && (t.kr >= t.dr || t.kr >= 5))
            return true;
        return false;
    }
    if (At(D, 0, 7) && At(P, 1, 5) && (At(K, 2, 6) || At(K, 2, 7)))
        return false;
    if (!RaceWithMove(D, K, S{t.pf, t.pr + 1}))
        return true;
    if (t.df >= t.pf && t.ex >= t.dx && t.dr > 5 && t.dr - 5 >= 5 - t.kr && 5 - t.kr < t.ex)
        return true;
    return false;
}

bool PawnSideToMoveWins(S K, S D, S P)
{
    NormaliseFiles(K, D, P);
    Terms t(K, D, P);
    if (t.pr == 6)
        return SeventhRankPawnSideToMove(K, D, P);
    if (t.pr == 5)
        return SixthRankPawnSideToMove(K, D, P);
    if (QuickWinPawnSideToMove(K, D, P))
        return true;
    if (QuickDrawPawnSideToMove(K, D, P))
        return false;
    if (t.pf == 0) {
        if (!RaceWithMove(K, D, S{1, 6}))
            return t.pr == 4 && (At(K, 1, 7) || At(K, 6, 7));
        if (t.kf == 0 && t.df == 2) {
            if (t.kr == t.dr + 1)
                return t.kr == t.pr + 1 || (t.pr == 1 && t.kr == 3);
            if (t.kr == t.dr + 2)
                return t.kr == t.pr + 2 || (t.pr == 1 && t.kr == 4);
        }
    }
    S side{t.kf < t.df ? t.pf - 1 : t.pf + 1, t.pr + 2};
    if (RaceWithMove(K, D, side))
        return !(t.dr == t.pr && t.pf <= t.df && t.df < t.kf && t.kr > t.pr);
    if (t.df <= t.pf) {
        S T{t.pf + 1, t.pr + 1};
        if (RaceWithMove(K, D, T)) {
            if (t.pr == 4)
                return true;
            if (Dist(T, K) < Dist(S{t.pf + 1, t.pr + 3}, D) || (InFront(D, P, 3) && At(K, t.pf + 1, t.pr)))
                return true;
        }
        return t.dr == t.pr && t.df == t.pf - 2 && t.kr == t.pr - 2 && t.dx <= 3;
    }
    S T{t.pf - 1, t.pr + 1};
    if (RaceWithMove(K, D, T) && !(t.dx == t.pr - t.kr && t.ex == t.dx + 1)) {
        if (KingBelowDefender(K, D) || t.pr == 4)
            return true;
        if (Dist(T, K) < Dist(S{t.pf - 1, t.pr + 3}, D) &&
            (t.kf != 0 || t.dr < t.kr - 2 || t.dr < 3 || t.df != 2))
            return true;
    }
    if (t.dr == t.pr && t.df == t.pf + 2 && t.kr == t.pr - 2 && t.dx < 2)
        return true;
    if (t.pr == 4)
        return t.df == t.kf && t.dr > 5 && t.df > t.pf + 1 && t.kr >= 6 - t.dx;
    if (t.pr == 1)
        return RaceWithMove(K, D, S{t.pf + 1, 4});
    return false;
}

bool DefenderToMoveWins(S K, S D, S P)
{
    NormaliseFiles(K, D, P);
    Terms t(K, D, P);
    if (t.pr == 6)
        return SeventhRankDefenderToMove(K, D, P);
    if (t.pr == 5)
        return SixthRankDefenderToMove(K, D, P);
    if (QuickWinDefenderToMove(K, D, P))
        return true;
    if (QuickDrawDefenderToMove(K, D, P))
        return false;
    if (t.pf == 0) {
        if (!RaceAfterReply(K, D, S{1, 6}))
            return t.pr == 4 && At(K, 1, 7);
        if (t.kf == 0 && t.df >= 1 && t.df <= 3)
            return (t.dr < t.pr || (t.dr == t.pr && t.pr == 1)) && t.dr + 1 < t.kr;
    }
    if (t.pr != 1 && t.df >= t.pf && t.dr <= t.pr && t.dx >= 2 && t.kr > t.pr + 1 && t.dx >= t.ex)
        return false;
    S side{t.kf < t.df ? t.pf - 1 : t.pf + 1, t.pr + 2};
    if (RaceAfterReply(K, D, side))
        return !(t.dr == t.pr && t.pf <= t.df && t.df < t.kf && t.kr > t.pr);
    if (t.df > t.pf) {
        S T{t.pf - 1, t.pr + 1};
        if (RaceAfterReply(K, D, T)) {
            if (t.dx == t.pr - t.kr)
                return false;
            int j = t.pr == 1 ? 1 : 0;
            if (t.pr == 4 || Above(D, K, 2) || (t.kf == t.df && 8 - t.kr - j < t.ex))
                return true;
            if (Dist(T, K) < Dist(S{t.pf - 1, t.pr + 3}, D) - 1)
                return true;
        }
        if (t.ex == t.pr - t.dr + 2 && t.pr - t.kr < t.ex)
            return true;
        if (t.pr == 1)
            return RaceAfterReply(K, D, S{t.pf + 1, 4});
        if (t.pr == 4 && t.ex == t.dx + 1)
            return (t.kr == 4 && t.dx > 1 && t.dr > 5) || (t.kr == 3 && t.dx > 2 && t.dr == 7);
        return false;
    }
    S T{t.pf + 1, t.pr + 1};
    if (RaceAfterReply(K, D, T)) {
        if (t.pr == 4 || (InFront(K, P, 1) && InFront(D, P, 3)))
            return true;
        if (Dist(T, K) < Dist(S{t.pf + 1, t.pr + 3}, D) - 1)
            return true;
    }
    return t.ex > 1 && t.ex == t.pr - t.dr + 2 && t.pr - t.kr < t.ex;
}

int KingPawnKingBonus(bool whiteToMove, bool pawnSideIsBlack, int attackingKing, int defendingKing, int pawn)
{
    auto square = [pawnSideIsBlack](int s) {
        int rank = RankOf(s);
        return S{FileOf(s), pawnSideIsBlack ? 7 - rank : rank};
    };
    S K = square(attackingKing), D = square(defendingKing), P = square(pawn);
    bool pawnSideToMove = pawnSideIsBlack ? !whiteToMove : whiteToMove;
    bool wins = pawnSideToMove ? PawnSideToMoveWins(K, D, P) : DefenderToMoveWins(K, D, P);
    return wins ? 2000 + 97 * (K.r + P.r) : 0;
}

} // namespace tarno
