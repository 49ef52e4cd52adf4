#include "eval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hash.h"
#include "kpk.h"
#include "wbthink.h"

namespace zebb {

std::uint8_t TargetMap[2][120];
std::uint8_t ZoneMap[2][120];
int TotalOf[2];
int AttackOf[2];
int ShelterOf[2];
int ThreatOf[2];
EvalTrace Trace;

namespace {

// Everything below is written for the side `C` (White's terms); Black's
// terms use the same code with ranks mirrored and colours swapped.
int C = kWhite;
int E = kBlack;
int Up = 1;

int Rel(int sq) { return C == kWhite ? RankOf(sq) : 9 - RankOf(sq); }
int RelOf(int side, int sq) { return side == kWhite ? RankOf(sq) : 9 - RankOf(sq); }
int At(int f, int rr) { return 10 * f + (C == kWhite ? rr : 9 - rr); }
int Off(int df, int dr) { return 10 * df + Up * dr; }
// Piece code as seen by `C`: own pieces 1..6, enemy pieces 7..12.
int RelCode(int code) {
    if (code <= 0 || code > 12 || C == kWhite) return code;
    return code <= 6 ? code + 6 : code - 6;
}
int Own(int type) { return MakeCode(C, type); }
int Opp(int type) { return MakeCode(E, type); }
bool IsOwnPawn(int sq) { return Board[sq] == Own(Pawn); }
bool IsOppPawn(int sq) { return Board[sq] == Opp(Pawn); }
int Abs(int v) { return v < 0 ? -v : v; }

// Pawn file tables in the frame of each side: own pawns lowest first, the
// enemy's highest first.
int Low[2][10], SecondLow[2][10], HighOpp[2][10], SecondHighOpp[2][10], OppCount[2][10];

struct SideSums {
    int mid, end, bestPasser, weight;
    int lowFile, highFile;
    int pawnsOnColour[2];
    bool bishopColour[2];
};
SideSums Sum[2];
int LowFileAll = 9, HighFileAll = 0;

constexpr int kPawnSquare[5][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 1, 1, 1, 1, 1},
    {0, 0, 2, 8, 8, 8, 7, 1},
    {0, 0, 3, 11, 20, 12, 9, 3},
    {0, 0, 11, 16, 24, 27, 11, 3},
};
int PawnSquareValue(int f, int rr) {
    const int col = f <= 4 ? f : 9 - f;
    return rr >= 2 && rr <= 7 ? kPawnSquare[col][rr] : 0;
}
constexpr int kPassedBase[9] = {0, 0, 11, 12, 19, 35, 58, 80, 0};
constexpr int kPassedBlocked[9] = {0, 0, 2, 3, 4, 9, 14, 21, 0};
constexpr int kPawnEnding[9] = {0, 0, 16, 16, 19, 22, 25, 25, 0};
int NeighbourSupport(int d) {
    static constexpr int kTable[7] = {2, 4, 7, 10, 6, 3, 1};
    return d >= -4 && d <= 2 ? kTable[d + 4] : 0;
}

constexpr int kKingCentre[4][8] = {
    {0, 4, 6, 7, 7, 6, 4, 0},
    {4, 8, 10, 11, 11, 10, 8, 4},
    {6, 10, 14, 16, 16, 14, 10, 6},
    {7, 11, 16, 17, 17, 16, 11, 7},
};
int KingSquareValue(int sq) {
    const int f = FileOf(sq);
    const int col = f <= 4 ? f - 1 : 8 - f;
    return kKingCentre[col][RankOf(sq) - 1];
}

// The king's value near a passed pawn; `ahead` counts ranks from the pawn
// towards its promotion square in the pawn's frame.
int KingNearPasser(int ahead, int df) {
    const int a = Abs(df);
    if (a > 7 || ahead < -7 || ahead > 7) return 0;
    static constexpr int kSide[8] = {0, 0, 8, 6, 4, 2, 0, 0};
    if (ahead >= 1) {
        static constexpr int kRow[8] = {0, 20, 15, 13, 11, 9, 7, 7};
        if (a <= 1) return kRow[ahead];
        return std::max(0, kSide[a] - (ahead - 1));
    }
    if (ahead == 0) return a == 0 ? 0 : (a == 1 ? 16 : kSide[a]);
    if (ahead == -1) return a == 0 ? 11 : (a == 1 ? 10 : (a == 2 ? 2 : 0));
    return 0;
}
int KingNearWeak(int ahead, int df) {
    const int a = Abs(df), b = Abs(ahead);
    const int far = std::max(a, b), near = std::min(a, b);
    if (far == 0 || far > 3) return 0;
    if (far == 1) return (near == 1 && ahead < 0) ? 8 : 9;
    if (far == 2) return near <= 1 ? 5 : 4;
    return near <= 1 ? 2 : 1;
}
// By relative code of the occupant of a square next to the king.
constexpr int kKingNeighbour[13] = {0, 0, 8, 0, 5, 0, 0, 0, 5, 8, 8, 0, 0};

constexpr int kRookShield[3][2] = {{0, 20}, {24, 34}, {31, 36}};
constexpr int kShieldTable[32] = {-10, 20, 10, 40,  50, 100, 70,  100, -10, 45,  20,  70,  40,  100, 100, 110,
                                  15,  25, 30, 70,  70, 120, 120, 120, 70,  95,  85,  105, 70,  120, 120, 120};
constexpr int kStormTable[10] = {31, 36, 0, 0, 6, 11, 18, 0, 0, 12};
int Storm(int d) { return d == 2 ? 12 : d == 3 ? 11 : d == 4 ? 6 : 0; }

// Ray classes and target tables by relative occupant code.
enum RayClass { Pass = 0, XRay = 1, Stop = 2 };
constexpr int kBishopClass[13] = {Pass, Stop, XRay, Pass, XRay, Pass, Stop, Stop, XRay, Stop, XRay, XRay, Pass};
constexpr int kRookClass[13] = {Pass, Stop, XRay, XRay, Pass, XRay, Pass, Stop, XRay, XRay, Pass, Pass, Stop};
constexpr int kKnightTarget[13] = {0, -2, 3, 2, 0, 0, 0, 0, 0, 10, 11, 19, 0};
constexpr int kBishopTarget[13] = {0, -2, 3, 0, 0, 0, 0, 3, 6, 0, 13, 20, 0};
constexpr int kBishopXray[13] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 8, 11, 12};
constexpr int kRookTarget[13] = {0, -2, 3, 3, 4, 0, -2, 0, 7, 10, 0, 12, 0};
constexpr int kRookXray[13] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0, 10, 28};
constexpr int kQueenTarget[13] = {0, -2, 3, 3, 0, 0, 0, 0, 7, 0, 0, 0, 0};
constexpr int kQueenXray[13] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 18};

int Tropism(int df, int dr) {
    df = Abs(df);
    dr = Abs(dr);
    auto is = [&](int a, int b) { return df == a && dr == b; };
    if (is(0, 2) || is(2, 0) || is(2, 4) || is(4, 2)) return 3;
    if (is(0, 4) || is(1, 1) || is(1, 3) || is(3, 1) || is(3, 3) || is(4, 0)) return 4;
    return 0;
}
constexpr int kKnightZone[6][6] = {{0, 4, 10, 8, 6, 2}, {4, 5, 0, 8, 3, 2}, {10, 0, 9, 10, 1, 0},
                                   {8, 8, 10, 2, 1, 0}, {6, 3, 1, 1, 0, 0},  {2, 2, 0, 0, 0, 0}};
int KnightZone(int df, int dr) {
    df = Abs(df);
    dr = Abs(dr);
    return df <= 5 && dr <= 5 ? kKnightZone[df][dr] : 0;
}
constexpr int kKnightOutpost[16] = {0, 0, 0, 3, 0, 0, 0, 3, 8, 8, 26, 26, 8, 8, 26, 26};
constexpr int kBishopOutpost[16] = {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 17, 17, 5, 5, 17, 17};

int KnightTropism(int from, int to) {
    if (to == 0) return 0;
    return Tropism(FileOf(to) - FileOf(from), RankOf(to) - RankOf(from));
}

void SetSide(int side) {
    C = side;
    E = 1 - side;
    Up = side == kWhite ? 1 : -1;
}

void BuildTables() {
    for (int i = 0; i < 120; ++i) {
        std::uint8_t v = 0;
        if (OnBoard[i]) {
            const int f = FileOf(i), r = RankOf(i);
            const bool edgeF = f == 1 || f == 8, edgeR = r == 1 || r == 8;
            v = edgeF && edgeR ? 2 : (edgeF || edgeR ? 3 : 4);
        }
        TargetMap[0][i] = TargetMap[1][i] = v;
        ZoneMap[0][i] = ZoneMap[1][i] = 0;
    }
    if (PieceMaterial[0] >= 800 || PieceMaterial[1] >= 800)
        for (int side = 0; side < 2; ++side)
            for (int d : {-11, -10, -9, -1, 1, 9, 10, 11}) {
                const int sq = KingSquare[side] + d;
                if (OnBoard[sq]) ZoneMap[side][sq] = 3;
            }
    for (int side = 0; side < 2; ++side) {
        for (int f = 0; f < 10; ++f) {
            Low[side][f] = SecondLow[side][f] = 9;
            HighOpp[side][f] = SecondHighOpp[side][f] = 0;
            OppCount[side][f] = 0;
        }
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 1; i <= 8; ++i) {
            const int sq = PawnList[side][i];
            if (sq == 0) continue;
            const int f = FileOf(sq);
            const int own = RelOf(side, sq);
            if (own < Low[side][f]) {
                SecondLow[side][f] = Low[side][f];
                Low[side][f] = own;
            } else if (own < SecondLow[side][f]) {
                SecondLow[side][f] = own;
            }
            const int other = 1 - side;
            const int seen = RelOf(other, sq);
            OppCount[other][f] += 1;
            if (seen > HighOpp[other][f]) {
                SecondHighOpp[other][f] = HighOpp[other][f];
                HighOpp[other][f] = seen;
            } else if (seen > SecondHighOpp[other][f]) {
                SecondHighOpp[other][f] = seen;
            }
        }
}

bool PawnPassed(int f, int rr) {
    return HighOpp[C][f] < rr && HighOpp[C][f - 1] <= rr && HighOpp[C][f + 1] <= rr;
}

void PawnTerms() {
    SideSums& me = Sum[C];
    const int oppPieces = PieceMaterial[E];
    const int ok = KingSquare[E], mk = KingSquare[C];
    for (int i = 1; i <= 8; ++i) {
        const int s = PawnList[C][i];
        if (s == 0) continue;
        const int f = FileOf(s), r = Rel(s);
        TotalOf[C] += 51;
        me.lowFile = std::min(me.lowFile, f);
        me.highFile = std::max(me.highFile, f);
        me.pawnsOnColour[(FileOf(s) + RankOf(s)) & 1] += 1;
        me.mid += PawnSquareValue(f, r);
        auto oppPiece = [&](int sq) { return Board[sq] != 0 && SideOf(Board[sq]) == E && PieceType[Board[sq]] != Pawn; };
        if (SideToMove == C && f > 1 && f < 8 && r < 7 && Board[s + Off(0, 1)] == 0 && oppPiece(s + Off(-1, 2)) &&
            oppPiece(s + Off(1, 2)))
            me.mid += 15;
        for (int df : {-1, 1}) {
            if ((df < 0 && f == 1) || (df > 0 && f == 8)) continue;
            const int t = s + Off(df, 1);
            const int code = RelCode(Board[t]);
            if (code == 8 || code == 9) me.mid += 14;
            else if (code == 10 || code == 11) me.mid += 16;
            if (code >= 8 && code <= 12) ThreatOf[C] += 1;
            TargetMap[E][t] = 1;
            if (AttackOf[C] == 0) AttackOf[C] = 2 * ZoneMap[E][t];
        }
        const int d = SecondLow[C][f] != 9 ? -4 : 0;
        int u = NeighbourSupport(Low[C][f - 1] - r) + NeighbourSupport(SecondLow[C][f - 1] - r) +
                NeighbourSupport(Low[C][f + 1] - r) + NeighbourSupport(SecondLow[C][f + 1] - r);
        if (u > 10) u = (u - 10) / 4 + 10;
        bool weak = Low[C][f - 1] == 9 && Low[C][f + 1] == 9;
        if (!weak) {
            const int lowAdj = std::min(Low[C][f - 1], Low[C][f + 1]);
            if (lowAdj > r && (IsOppPawn(s + Off(-1, 2)) || IsOppPawn(s + Off(1, 2)) || IsOppPawn(s + Off(0, 1))))
                weak = true;
            else if (lowAdj > r + 1 &&
                     (IsOppPawn(s + Off(-1, 3)) || IsOppPawn(s + Off(1, 3)) || IsOppPawn(s + Off(0, 2))))
                weak = true;
        }
        if (weak) {
            TargetMap[E][s] = static_cast<std::uint8_t>(TargetMap[E][s] + 10);
            if (oppPieces < 500) {
                me.end -= KingNearWeak(Rel(ok) - r, FileOf(ok) - f);
            } else if (HighOpp[C][f] == 0) {
                u = -12;
            } else {
                const int front = Board[s + Off(0, 1)];
                if (front != 0 && PieceType[front] != Pawn) u = -7;
            }
        }
        me.end += (f == 1 || f == 8) ? u / 2 : u;
        if (PawnPassed(f, r)) {
            const int kingDiff = KingNearPasser(Rel(mk) - r, FileOf(mk) - f) - KingNearPasser(Rel(ok) - r, FileOf(ok) - f);
            int p = Abs(FileOf(ok) - f) + kPassedBase[r] + u / 4 + 2 * d + kingDiff;
            if (oppPieces == 0) {
                p += kingDiff + 6;
                const int kr = Rel(ok), fd = Abs(f - FileOf(ok));
                const bool outside = kr < r || fd > 8 - r;
                const bool outsideTempo = SideToMove == C || kr + 1 < r || fd > 9 - r;
                if (outside && outsideTempo) p = 2 * kPassedBase[r] + 40;
            }
            if (r > 4)
                for (int af : {f - 1, f + 1}) {
                    const int ar = Low[C][af];
                    if (af >= 1 && af <= 8 && ar != 9 && Abs(ar - r) <= 1 && PawnPassed(af, ar)) p += 15 * r - 65;
                }
            const int stop = s + Off(0, 1);
            if (Board[stop] != 0) p -= kPassedBlocked[r];
            if (!IsOwnPawn(s - 10) && !IsOwnPawn(s + 10))
                TargetMap[E][stop] = static_cast<std::uint8_t>(TargetMap[E][stop] + kPassedBlocked[r]);
            TargetMap[C][stop] = static_cast<std::uint8_t>(TargetMap[C][stop] + kPassedBlocked[r]);
            if (weak) TargetMap[C][s] = static_cast<std::uint8_t>(TargetMap[C][s] + 10);
            for (int side = 0; side < 2; ++side)
                for (int k = 1; k <= PieceCount[side][Rook]; ++k) {
                    const int rq = RookList[side][k];
                    if (rq == 0) continue;
                    const int rf = FileOf(rq);
                    const bool own = side == C;
                    if (own && Abs(rf - f) == 1) {
                        if (r == 7 && Rel(rq) == 8) p += 13;
                        else if (Low[C][rf] == 9 && HighOpp[C][rf] == 0) p += 3;
                    } else if (rf == f) {
                        const bool good = d == 0 && Rel(rq) < r && HighOpp[C][f] == 0;
                        if (own) p += good ? 7 : 3;
                        else p -= good ? 6 : 2;
                    }
                }
            me.bestPasser = std::max(me.bestPasser, p);
            me.end += p;
        } else {
            me.end += kPawnEnding[r] + d;
            if (Board[s + Off(0, 1)] != 0) me.end -= 3;
            const int a = OppCount[C][f - 1], b = OppCount[C][f + 1];
            if (u > 4 && OppCount[C][f] == 0 && ((a == 0 && b <= 1) || (b == 0 && a <= 1)))
                me.end += Abs(FileOf(ok) - f) + kPawnEnding[r] - 14;
        }
    }
}

int RooksOnFirst(int side) {
    int n = 0;
    for (int k = 1; k <= 2; ++k)
        if (RookList[side][k] != 0 && RelOf(side, RookList[side][k]) == 1) ++n;
    return n;
}

void KingTerms() {
    const int k = KingSquare[C];
    const int oppPieces = PieceMaterial[E];
    int v = (oppPieces <= 300 ? 4 : 2) * KingSquareValue(k);
    if (HighFileAll > LowFileAll) {
        const int f = FileOf(k);
        if (f < LowFileAll - 1) v -= 6 * (LowFileAll - 1 - f);
        if (f > HighFileAll + 1) v -= 6 * (f - HighFileAll - 1);
    }
    for (int d : {-11, -10, -9, -1, 1, 9, 10, 11}) {
        const int n = k + d;
        if (!OnBoard[n]) continue;
        v += TargetMap[C][n] + kKingNeighbour[RelCode(Board[n])];
    }
    TotalOf[C] += (3100 - oppPieces) * v / 3100;
}

void ShelterTerms() {
    const int k = KingSquare[C];
    const int oppPieces = PieceMaterial[E];
    int shelter;
    if (oppPieces <= 900) {
        shelter = oppPieces == 900 ? 20 : 100;
        if (FileOf(k) == 1 || FileOf(k) == 8) shelter -= 20;
        if (RankOf(k) == 1 || RankOf(k) == 8) shelter -= 20;
    } else if (!QueenSideLost[C] || !KingSideLost[C]) {
        int q = !QueenSideLost[C] ? ShelterQueenSide(C) : 0;
        int ks = !KingSideLost[C] ? ShelterKingSide(C) : 0;
        const int h = ShelterHere(C, k);
        q = std::max(q, h);
        ks = std::max(ks, h);
        const int m = std::max(q, ks);
        int pq = IsOwnPawn(At(3, 2)) ? 61 : 58;
        if (Board[At(2, 1)] != 0) pq -= 6;
        if (Board[At(3, 1)] != 0) pq -= 10;
        if (Board[At(4, 1)] != 0) pq -= 6;
        int pk = IsOwnPawn(At(6, 2)) ? 61 : 52;
        if (Board[At(6, 1)] != 0) pk -= 10;
        if (Board[At(7, 1)] != 0) pk -= 6;
        TargetMap[E][At(4, 1)] = static_cast<std::uint8_t>(TargetMap[E][At(4, 1)] + (q >> 4));
        TargetMap[E][At(6, 1)] = static_cast<std::uint8_t>(TargetMap[E][At(6, 1)] + (ks >> 3));
        shelter = ((100 - pk) * pq * q + (100 - pq) * pk * ks + pq * pk * m + (100 - pq) * (100 - pk) * h) / 10000;
        shelter = std::max(shelter, h);
    } else {
        const int f = FileOf(k), r = Rel(k);
        auto on = [&](int ff, int rr) { return f == ff && r == rr; };
        int v;
        if (on(6, 1)) v = ShelterKingSide(C) - 15;
        else if (on(1, 1)) v = ShelterQueenSide(C) - 5;
        else if (on(1, 2) || on(2, 2)) v = ShelterQueenSide(C) - 20;
        else if (on(2, 1)) v = ShelterQueenSide(C);
        else if (on(3, 1)) v = ShelterQueenSide(C) - 15;
        else if (on(3, 2)) v = ShelterQueenSide(C) - 45;
        else if (on(7, 2) || on(8, 2)) v = ShelterKingSide(C) - 20;
        else if (on(6, 2)) v = ShelterKingSide(C) - 45;
        else if (on(7, 1)) v = ShelterKingSide(C);
        else if (on(8, 1)) v = ShelterKingSide(C) - 5;
        else v = -1;
        shelter = v < 0 ? ShelterHere(C, k) : v;
    }
    ShelterOf[C] = std::max(0, shelter);
}

// Walks the ray from `from` by `step`; first-segment squares go to `first`,
// second-segment squares to `second`; gives the remembered x-ray square and
// the piece that ended the second segment (0 when none).
template <class First, class Second>
void WalkRay(int from, int step, const int* classes, First first, Second second, int& xraySquare, int& stopper) {
    xraySquare = 0;
    stopper = 0;
    int sq = from + step;
    for (; OnBoard[sq]; sq += step) {
        const int code = RelCode(Board[sq]);
        first(sq, code);
        const int cls = classes[code];
        if (cls == Stop) return;
        if (cls == XRay) {
            xraySquare = sq;
            sq += step;
            break;
        }
    }
    if (xraySquare == 0) return;
    for (; OnBoard[sq]; sq += step) {
        const int code = RelCode(Board[sq]);
        second(sq, code);
        if (code != 0) {
            stopper = code;
            return;
        }
    }
}

// Bonus for an enemy piece pinned or x-rayed onto a bigger one.
int PinBonus(int xraySquare) {
    const int code = RelCode(Board[xraySquare]);
    if (code == 8 || code == 9) {
        if (TargetMap[E][xraySquare] == 1) return 90;
        if (TargetMap[C][xraySquare] != 1) return 24;
        return 0;
    }
    if (code == 10 || code == 11) return 60;
    return 0;
}

constexpr int kDiagonals[4] = {-11, -9, 9, 11};
constexpr int kStraights[4] = {-10, -1, 1, 10};

void PieceTerms() {
    SideSums& me = Sum[C];
    const int ok = KingSquare[E];
    const int okf = FileOf(ok), okr = Rel(ok);
    int& total = TotalOf[C];
    int& attack = AttackOf[C];
    // Knights.
    for (int i = 1; i <= PieceCount[C][Knight]; ++i) {
        const int s = KnightList[C][i];
        if (s == 0) continue;
        const int f = FileOf(s), r = Rel(s);
        me.weight += 4;
        total += 272 + PawnMaterial[C] / 50;
        if (r == 1) total -= 9;
        if (PieceMaterial[C] == 300) {
            const int before = total;
            const SideSums& opp = Sum[E];
            if (opp.highFile >= opp.lowFile) total -= 4 * (opp.highFile - opp.lowFile);
            if (HighFileAll > LowFileAll) {
                if (f < LowFileAll - 1) total -= 4 * (LowFileAll - 1 - f);
                if (f > HighFileAll + 1) total -= 4 * (f - HighFileAll - 1);
            }
            Trace.knightSpan[C] += total - before;
        }
        int m = 0;
        for (int d : {-21, -19, -12, -8, 8, 12, 19, 21}) {
            const int t = s + d;
            if (!OnBoard[t]) continue;
            const int code = RelCode(Board[t]);
            m += TargetMap[C][t] + kKnightTarget[code];
            if (code == 10 || code == 11) ThreatOf[C] += 1;
        }
        m = 3 * m / 2;
        total += m + KnightTropism(s, ok) + KnightTropism(s, QueenList[E][1]);
        for (int k = 1; k <= 2; ++k) total += KnightTropism(s, RookList[E][k]);
        attack += KnightZone(okf - f, RankOf(ok) - RankOf(s));
        if (f >= 2 && f <= 7 && r >= 3 && r <= 7) {
            int key = 0;
            if (HighOpp[C][f] > r) key |= 1;
            if (HighOpp[C][f - 1] <= r && HighOpp[C][f + 1] <= r) key |= 2;
            if (Low[C][f] == 9) key |= 4;
            if (IsOwnPawn(s + Off(-1, -1)) || IsOwnPawn(s + Off(1, -1))) key |= 8;
            total += kKnightOutpost[key];
        }
    }
    // Bishops.
    for (int i = 1; i <= PieceCount[C][Bishop]; ++i) {
        const int s = BishopList[C][i];
        if (s == 0) continue;
        const int f = FileOf(s), r = Rel(s);
        const int colour = (FileOf(s) + RankOf(s)) & 1;
        me.weight += 6;
        me.bishopColour[colour] = true;
        total += 336 - (8 * Sum[C].pawnsOnColour[colour] + 2 * Sum[E].pawnsOnColour[colour]);
        if (r == 1) total -= 4;
        int m = 0, z = 0;
        for (int step : kDiagonals) {
            int xs, stopper;
            WalkRay(
                s, step, kBishopClass,
                [&](int sq, int code) {
                    m += TargetMap[C][sq] + kBishopTarget[code];
                    z += ZoneMap[E][sq];
                },
                [&](int, int code) { total += kBishopXray[code] + 2; }, xs, stopper);
            if (stopper == 10 || stopper == 11 || stopper == 12) {
                const int bonus = PinBonus(xs);
                total += bonus;
                Trace.pin[C] += bonus;
            }
        }
        total += m;
        if (m < 9) total -= (IsOppPawn(s + Off(-1, 1)) || IsOppPawn(s + Off(1, 1))) ? 50 : 3;
        if (f >= 2 && f <= 7 && r >= 3 && r <= 7) {
            int key = 0;
            if (HighOpp[C][f] != 0) key |= 1;
            if (HighOpp[C][f - 1] <= r && HighOpp[C][f + 1] <= r) key |= 2;
            if (Low[C][f] == 9) key |= 4;
            if (IsOwnPawn(s + Off(-1, -1)) || IsOwnPawn(s + Off(1, -1))) key |= 8;
            total += kBishopOutpost[key];
        }
        if (z > 0) z += 3;
        const int a = Abs(f - okf), b = Abs(RankOf(s) - RankOf(ok));
        if (a == b) {
            z += 2;
            total += 4;
        } else if (Abs(a - b) == 1) {
            total += 2;
        }
        attack += z;
    }
    // Rooks.
    for (int i = 1; i <= PieceCount[C][Rook]; ++i) {
        const int s = RookList[C][i];
        if (s == 0) continue;
        const int f = FileOf(s), r = Rel(s);
        me.weight += 12;
        total += 494 - (PawnMaterial[0] + PawnMaterial[1]) / 30;
        int z = 0;
        for (int step : kStraights) {
            int xs, stopper;
            WalkRay(
                s, step, kRookClass,
                [&](int sq, int code) {
                    total += TargetMap[C][sq] + kRookTarget[code];
                    z += ZoneMap[E][sq];
                },
                [&](int, int code) { total += kRookXray[code] + 2; }, xs, stopper);
            if (stopper == 11 || stopper == 12) {
                const int remembered = RelCode(Board[xs]);
                if ((remembered == 2 || remembered == 3) && stopper == 12) z += 3;
                else if (remembered == 8 || remembered == 9 || remembered == 11) {
                    const int bonus = PinBonus(xs);
                    total += bonus;
                    Trace.pin[C] += bonus;
                }
            }
        }
        if (z > 0) z += z < 4 ? 5 : 3;
        if (z > 8 && okr >= 7 && ShelterOf[E] > 14) {
            const int q = QueenList[C][1];
            if (f == 8 && okf >= 6) {
                if (q != 0 && FileOf(q) == 8) z += (ok == At(7, 8) && Board[At(8, 7)] == 0) ? 25 : 6;
                else z += 8;
            } else if (f == 1 && okf <= 3) {
                if (q != 0 && FileOf(q) == 1) z += (ok == At(2, 8) && Board[At(1, 7)] == 0) ? 25 : 6;
                else z += 8;
            }
        }
        attack += z;
        if (Abs(RankOf(s) - RankOf(ok)) > 1 && Low[C][okf] < r && PieceMaterial[C] > 1699 &&
            TargetMap[C][At(okf, r)] > 1) {
            if (f == okf) {
                attack += 6;
            } else {
                int n = 2;
                const int step = f < okf ? 10 : -10;
                for (int sq = s + step; sq != At(okf, r); sq += step) n -= kRookClass[RelCode(Board[sq])];
                if (n > 0) attack += 3 * n;
            }
        }
        const bool ownPawn = Low[C][f] != 9, oppPawn = HighOpp[C][f] != 0;
        int fileTerm = 0;
        if (ownPawn && !oppPawn) fileTerm = 8;
        else if (!ownPawn) {
            const int fd = Abs(f - okf);
            if (!oppPawn) fileTerm = fd == 0 ? 28 : (fd == 1 ? 22 : 13);
            else fileTerm = fd == 0 ? 12 : (fd == 1 ? 10 : 5);
        }
        total += fileTerm;
        Trace.rookFile[C] += fileTerm;
        if (okr == 8) {
            if (r == 7) {
                total += 22;
                attack += 5;
            } else if (r == 8) {
                total += 5;
            }
        }
    }
    // Queens.
    const int attackBeforeQueens = attack;
    for (int i = 1; i <= PieceCount[C][Queen]; ++i) {
        const int s = QueenList[C][i];
        if (s == 0) continue;
        const int f = FileOf(s);
        me.weight += 56;
        total += 1030 - PawnMaterial[E] / 8;
        int m = 0, z = 0;
        for (int k = 0; k < 8; ++k) {
            const int step = k < 4 ? kDiagonals[k] : kStraights[k - 4];
            int xs, stopper;
            WalkRay(
                s, step, k < 4 ? kBishopClass : kRookClass,
                [&](int sq, int code) {
                    m += TargetMap[C][sq] + kQueenTarget[code];
                    z += ZoneMap[E][sq];
                },
                [&](int, int code) { m += kQueenXray[code] + 2; }, xs, stopper);
        }
        total += m / 2 - (Abs(f - okf) + Abs(RankOf(s) - RankOf(ok)));
        if (z > 0) z += 3;
        if (z > 8 && attack > 5) {
            if (f == 8 && ok == At(7, 8) && Low[E][8] == 9 && IsOppPawn(At(6, 7))) z += 6;
            else if (f == 1 && ok == At(2, 8) && Low[E][1] == 9 && IsOppPawn(At(3, 7))) z += 6;
        }
        const int fo = f - okf;
        if (Abs(fo) == Abs(RankOf(s) - RankOf(ok))) {
            z += 2;
            total += 4;
        }
        if (fo == 0) {
            total += 8;
            z += 2;
        } else if (Abs(fo) == 1) {
            total += 6;
            z += 2;
        } else if ((fo == 2 && okf == 1) || (fo == -2 && okf == 8)) {
            total += 5;
            z += 2;
        }
        if (z > 3)
            for (int k = 1; k <= 2; ++k) {
                const int q = QueenList[E][k];
                if (q != 0 && Abs(FileOf(q) - okf) <= 2 && Abs(RankOf(q) - RankOf(ok)) <= 2) z -= 3;
            }
        attack += attackBeforeQueens >= 6 ? 2 * z : z;
        const int oq = QueenList[E][1];
        if (PieceMaterial[E] > 2299 && oq != 0) {
            const int raid = PieceMaterial[E] / 50 - m / 4;
            const int rr = Rel(s);
            if (okf >= 5 && FileOf(oq) <= 4 && f <= 2 && rr >= 7) total -= raid;
            else if (okf <= 4 && FileOf(oq) >= 5 && f >= 7 && rr >= 7) total -= raid;
        }
        for (int wing = 0; wing < 2; ++wing) {
            auto F = [&](int file) { return wing == 0 ? file : 9 - file; };
            // King side: g8, f7, f8, h6, f6; queen side: b8, c7, c8, a6, c6.
            const int king = At(F(7), 8), pawn = At(F(6), 7), corner = At(F(6), 8), h6 = At(F(8), 6), f6 = At(F(6), 6);
            if (ok != king || !IsOppPawn(pawn)) continue;
            const int c8 = RelCode(Board[corner]);
            if (c8 == 9 || c8 == 11) continue;
            const int at6 = RelCode(Board[f6]), atH6 = RelCode(Board[h6]);
            if (s == h6 && (at6 == 1 || at6 == 3)) total += 200;
            else if (s == f6 && atH6 == 1) total += Board[corner] == 0 ? 50 : 200;
            else if (s == f6 && atH6 == 3) total += 200;
        }
    }
}

void KingAttack() {
    if (PieceMaterial[C] < 800) return;
    const int ok = KingSquare[E];
    int& a = AttackOf[C];
    if (Rel(ok) >= 7 && a > 10) {
        // Squares around the enemy king in its own frame.
        const int up = -Up;
        auto D = [&](int df, int dr) { return ok + 10 * df + up * dr; };
        int defenders = 0;
        auto has = [&](int sq, bool rookToo) {
            const int code = RelCode(Board[sq]);
            return code == 8 || code == 9 || (rookToo && code == 10);
        };
        for (int sq : {D(-1, 2), D(0, 2), D(0, 1), D(1, 2)}) defenders += has(sq, true);
        for (int sq : {D(-1, 1), D(-1, 0), D(1, 1), D(1, 0)}) defenders += has(sq, false);
        if (defenders == 0) a += (a - 6) / 5;
        else if (defenders == 1) a += (a - 6) / 14;
    }
    const int w = std::min(600, a * a / 18 + a / 2);
    TotalOf[C] += (500 - ShelterOf[E]) * w / 500;
}

void OpeningPatterns() {
    int& t = TotalOf[C];
    auto is = [&](int f, int r, int code) { return Board[At(f, r)] == code; };
    auto full = [&](int f, int r) { return Board[At(f, r)] != 0; };
    const int P = Own(Pawn), N = Own(Knight), B = Own(Bishop), Q = Own(Queen);
    if (is(4, 1, Q) && full(3, 2)) t -= 6;
    if (is(4, 1, Q) && full(5, 2)) t -= 3;
    if (is(3, 1, B) && full(2, 2) && full(4, 2)) t -= 10;
    if (is(6, 1, B) && full(5, 2) && full(7, 2)) t -= 10;
    if (is(2, 1, N) && full(3, 3) && full(4, 2)) t -= 7;
    if (is(7, 1, N) && full(6, 3) && full(5, 2)) t -= 7;
    const int q = QueenList[C][1];
    if (q != 0) {
        const int qr = Rel(q);
        if ((qr == 3 || qr == 6) && PieceMaterial[E] > 2500) t -= 9;
        if (qr == 4 || qr == 5) {
            if (is(2, 8, Opp(Knight))) t -= q == At(4, 4) ? 37 : 30;
            else if (PieceMaterial[E] > 2500) t -= 18;
        }
    }
    if (is(3, 2, P) && is(3, 3, N)) t -= (is(4, 4, P) || is(4, 5, Opp(Pawn))) ? 15 : 6;
    if (is(4, 2, P) && full(4, 3)) t -= is(3, 1, B) ? 15 : 2;
    if (is(5, 2, P) && full(5, 3)) t -= is(6, 1, B) ? 15 : 2;
    if (is(6, 1, B) && is(7, 2, P) && is(3, 4, Opp(Pawn)) && (is(6, 8, Opp(Bishop)) || is(7, 8, Opp(Knight)))) {
        if (is(2, 5, Opp(Pawn))) {
            if (is(1, 4, P)) t += 77;
            else if (is(3, 6, Opp(Pawn)) || is(3, 7, Opp(Pawn))) t += 42;
            else t += 82;
        } else {
            t += 65;
        }
        if (is(5, 3, P)) t += 7;
    }
}

void BoardPatterns() {
    int& t = TotalOf[C];
    auto is = [&](int f, int r, int code) { return Board[At(f, r)] == code; };
    const int r1 = RookList[C][1], r2 = RookList[C][2];
    if (r1 != 0 && r2 != 0) {
        if (Rel(r1) == 7 && Rel(r2) == 7 && Rel(KingSquare[E]) == 8) t += 8;
        if (Rel(r1) == 1 && Rel(r2) == 1) t += Abs(FileOf(r1) - FileOf(r2));
    }
    if (BishopList[C][1] != 0 && BishopList[C][2] != 0) t += 30;
    const int R = Own(Rook);
    const int k = KingSquare[C];
    auto pawnBelow5 = [&](int f) { return Low[C][f] < 5; };
    if (((is(1, 1, R) && pawnBelow5(1)) || (is(2, 1, R) && pawnBelow5(2))) && (k == At(2, 1) || k == At(3, 1))) t -= 65;
    if (((is(8, 1, R) && pawnBelow5(8)) || (is(7, 1, R) && pawnBelow5(7))) && (k == At(7, 1) || k == At(6, 1))) t -= 65;
    const int n = Own(Knight), b = Own(Bishop), op = Opp(Pawn);
    if (is(1, 8, n) && (is(1, 7, op) || is(3, 7, op))) t -= 80;
    if (is(8, 8, n) && (is(8, 7, op) || is(6, 7, op))) t -= 80;
    if (is(1, 7, b) && is(2, 6, op)) t -= 150;
    if (is(8, 7, b) && is(7, 6, op)) t -= 150;
}

bool AllBishopsOn(int side, int colourParity) {
    bool any = false;
    for (int i = 1; i <= PieceCount[side][Bishop]; ++i) {
        const int s = BishopList[side][i];
        if (s == 0) continue;
        any = true;
        if (((FileOf(s) + RankOf(s)) & 1) != colourParity) return false;
    }
    return any;
}

int BishopCount(int side) {
    int n = 0;
    for (int i = 1; i <= PieceCount[side][Bishop]; ++i) n += BishopList[side][i] != 0;
    return n;
}

} // namespace

int ShelterHere(int side, int king) {
    SetSide(side);
    const int f = FileOf(king), r = Rel(king);
    if (r > 4) return 0;
    static constexpr int kBase[9] = {0, 20, 20, 12, 0, 0, 12, 20, 20};
    int v = kBase[f];
    if (IsOwnPawn(king + Off(0, 1))) v += 35;
    else if (IsOwnPawn(king + Off(0, 2))) v += 21;
    if (Board[king + Off(0, 1)] == Own(Bishop)) v += 22;
    if (f == 1 || IsOwnPawn(king + Off(-1, 1))) v += 25;
    if (f == 8 || IsOwnPawn(king + Off(1, 1))) v += 25;
    if (r == 1) {
        const bool complete = IsOwnPawn(king + Off(0, 1)) && (f == 1 || IsOwnPawn(king + Off(-1, 1))) &&
                              (f == 8 || IsOwnPawn(king + Off(1, 1)));
        v += kRookShield[RooksOnFirst(C)][complete ? 0 : 1];
        if (f <= 2 || f >= 7) v += 20;
    } else {
        if (f <= 2 || IsOwnPawn(king - 10)) v += 20;
        if (f >= 7 || IsOwnPawn(king + 10)) v += 20;
    }
    const bool own = Low[C][f] != 9, opp = HighOpp[C][f] != 0;
    if (own && opp) v += 20;
    else if (!own) v += opp ? 15 : -12;
    else v += 8;
    v -= Storm(HighOpp[C][f] - r);
    for (int af : {f - 1, f + 1}) {
        if (af < 1 || af > 8) continue;
        if (Low[C][af] == 9) v -= 5;
        if (HighOpp[C][af] == 0) v -= 12;
        v -= Storm(HighOpp[C][af] - r);
    }
    return v;
}

namespace {
int ShelterWing(int side, bool kingSide) {
    SetSide(side);
    auto F = [&](int f) { return kingSide ? 9 - f : f; };
    auto pawn = [&](int f, int r) { return IsOwnPawn(At(F(f), r)); };
    const int mask = (pawn(1, 2) ? 1 : 0) | (pawn(1, 3) ? 2 : 0) | (pawn(2, 2) ? 4 : 0) | (pawn(2, 3) ? 8 : 0) |
                     (pawn(3, 2) ? 16 : 0);
    int v = kShieldTable[mask] + 40;
    if (!pawn(2, 2))
        for (int i = 1; i <= PieceCount[C][Bishop]; ++i) {
            const int b = BishopList[C][i];
            if (b == 0) continue;
            const int bf = F(FileOf(b)), br = Rel(b);
            if (bf == 2 && br == 2) v += 39;
            else if (Abs(bf - 2) == Abs(br - 2)) v += 18;
        }
    if (!pawn(3, 2) && (pawn(4, 3) || pawn(4, 4))) v += 8;
    v += kRookShield[RooksOnFirst(C)][pawn(2, 2) && pawn(1, 2) ? 0 : 1];
    const int la = Low[C][F(1)], lb = Low[C][F(2)], lc = Low[C][F(3)];
    if (la == 4) v += 20;
    else if (la == 9) v -= 5;
    if (lb == 4) v += 10;
    else if (lb == 9) v -= 5;
    if (lc == 3 || lc == 4) v += 5;
    else if (lc == 9) v -= 5;
    if (la == 9 && HighOpp[C][F(1)] == 0) v -= 30;
    for (int f = 1; f <= 3; ++f) v -= kStormTable[9 - HighOpp[C][F(f)]];
    return v;
}
} // namespace

int ShelterQueenSide(int side) { return ShelterWing(side, false); }
int ShelterKingSide(int side) { return ShelterWing(side, true); }

int KpkProbe() {
    const int strong = PawnMaterial[kWhite] != 0 ? kWhite : kBlack;
    const int weak = 1 - strong;
    int pawn = 0;
    for (int i = 1; i <= 8; ++i)
        if (PawnList[strong][i] != 0) pawn = PawnList[strong][i];
    auto rank = [&](int sq) { return strong == kWhite ? RankOf(sq) : 9 - RankOf(sq); };
    int pf = FileOf(pawn), pr = rank(pawn);
    int sf = FileOf(KingSquare[strong]), sr = rank(KingSquare[strong]);
    int wf = FileOf(KingSquare[weak]), wr = rank(KingSquare[weak]);
    if (pf > 4) {
        pf = 9 - pf;
        sf = 9 - sf;
        wf = 9 - wf;
    }
    const int s = SideToMove == strong ? 0 : 1;
    const int bit = KpkWin(sf - 1, sr - 1, wf - 1, wr - 1, pf - 1, pr - 1, s) ? 1 : 0;
    int v = 600 * bit + (Abs(wf - pf) + Abs(wr - (pr + 1)) - Abs(sf - wf) - Abs(sr - (pr + 1))) / 4 + 2 * pr;
    if (strong == kBlack) v = -v;
    if (SideToMove == kBlack) v = -v;
    return v;
}

int EvaluateNoPawns() {
    const int wp = PieceMaterial[kWhite], bp = PieceMaterial[kBlack];
    if (wp <= 300 && bp <= 300) return 0;
    int score[2] = {wp, bp};
    for (int side = 0; side < 2; ++side) score[side] -= 50 * BishopCount(side);
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        if (PieceMaterial[side] != 600 || PieceMaterial[other] >= 501) continue;
        const int nb = BishopCount(side);
        const bool light = AllBishopsOn(side, 1), dark = AllBishopsOn(side, 0);
        if ((nb == 2 && (light || dark)) || nb == 0) return 0;
        if (nb == 2 && BishopCount(other) == 0) score[side] += 60;
        if (nb == 1 && PieceMaterial[other] == 0) {
            const int k = KingSquare[other];
            const int corner = 30 * Abs(RankOf(k) - FileOf(k));
            score[side] += light ? corner : -corner;
        }
    }
    score[0] += 2 * KingSquareValue(KingSquare[kWhite]);
    score[1] += 2 * KingSquareValue(KingSquare[kBlack]);
    const int dist = Abs(FileOf(KingSquare[0]) - FileOf(KingSquare[1])) + Abs(RankOf(KingSquare[0]) - RankOf(KingSquare[1]));
    for (int side = 0; side < 2; ++side) {
        const int other = 1 - side;
        if (score[side] <= score[other]) continue;
        if (PieceMaterial[other] == 0) score[side] += 4000 - 2 * KingSquareValue(KingSquare[other]) - 4 * dist;
        else score[side] -= 4 * dist;
        break;
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 1; i <= PieceCount[side][Knight]; ++i)
            if (KnightList[side][i]) score[side] += KingSquareValue(KnightList[side][i]) - 100;
        for (int i = 1; i <= PieceCount[side][Rook]; ++i)
            if (RookList[side][i]) score[side] -= 10;
        for (int i = 1; i <= PieceCount[side][Queen]; ++i)
            if (QueenList[side][i]) score[side] += 100;
    }
    int d = score[0] - score[1];
    if (d >= -350 && d < -250) d = 3 * d + 700;
    else if (d >= -250 && d <= 250) d = d / 5;
    else if (d >= 251 && d <= 350) d = 3 * d - 700;
    return SideToMove == kWhite ? -d : d;
}

int ScaleScore(int s) {
    const int wAll = PawnMaterial[0] + PieceMaterial[0], bAll = PawnMaterial[1] + PieceMaterial[1];
    const int m = std::clamp(wAll - bAll, -200, 200);
    s += (6200 - PieceMaterial[0] - PieceMaterial[1]) * m / 10000;
    // Each rule is written for White; Black's rule works on the negated score.
    auto bothSides = [&](auto rule) {
        s = rule(kWhite, s);
        s = -rule(kBlack, -s);
    };
    bothSides([](int side, int v) {
        return (PawnMaterial[side] == 0 && PieceMaterial[side] == 300 && v > -30) ? v / 10 - 27 : v;
    });
    bothSides([](int side, int v) {
        if (PawnMaterial[side] != 0 || PieceMaterial[side] <= 300) return v;
        if (v >= 1 && v <= 120) return v / 4;
        if (v >= 121 && v <= 32766) return (PieceMaterial[side] == 600 && BishopCount(side) == 0) ? v / 2 : v - 90;
        return v;
    });
    bothSides([](int side, int v) {
        if (PawnMaterial[side] != 100) return v;
        if (v >= 1 && v <= 120) return 5 * v / 6;
        if (v >= 121 && v <= 32766) return v - 20;
        return v;
    });
    bothSides([](int side, int v) {
        if (PawnMaterial[side] != 100 || PieceMaterial[side] > 300 || v <= 0) return v;
        SetSide(side);
        const int other = 1 - side;
        int pawnFile = 0;
        for (int i = 1; i <= 8; ++i)
            if (PawnList[side][i]) pawnFile = FileOf(PawnList[side][i]);
        if (pawnFile != 1 && pawnFile != 8) return v;
        const int near = pawnFile == 1 ? 2 : 7;
        // Bishops of the colour opposite to the promotion corner cannot help.
        const int cornerParity = (pawnFile + (side == kWhite ? 8 : 1)) & 1;
        const bool wrongBishops = AllBishopsOn(side, 1 - cornerParity);
        const bool noBishop = BishopCount(0) == 0 && BishopCount(1) == 0;
        const bool bare = PawnMaterial[other] == 0 && PieceMaterial[other] == 0;
        const bool drawish =
            PieceMaterial[side] == 0 || (noBishop && Board[At(pawnFile, 7)] == Own(Pawn) && bare) || wrongBishops;
        const int k = KingSquare[other];
        if (drawish && (FileOf(k) == pawnFile || FileOf(k) == near) && Rel(k) >= 7) return v / 50;
        return v;
    });
    if (PieceMaterial[0] + PieceMaterial[1] == 600 &&
        ((AllBishopsOn(0, 0) && AllBishopsOn(1, 1)) || (AllBishopsOn(0, 1) && AllBishopsOn(1, 0)))) {
        if (s >= -9000 && s <= -200) s += 100;
        else if (s >= 200 && s <= 9000) s -= 100;
        else s /= 2;
    }
    return s;
}

int Evaluate() {
    if (PawnMaterial[0] == 0 && PawnMaterial[1] == 0) return EvaluateNoPawns();
    if (KpkBuilt && PawnMaterial[0] + PawnMaterial[1] + PieceMaterial[0] + PieceMaterial[1] == 100) return -KpkProbe();
    BuildTables();
    Trace = EvalTrace{};
    for (int side = 0; side < 2; ++side) {
        Sum[side] = SideSums{0, 0, 0, 0, 9, 0, {0, 0}, {false, false}};
        TotalOf[side] = AttackOf[side] = ShelterOf[side] = ThreatOf[side] = 0;
    }
    for (int side = 0; side < 2; ++side) {
        SetSide(side);
        PawnTerms();
    }
    Trace.bestPasser[0] = Sum[0].bestPasser;
    Trace.bestPasser[1] = Sum[1].bestPasser;
    LowFileAll = std::min(Sum[0].lowFile, Sum[1].lowFile);
    HighFileAll = std::max(Sum[0].highFile, Sum[1].highFile);
    for (int side = 0; side < 2; ++side) {
        SetSide(side);
        SideSums& me = Sum[side];
        if (PieceMaterial[E] == 0 && me.highFile > me.lowFile) me.end += 10 * (me.highFile - me.lowFile);
        TotalOf[side] += me.mid * PieceMaterial[E] / 3100 + (me.end + me.bestPasser) * (6200 - PieceMaterial[E]) / 3100;
    }
    for (int side = 0; side < 2; ++side) {
        SetSide(side);
        KingTerms();
        ShelterTerms();
    }
    if (PieceMaterial[0] != 0 || PieceMaterial[1] != 0) {
        for (int side = 0; side < 2; ++side) {
            SetSide(side);
            PieceTerms();
        }
    }
    for (int side = 0; side < 2; ++side) TotalOf[side] -= Sum[side].weight * ShelterOf[1 - side] / 100;
    if (Abs(FileOf(KingSquare[0]) - FileOf(KingSquare[1])) <= 2 && Abs(RankOf(KingSquare[0]) - RankOf(KingSquare[1])) <= 2) {
        AttackOf[0] += 5;
        AttackOf[1] += 5;
    }
    for (int side = 0; side < 2; ++side) {
        SetSide(side);
        KingAttack();
    }
    for (int side = 0; side < 2; ++side) {
        SetSide(side);
        const int before = TotalOf[side];
        if (!QueenSideLost[0] || !KingSideLost[0] || !QueenSideLost[1] || !KingSideLost[1]) OpeningPatterns();
        Trace.opening[side] = TotalOf[side] - before;
        BoardPatterns();
        Trace.patterns[side] = TotalOf[side] - before - Trace.opening[side];
    }
    const int me = SideToMove, you = 1 - SideToMove;
    int s = TotalOf[me] + 13 - TotalOf[you];
    if (ThreatOf[me] == 1) s += 8;
    else if (ThreatOf[me] >= 2) s += 80;
    if (ThreatOf[you] == 1) s -= 8;
    else if (ThreatOf[you] >= 2) s -= 150;
    int white = me == kWhite ? s : -s;
    white = ScaleScore(white);
    return me == kWhite ? -white : white;
}

int EvaluateNoisy() {
    int v = Evaluate();
    if (StandardStart && EngineState == 7 && WeakLevel > 0)
        v += static_cast<int>(RandomBelow(static_cast<std::uint32_t>(2 * WeakLevel + 1))) - WeakLevel;
    return v;
}

} // namespace zebb
