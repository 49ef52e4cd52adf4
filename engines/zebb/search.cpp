#include "search.h"

#include <algorithm>
#include <cstdlib>

#include "eval.h"
#include "hash.h"
#include "kpk.h"

namespace zebb {

std::uint32_t NodesLow = 0;
std::uint32_t NodesHigh = 0;
std::int64_t NodeLimit = 2147483646;
bool NodeLimitOn = false;
bool NodeLimitReached = false;
int PollInterval = 250;
int PollCountdown = 250;
bool Stop = false;
bool MoveNowAsked = false;
bool SearchAbandoned = false;
bool MateFound = false;
int IterDepth = 1;
int EvalEstimate[kMaxPly];
bool SingleReply[kMaxPly];
bool Revisit[kMaxPly];
int RepetitionAtPly[kMaxPly];
std::uint16_t PvTable[kMaxPly][kMaxPly];
int PvEnd[kMaxPly];
std::uint64_t NullMovesTried = 0;

std::uint64_t NodeTotal() { return static_cast<std::uint64_t>(NodesHigh) * 1000000000ULL + NodesLow; }

namespace {

// Rows 0 = null move, 1 pawn .. 6 king; columns 0 = no capture, 1 pawn .. 5 queen.
constexpr int kFutilityMargin[7][6] = {
    {500, 0, 0, 0, 0, 0},         {543, 449, 476, 429, 400, 600}, {557, 600, 531, 429, 534, 465},
    {500, 498, 400, 462, 407, 543}, {495, 400, 400, 400, 400, 600}, {600, 600, 459, 438, 400, 575},
    {600, 408, 458, 419, 400, 0},
};
// By the gap 1..11 between the bound and the lowered bound.
constexpr int kNullMaterialNeed[12] = {0, 700, 700, 1000, 1000, 1000, 1000, 1100, 1900, 2200, 2200, 2200};

constexpr int kMate = 32768;

void CountNode() {
    if (++NodesLow >= 1000000000u) {
        NodesLow = 0;
        ++NodesHigh;
    }
}

const MoveRec* LastMove() { return Ply >= 2 ? CurrentMove[Ply - 1] : nullptr; }
bool IsReal(const MoveRec* m) { return m != nullptr && m->from != 0; }
bool HasPieces(int side) { return PieceMaterial[side] != 0; }
bool AllMaterial() {
    return PawnMaterial[0] > 0 && PawnMaterial[1] > 0 && PieceMaterial[0] > 0 && PieceMaterial[1] > 0;
}

bool SameMove(const MoveRec& m, const std::uint8_t hint[2]) { return m.from == hint[0] && m.to == hint[1]; }

int Extension(int depth) {
    if (Ply < 3 || depth < 0) return depth;
    const MoveRec* last = LastMove();
    const MoveRec* before = CurrentMove[Ply - 2];
    if (SingleReply[Ply] && Ply < 4 * IterDepth) return depth + 1;
    if (!IsReal(last)) return depth;
    if ((depth == 0 || depth == 1) && IsReal(before) && last->to == before->to && last->captured != 0 &&
        before->captured != 0 && PieceValue[last->captured] == PieceValue[before->captured])
        return depth + 1;
    if (PieceMaterial[0] == 0 && PieceMaterial[1] == 0 && PieceValue[last->captured] >= 300) return depth + 1;
    if (PieceType[last->piece] == Pawn && KindOf(*last) != KindEnPassant) {
        const int to = last->to;
        const int rank = RankOf(to);
        const bool black = SideOf(last->piece) == kBlack;
        if (rank == 2 || rank == 7) return depth + 1;
        if (rank == 3 && black && depth >= 1 && PieceMaterial[kBlack] <= 300 && Board[to - 1] != WPawn)
            return depth + 1;
        if (rank == 6 && !black && depth >= 1 && PieceMaterial[kWhite] <= 300 && Board[to + 1] != BPawn)
            return depth + 1;
        if (rank == 4 && black && depth == 2 && PieceMaterial[kBlack] <= 300 && Board[to - 1] == 0 &&
            Board[to - 2] == 0 && Board[to - 12] != WPawn && Board[to + 8] != WPawn)
            return depth + 1;
        if (rank == 5 && !black && depth == 2 && PieceMaterial[kWhite] <= 300 && Board[to + 1] == 0 &&
            Board[to + 2] == 0 && Board[to + 12] != BPawn && Board[to - 8] != BPawn)
            return depth + 1;
    }
    return depth;
}

int Node(int alpha, int beta, int depth) {
    const int side = SideToMove, opp = XSide;
    // Node limit and input.
    if (NodeLimitOn && static_cast<std::int64_t>(NodeTotal()) >= NodeLimit) {
        Stop = NodeLimitReached = true;
        return alpha;
    }
    if (--PollCountdown <= 0) {
        PollInput();
        if (Stop) return alpha;
    }
    if (Ply >= kMaxPly - 1 || depth < -14) return -EvaluateNoisy();
    // Material draws.
    bool drawish = false;
    if (PawnMaterial[0] == 0 && PawnMaterial[1] == 0 && PieceMaterial[0] <= 300 && PieceMaterial[1] <= 300) {
        if (PieceMaterial[0] + PieceMaterial[1] <= 300) {
            if (alpha >= 0) DrawStop[Ply] = 1;
            return 0;
        }
        drawish = alpha >= 0;
    }
    if (PawnMaterial[side] == 0 && PieceMaterial[side] <= 300) {
        if (PieceMaterial[side] == 0 && alpha >= 0) {
            DrawStop[Ply] = 1;
            return 0;
        }
        if (PieceMaterial[side] == 300) drawish = alpha >= 0;
    }
    const int rep = RepetitionCount();
    RepetitionAtPly[Ply] = rep;
    if ((rep == 1 && Ply > 4) || rep >= 2) {
        if (alpha >= 0) DrawStop[Ply] = 1;
        return 0;
    }
    int n = Extension(depth);
    const MoveRec* last = LastMove();
    const bool lastReal = IsReal(last);
    if (n == 0 && lastReal && (InCheck[Ply - 1] || InCheck[Ply - 2] || last->captured != 0 || last->promotion != 0) &&
        HasPieces(side))
        FullWidthQuiesce[Ply] = true;
    if (KpkBuilt && PawnMaterial[0] + PawnMaterial[1] + PieceMaterial[0] + PieceMaterial[1] == 100) {
        const int v = KpkProbe();
        if (v >= -617 && v <= -601) {
            if (alpha >= 600) {
                DrawStop[Ply] = 1;
                return v;
            }
        } else if (v >= -17 && v <= 17) {
            if (alpha >= 17) {
                DrawStop[Ply] = 1;
                return v;
            }
            if (beta <= -17) return v;
        } else if (v >= 601 && v <= 617) {
            if (beta <= 600) return v;
        }
        if (n >= 1) n = depth - 1;
    }
    const int nAfterRules = n;
    int best = -kInfinity;
    if (Ply <= 2) BestMoveHint[Ply][0] = BestMoveHint[Ply][1] = 0;
    NullForbidden = false;
    StaticEval[Ply] = kNotComputed;
    int hashValue = 0, entryDepth = -12345;
    if (HashProbe(rep, n, beta, alpha, hashValue, entryDepth)) return hashValue;
    const int hashDepth = n;
    IsPv[Ply + 1] = IsPv[Ply];
    int a = alpha, b = beta;
    const bool inCheck = lastReal && Attacked(KingSquare[side], opp);
    InCheck[Ply] = inCheck ? 1 : 0;
    bool quiesce = !inCheck && n <= 0;
    if (inCheck) {
        FullWidthQuiesce[Ply] = false;
        if (depth >= 0) n = depth + 1;
    }
    if (PawnMaterial[side] == 0 && PieceMaterial[side] == 0 &&
        (PieceMaterial[opp] == 500 || PieceMaterial[opp] + 2 * PawnMaterial[opp] >= 800) && alpha >= -100)
        drawish = true;
    if (drawish) {
        const int cap = ChildDepth[Ply] / 4 + 1;
        if (n < cap) drawish = false;
        else n = cap;
    }
    if (StaticEval[Ply] == kNotComputed) {
        if (!inCheck && n > 0) {
            StaticEval[Ply] = static_cast<std::int16_t>(-EvaluateNoisy());
            EvalEstimate[Ply] = StaticEval[Ply];
        } else {
            int e = -EvalEstimate[Ply - 1];
            if (lastReal) {
                e -= PieceValue[last->captured];
                if (last->promotion != 0) e += 190 - PieceValue[last->promotion];
            }
            EvalEstimate[Ply] = e;
        }
    } else {
        EvalEstimate[Ply] = StaticEval[Ply];
    }
    bool frontier = false;
    if (depth == 1 && n == 1 && !inCheck && !IsPv[Ply] && AllMaterial() && EvalEstimate[Ply] < alpha - 180) {
        quiesce = true;
        frontier = true;
    }
    Revisit[Ply] = depth < n;
    bool done = false;
    if (quiesce) {
        int margin = 600;
        if (lastReal && last->promotion == 0 && StaticEval[Ply - 1] != kNotComputed)
            margin = kFutilityMargin[PieceType[last->piece]][PieceType[last->captured]];
        else if (!lastReal && StaticEval[Ply - 1] != kNotComputed)
            margin = kFutilityMargin[0][0];
        if (StaticEval[Ply] == kNotComputed &&
            ((a < EvalEstimate[Ply] + margin && EvalEstimate[Ply] - margin < b) || !HasPieces(0) || !HasPieces(1))) {
            StaticEval[Ply] = static_cast<std::int16_t>(-EvaluateNoisy());
            EvalEstimate[Ply] = StaticEval[Ply];
        }
        const int v = EvalEstimate[Ply];
        best = v;
        if (StaticEval[Ply] != kNotComputed && -EvalEstimate[Ply] - EvalEstimate[Ply - 1] >= -4) Revisit[Ply] = true;
        if (v >= b) done = true;
        else if (v > 899 && std::abs(EvalEstimate[1]) < 400) return v;
        else if (v > a) a = v;
    }
    int verify = -1000;
    if (!done && n > 0 && !inCheck && HasPieces(side) && !NullForbidden && b < 32666 && lastReal && !IsPv[Ply]) {
        const int ee = EvalEstimate[Ply] - 26;
        int nb = b;
        const int gap = b - ee;
        const int ownPieces = PieceMaterial[side];
        if ((n == 2 || n == 3) && gap >= 1 && gap <= 11 && ownPieces - PawnMaterial[side] >= kNullMaterialNeed[gap])
            nb = ee;
        const bool tryNull = (n >= 4 && ee >= b) || (n == 3 && ee >= nb) || (n == 2 && ownPieces >= 900 && ee >= nb) ||
                             (n == 1 && ownPieces >= 900 && EvalEstimate[Ply] - 501 >= b && !InCheck[Ply - 1]);
        if (tryNull) {
            int r = (PieceMaterial[opp] < 900 && n == 3) ? 2 : 3;
            verify = n - 3;
            if (EvalEstimate[Ply] > 600 && n > 4 && ownPieces >= 900 && PieceMaterial[opp] <= 300) {
                r = 4;
                verify = n - 5;
            }
            if (verify < 1 && ownPieces < 900 && n > 2) verify = 1;
            FullWidthQuiesce[Ply + 1] = n >= 2 && n <= r;
            SingleReply[Ply + 1] = false;
            ++NullMovesTried;
            MakeNullMove();
            BestMoveHint[Ply + 1][0] = BestMoveHint[Ply + 1][1] = 0;
            const int v = -Search(-nb, -nb + 1, n - r);
            UnmakeNullMove();
            if (Stop) return alpha;
            if (v >= b && !MateFound) {
                if (verify < 1) return b;
            } else {
                verify = -1000;
                if (nb <= v && v < b && b - nb <= 11 && !MateFound &&
                    ownPieces - PawnMaterial[side] >= kNullMaterialNeed[b - nb])
                    return b;
            }
        }
    }
    if (!done) {
        GenMargin = 0;
        if (quiesce) {
            if (AllMaterial()) GenMargin = frontier ? 100 : a - EvalEstimate[Ply] - 200;
            GenMargin = std::max(GenMargin, 100);
        }
        GenerateMoves(quiesce && !FullWidthQuiesce[Ply] && !frontier);
        const int count = MoveCount[TreePly + 1];
        MoveRec* moves = LevelMoves();
        SingleReply[Ply + 1] = inCheck && count == 1;
        int list[kLevelSize + 1];
        std::uint8_t tested[kLevelSize + 1] = {}; // 0 untested, 1 legal, 2 illegal
        for (int i = 1; i <= count; ++i) list[i] = i;
        SortPositive(list);
        DrawStop[Ply + 1] = 0;
        ChildDepth[Ply + 1] = std::max(1, n - 1);
        int legal = 0;
        const int passes = n <= 0 ? 1 : n;
        bool stopAll = false;
        for (int k = 1; k <= passes && !stopAll; ++k) {
            if (k > 1 && k == passes - 1) k = passes;
            int failedHigh = 0;
            for (int i = 1; i <= count; ++i) {
                const int at = list[i];
                MoveRec& m = moves[at - 1];
                IsPv[Ply + 1] = i == 1 ? IsPv[Ply] : false;
                if (tested[at] == 2) continue;
                if (quiesce && KindOf(m) == KindNormal && PieceType[m.piece] != King && m.promotion == 0 &&
                    SeeLoses(m.from, m.to))
                    continue;
                MakeMove(m);
                if (tested[at] == 0) {
                    if (Attacked(KingSquare[side], SideToMove)) {
                        tested[at] = 2;
                        m.score = -kInfinity;
                        UnmakeMove(m);
                        continue;
                    }
                    tested[at] = 1;
                    ++legal;
                }
                BestMoveHint[Ply + 1][0] = m.replyFrom;
                BestMoveHint[Ply + 1][1] = m.replyTo;
                FullWidthQuiesce[Ply + 1] = false;
                int v;
                const bool quiet = m.captured == 0;
                if (n < 2) {
                    v = -Search(-b, -a, n - 1);
                } else if (n == 2 && k == 2 && depth == 2 && !IsPv[Ply + 1] && quiet &&
                           PieceType[m.promotion] != Queen && m.revisit == 0 && !MateFound && m.score < a - 300) {
                    v = m.score;
                } else if (n >= 3 && k == n && nAfterRules == depth && i > 3 && !IsPv[Ply + 1] && quiet &&
                           !IsNewMove(m) && !MateFound) {
                    v = -Search(-b, -a, k - 2);
                    if (v > a && !Stop) v = -Search(-b, -a, k - 1);
                } else {
                    v = -Search(-b, -a, k - 1);
                }
                if (Stop) {
                    UnmakeMove(m);
                    return alpha;
                }
                m.replyFrom = BestMoveHint[Ply + 1][0];
                m.replyTo = BestMoveHint[Ply + 1][1];
                m.score = v;
                m.revisit = Revisit[Ply + 1] ? 1 : 0;
                best = std::max(best, v);
                if (v > a) {
                    a = v;
                    BestMoveHint[Ply][0] = m.from;
                    BestMoveHint[Ply][1] = m.to;
                    if (!lastReal || m.to != last->to) {
                        if (v < b) {
                            Killer3[Ply][0] = m.from;
                            Killer3[Ply][1] = m.to;
                        } else if (!SameMove(m, Killer1[Ply])) {
                            Killer2[Ply][0] = Killer1[Ply][0];
                            Killer2[Ply][1] = Killer1[Ply][1];
                            Killer1[Ply][0] = m.from;
                            Killer1[Ply][1] = m.to;
                            if (quiet) HistoryAdd(m.piece, m.to);
                        }
                    }
                    PvTable[Ply][Ply] = PvCode(m);
                    for (int j = Ply + 1; j <= PvEnd[Ply + 1]; ++j) PvTable[Ply][j] = PvTable[Ply + 1][j];
                    PvEnd[Ply] = std::max(Ply, PvEnd[Ply + 1]);
                }
                UnmakeMove(m);
                if (v >= kInfinity - Ply - k || (!MateFound && v > 32665) || DrawStop[Ply + 1]) {
                    stopAll = true;
                    break;
                }
                if (v >= b) {
                    failedHigh = i;
                    break;
                }
            }
            if (stopAll) break;
            if (!quiesce && legal == 0) {
                best = inCheck ? Ply - kMate : 0;
                break;
            }
            if (k < passes) {
                if (best <= k + Ply - kInfinity || (!MateFound && best < -32665) || (k == verify && best >= b)) break;
                const int p = k < entryDepth ? 2 : 1;
                if (failedHigh > p) MoveToFront(list, p, failedHigh);
                else if (failedHigh == 0) PickBest(list, p);
                a = alpha;
                b = beta;
                best = -kInfinity;
            }
        }
        if (!quiesce && legal == 0 && !stopAll) best = inCheck ? Ply - kMate : 0;
    }
    DepthDone[Ply] = depth;
    int h = hashDepth;
    bool store = true;
    if (h < 1) {
        if (inCheck) {
            if (h == 0) h = -1;
            store = false;
        } else {
            const bool hint = BestMoveHint[Ply][0] != 0;
            bool equalRecapture = false;
            if (hint && lastReal && BestMoveHint[Ply][1] == last->to && last->captured != 0)
                equalRecapture = PieceValue[Board[last->to]] == PieceValue[last->captured];
            if (best >= beta && hint && !equalRecapture) h = 1;
            else if (FullWidthQuiesce[Ply]) h = 0;
            else h = -1;
        }
    }
    if (store) {
        if (!Stop) HashStore(best, alpha, beta, rep, h);
        if (drawish && ((alpha >= 0 && best < 1) || (alpha >= -100 && best < -800))) DrawStop[Ply] = 1;
    }
    return best;
}

} // namespace

int Search(int alpha, int beta, int depth) {
    ++Ply;
    PvEnd[Ply] = Ply - 1;
    CountNode();
    const int v = Node(alpha, beta, depth);
    --Ply;
    return v;
}

int RepetitionCount() {
    const int idx = GamePly + TreePly;
    if (FiftyHistory[idx] < 4) return 0;
    int count = 0;
    // HashHistory[j] holds the key of the position before move j.
    for (int j = idx - 2; j >= 2 && FiftyHistory[j] >= 2; j -= 2)
        if (HashHistory[j - 1] == HashKey) ++count;
    return count;
}

void HistoryAdd(int piece, int to) {
    History[piece][to] += 1;
    HistoryMax = std::max(HistoryMax, History[piece][to]);
    int s = 0;
    while ((HistoryMax >> s) > 5) ++s;
    HistoryShift = s;
}

bool IsNewMove(const MoveRec& move) {
    if (Ply < 3) return false;
    const int level = Ply - 2;
    const MoveRec* list = &MoveStack[MoveStart[level]];
    for (int i = 0; i < MoveCount[level]; ++i)
        if (list[i].piece == move.piece && list[i].from == move.from && list[i].to == move.to) return false;
    const MoveRec* previous = CurrentMove[Ply - 2];
    if (previous != nullptr && previous->from != 0 && move.from == previous->to && move.to == previous->from)
        return false;
    return true;
}

std::uint16_t PvCode(const MoveRec& m) {
    // Castling takes the pawn's type, which no promotion has.
    const int kind = KindOf(m) == KindQueenCastle || KindOf(m) == KindKingCastle ? Pawn : PieceType[m.promotion];
    return static_cast<std::uint16_t>(kind * 10000 + m.from * 100 + m.to);
}

std::string PvCodeToText(std::uint16_t code) {
    const int from = code / 100 % 100, to = code % 100, promo = code / 10000;
    if (promo == Pawn) return CastlingText(from, to);
    std::string text;
    text += static_cast<char>('a' + from / 10 - 1);
    text += static_cast<char>('0' + from % 10);
    text += static_cast<char>('a' + to / 10 - 1);
    text += static_cast<char>('0' + to % 10);
    if (promo) text += "01nbrq6789"[promo];
    return text;
}

} // namespace zebb
