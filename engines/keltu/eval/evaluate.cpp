// The positional bonus of one side S against the other side O.
#include "eval/evaluate.h"

#include <algorithm>
#include <cstdlib>

#include "eval/eval_tables.h"

namespace keltu {

using namespace evaltables;

void selectEvalSlots(SearchState& s, const Board& b) {
    s.evalCacheSlot = &s.hash.evalSlot(b.hashKey[0]);
    s.pawnCacheSlot = &s.hash.pawnSlot(b.pawnKey[0]);
}

namespace {

constexpr int queenSteps[8] = {1, 11, 10, 9, -1, -11, -10, -9};
constexpr int diagonalSteps[4] = {9, 11, -9, -11};

// One evaluation of side S: the board, the two colours and the derived values.
class SideEvaluation {
public:
    SideEvaluation(SearchState& st, const Board& b, int side)
        : st(st), b(b), S(side), O(side ^ 1), PS(std::min(b.piecePoints[side], 30)),
          PO(std::min(b.piecePoints[side ^ 1], 30)), KO(b.kingSquare[side ^ 1]), KS(b.kingSquare[side]),
          fileKO(fileOf[b.kingSquare[side ^ 1]]), step(pawnStep[side]), toMove(b.side == side),
          offSide(side != st.rootSide) {}

    EvalTerms t;
    int compute();

private:
    SearchState& st;
    const Board& b;
    const int S, O, PS, PO, KO, KS, fileKO, step;
    const bool toMove;   // S is to move
    const bool offSide;  // S is the side opposite to the one the engine searches for
    int queenNear = 0, knightNear = 0, bishopNear = 0, rookNear = 0, undevelopedMinors = 0;

    // Square of S's relative rank `rank` on `file`.
    int own(int file, int rank) const { return S == WHITE ? 10 * rank + file : 10 * (9 - rank) + file; }
    // Squares one step past the board edge read as empty.
    int at(int sq) const { return static_cast<unsigned>(sq) < 89u ? b.squares[sq] : 0; }
    bool isS(int sq, int type) const { return at(sq) == type + 8 * S; }
    bool isO(int sq, int type) const { return at(sq) == type + 8 * O; }
    bool ownsS(int sq) const { return b.squares[sq] != 0 && (b.squares[sq] >> 3) == S; }
    bool ownsO(int sq) const { return b.squares[sq] != 0 && (b.squares[sq] >> 3) == O; }
    int type(int sq) const { return b.squares[sq] & 7; }
    bool defendedByO(int sq) const { return b.pawnAttacks[O][sq] > 0; }
    bool attackedByS(int sq) const { return b.pawnAttacks[S][sq] > 0; }
    bool onKingWing(int sq) const { return wingOf[sq] == wingOf[KO]; }
    int rel(int sq) const { return relativeRank[S][sq]; }
    // No O pawn can ever defend `sq`.
    bool undefendable(int sq) const { return (supportMask[O][sq] & b.pawnBits[O]) == 0; }
    // An O pawn whose square towards S is not defended by O's pawns either.
    bool loosePawn(int sq) const { return !defendedByO(sq) && !defendedByO(sq - step); }
    // The first occupied square from `sq` along `d`, 0 when none.
    int nextPiece(int sq, int d) const {
        for (sq += d; onBoard[sq]; sq += d)
            if (at(sq)) return sq;
        return 0;
    }
    static bool bothIn(int a, int b, int lo, int hi) { return a >= lo && a <= hi && b >= lo && b <= hi; }

    void centrePawnAttacks();
    void castlingShelter();
    void eFilePin();
    void queens();
    void enemyKnights();
    void knights();
    void rooks();
    void enemyBishops();
    void bishops();
    void earlyQueenAndPair();
    void enemyPawnWeaknesses();
    void pawns();
    void piecesAndPatterns();
    void kingAttack();
    void ownKing();
    void attackCoordination();
};

void SideEvaluation::centrePawnAttacks() {
    const int* a = b.pawnAttacks[S];
    if (S == WHITE)
        t.patc += 15 * (a[54] + a[55]) + 8 * (a[44] + a[45] + a[64] + a[65]);
    else
        t.patc += 15 * (a[44] + a[45]) + 8 * (a[54] + a[55] + a[34] + a[35]);
    if (b.pawnsOnFile[S][4]) t.patc += 15;
    if (b.pawnsOnFile[S][5]) t.patc += 20;
}

void SideEvaluation::castlingShelter() {
    if (PO < 20 || !b.canCastleShort[S] || at(own(6, 1)) || at(own(7, 1))) return;
    const bool hPawn = isS(own(8, 2), PAWN) || isS(own(8, 3), PAWN);
    const bool gGuard = isS(own(7, 2), PAWN) || (isS(own(7, 2), BISHOP) && isS(own(7, 3), PAWN));
    if (hPawn && gGuard) t.pr = toMove ? 30 : 10;
}

void SideEvaluation::eFilePin() {
    if (fileKO != 5 || PS < 20 || b.rooks[S][0] == 0 || b.pawnsOnFile[S][5] || b.pawnsOnFile[O][5]) return;
    bool minor = false, queen = false;
    for (int rank = 3; rank <= 6; ++rank) {
        const int sq = own(5, rank);
        if (!at(sq)) continue;
        if (isO(sq, KNIGHT) || isO(sq, BISHOP)) minor = true;
        else if (isO(sq, QUEEN)) queen = true;
        else break;
    }
    int amount = minor ? (queen ? 70 : 30) : queen ? 33 : 0;
    if (!amount) return;
    if (isS(own(5, 1), ROOK) && !at(own(5, 2))) amount *= toMove ? 5 : 4;
    else if (!queen && isS(own(5, 2), QUEEN)) amount *= 4;
    else if (toMove && !at(own(5, 1)) && isS(own(6, 1), ROOK) && !at(own(5, 2))) amount *= 4;
    t.clavadas += amount;
}

void SideEvaluation::queens() {
    for (int i = 1; i <= b.queens[S][0]; ++i) {
        const int q = b.queens[S][i];
        t.pd += queenCentre[q] + (onKingWing(q) ? 7 : 0);
        const int distance = st.kingDistance[q][KO];
        bool near = distance < 4;
        const bool mayReach = distance <= 5 && (st.nearZone2[KO][q] || onKingWing(q));
        for (int d : queenSteps) {
            for (int sq = q + d; onBoard[sq] && !at(sq); sq += d) {
                const int w = st.queenReachWeight[KO][sq];
                t.ataque += defendedByO(sq) ? w / 2 : w;
                if (mayReach && st.kingDistance[sq][KO] <= 2) near = true;
            }
        }
        if (near) ++queenNear;
    }
}

void SideEvaluation::enemyKnights() {
    const int towardsS = -2 * step;
    for (int i = 1; i <= b.knights[O][0]; ++i) {
        const int n = b.knights[O][i];
        if (attackedByS(n)) t.pc += 20;
        if (rimSquare[n]) {
            if (!cornerSquare[n]) {
                t.rinconesFeos += 63;
            } else if (rel(n) == 1 && isS(n + step, PAWN) &&
                       (wingOf[KS] == wingOf[n] || b.rooks[S][0] > 0)) {
                t.rinconesFeos += 200;
            } else {
                t.rinconesFeos += 83;
            }
        }
        if (relativeRank[O][n] == 1) ++undevelopedMinors;
        if (relativeRank[O][n] <= 4) {  // in O's own half
            const int left = n + towardsS - 1, right = n + towardsS + 1;
            if (onBoard[left] && onBoard[right] && attackedByS(left) && attackedByS(right)) t.pc += 5;
        }
    }
}

void SideEvaluation::knights() {
    for (int i = 1; i <= b.knights[S][0]; ++i) {
        const int n = b.knights[S][i];
        if (PS >= 13 && onKingWing(n)) t.pc += 7;
        t.pc += knightSquareTable[S][n];
        if (knightOutpostCentre[S][n]) t.pc += 4 * b.pawnAttacks[S][n];
        const bool nearKing = st.nearZone2[KO][n] != 0;
        if (PS >= 8 && (knightOutpostZone[S][n] || nearKing) && rel(n) != 8 &&
            (supportMask[O][n + step] & b.pawnBits[O]) == 0) {
            if (attackedByS(n)) {
                t.pc += isO(n + step, PAWN) || b.pawnAttacks[S][n] >= 2 ? PS * 13 / 8 : PS * 9 / 8;
                if (PS >= 16 && nearKing) {
                    t.ataque += PS;
                    ++knightNear;
                }
            } else {
                t.pc += PS / 2;
                if (PS >= 16 && nearKing) t.ataque += PS / 2;
            }
        }
        for (const int* target = st.knightTargets[n]; *target; ++target) {
            const int sq = *target;
            if (!ownsO(sq)) continue;
            switch (type(sq)) {
            case ROOK:
            case QUEEN:
            case KING: t.choques += 28; break;
            case BISHOP: t.choques += 18; break;
            case PAWN:
                if (loosePawn(sq)) t.choques += undefendable(sq) ? 22 : 10;
                break;
            default: break;
            }
        }
    }
}

void SideEvaluation::rooks() {
    const int kf = fileKO;
    int onSeventh = 0, onEighth = 0;
    for (int i = 1; i <= b.rooks[S][0]; ++i) {
        const int r = b.rooks[S][i];
        const int f = fileOf[r];
        const bool wing = onKingWing(r);
        bool near = false;
        if (PS >= 19 && wing) t.pt += 6;
        if (defendedByO(r)) t.pt -= 20;
        if (rel(r) >= 7) ++onSeventh;
        if (rel(r) == 8) ++onEighth;

        const int ownPawns = b.pawnsOnFile[S][f], enemyPawns = b.pawnsOnFile[O][f];
        const int apart = std::abs(f - kf);
        const bool sameEdge = bothIn(f, kf, 7, 8) || bothIn(f, kf, 1, 2);
        if (ownPawns == 0 && enemyPawns == 0) {
            t.pt += 34;
            if (PS >= 15) {
                if (apart > 1 && f != 4 && f != 5) {
                    if (wing) t.ataque += PS;
                } else if (apart <= 1) {
                    t.ataque += sameEdge ? PS * 2 : PS * 4 / 3;
                }
            }
        } else if (ownPawns == 0) {
            t.pt += 17;
            if (PS >= 15 && wing) t.ataque += apart > 1 ? PS * 2 / 3 : sameEdge ? PS * 4 / 3 : PS;
        } else if (ownPawns == 1 && rel(r) == 3 && isS(r - step, PAWN) && wing && PS >= 15) {
            t.ataque += PS * 2 / 3;
        } else if (enemyPawns == 0 && ownPawns <= 1) {
            t.pt += 6;
        }

        for (int d : {-1, 1}) {
            int sq = r + d;
            for (; onBoard[sq] && !at(sq); sq += d) {
                t.pt += rookSideReach[sq];
                const int w = st.rookRankWeight[KO][sq];
                t.ataque += defendedByO(sq) ? w / 2 : w;
            }
            if (!onBoard[sq] || !ownsO(sq)) continue;
            t.ataque += st.rookRankWeight[KO][sq];
            if (type(sq) == PAWN) {
                if (undefendable(sq)) t.pp += 6;
            } else if (!defendedByO(sq)) {
                t.choques += 6;
            }
        }

        for (int d : {10, -10}) {
            int sq = r + d;
            for (; onBoard[sq] && !at(sq); sq += d) {
                const int reach = rookFileReach[PS < 13 ? 1 : 0][sq];
                const int w = st.rookFileWeight[KO][sq];
                const bool guarded = defendedByO(sq);
                t.pt += guarded ? reach / 2 : reach;
                t.ataque += guarded ? w / 2 : w;
                if (queenNear && d == step && st.kingDistance[sq][KO] <= 2 && std::abs(fileOf[sq] - kf) <= 1)
                    near = true;
            }
            if (!onBoard[sq]) continue;
            const int p = sq;
            if (ownsS(p)) {
                if (toMove && (type(p) == KNIGHT || type(p) == BISHOP)) {
                    const int beyond = nextPiece(p, d);
                    if (beyond && (isO(beyond, QUEEN) || isO(beyond, KING))) t.choques += 35;
                } else if (type(p) == PAWN && defendedByO(p)) {
                    t.pt += 15 + (onKingWing(p) ? 5 : 0);
                }
                if (d == 10 && type(p) == ROOK && ownPawns == 0)
                    t.pt += enemyPawns ? PS / 2 + 16 : PS + 25;
                continue;
            }
            if (type(p) == KNIGHT || type(p) == BISHOP) {
                const int beyond = nextPiece(p, d);
                if (beyond && (isO(beyond, QUEEN) || isO(beyond, KING))) {
                    if (!defendedByO(p) || attackedByS(p)) {
                        t.clavadas += 37;
                        if (cornerSquare[r] && kingAdjacent[r][p]) t.otros += 250;
                    } else {
                        t.clavadas += 23;
                    }
                }
            }
            if (type(p) == QUEEN || (!defendedByO(p) && (type(p) != PAWN || !defendedByO(p - step)))) {
                t.choques += 20;
                t.ataque += st.rookFileWeight[KO][p];
            }
        }
        if (near) ++rookNear;
    }
    if (onEighth >= 2 && relativeRank[O][KO] <= 2) t.ataque += PS * 5 - 50;
    if (b.queens[S][0] > 0 && rel(b.queens[S][1]) == 7) ++onSeventh;
    onSeventh = std::min(onSeventh, 2);
    const std::uint64_t secondRank = S == WHITE ? 0xFF00000000000000ull >> 8 : 0xFF00ull;
    const int pawnsAtHome = (b.pawnBits[O] & secondRank) != 0 ? 1 : 0;
    if (relativeRank[O][KO] <= 2) t.pt += rookSeventh[pawnsAtHome][onSeventh];
    else if (pawnsAtHome) t.pt += rookSeventhKingAway[onSeventh];
}

void SideEvaluation::enemyBishops() {
    for (int i = 1; i <= b.bishops[O][0]; ++i) {
        const int sq = b.bishops[O][i];
        if (attackedByS(sq)) t.choques += 20;
        if (relativeRank[O][sq] == 1) {
            ++undevelopedMinors;
            t.rinconesFeos += PO * 13 / 8;
        }
        bool trapped;
        if (O == WHITE)
            trapped = (sq == 71 && isS(62, PAWN) && isS(73, PAWN)) || (sq == 78 && isS(67, PAWN) && isS(76, PAWN));
        else
            trapped = (sq == 21 && isS(32, PAWN) && isS(23, PAWN)) || (sq == 28 && isS(37, PAWN) && isS(26, PAWN));
        if (trapped) t.otros += 450;
    }
}

void SideEvaluation::bishops() {
    const bool edgeKing = fileKO <= 2 || fileKO >= 7;
    for (int i = 1; i <= b.bishops[S][0]; ++i) {
        const int bs = b.bishops[S][i];
        bool near = false;
        t.pa += bishopSquare[bs];
        if (attackedByS(bs) && rel(bs) == 6 && PS >= 13 && fileOf[bs] >= 3 && fileOf[bs] <= 6) t.pa += PS;
        for (int d : diagonalSteps) {
            int sq = bs + d;
            for (; onBoard[sq]; sq += d) {
                const bool guarded = defendedByO(sq);
                const int reach = bishopReach[sq], w = st.bishopReachWeight[KO][sq];
                t.pa += guarded ? reach / 2 : reach;
                t.ataque += guarded ? w / 2 : w;
                if (queenNear) {
                    const bool edgeSquare = fileOf[sq] <= 2 || fileOf[sq] >= 7;
                    if (st.kingDistance[sq][KO] <= 2 && !guarded && (edgeSquare || edgeKing)) near = true;
                    if (kingAdjacent[sq][KO] && (!castledZone[O][KO] || fileOf[sq] == fileKO)) near = true;
                }
                if (at(sq)) break;
            }
            if (!onBoard[sq]) continue;
            const int p = sq;
            if (ownsS(p)) {
                if (toMove && discoverer[at(p)]) {
                    const int beyond = nextPiece(p, d);
                    if (beyond && (isO(beyond, ROOK) || isO(beyond, QUEEN) || isO(beyond, KING))) t.choques += 35;
                }
                continue;
            }
            const int kind = type(p);
            if (kind == KNIGHT || kind == ROOK || kind == QUEEN || kind == KING) {
                const int beyond = nextPiece(p, d);
                if (beyond && (isO(beyond, ROOK) || isO(beyond, QUEEN) || isO(beyond, KING)))
                    t.clavadas += defendedByO(p) && !attackedByS(p) ? 28 : 40;
                t.choques += kind == KNIGHT ? (defendedByO(p) ? 14 : 29) : 37;
            } else if (kind == PAWN && loosePawn(p)) {
                t.choques += 14;
            }
        }
        if (near) ++bishopNear;
    }
}

void SideEvaluation::earlyQueenAndPair() {
    if (undevelopedMinors >= 2 && b.queens[O][0] > 0 && relativeRank[O][b.queens[O][1]] != 1)
        t.pd += earlyQueen[std::min(undevelopedMinors, 8)];
    if (b.bishops[S][0] >= 2) t.pa += 77 - PS;
}

void SideEvaluation::enemyPawnWeaknesses() {
    PawnCacheEntry* slot = st.pawnCacheSlot;
    if (slot) {
        if (slot->key == b.pawnKey[1]) {
            if (slot->value[S] >= 0) {
                t.pp += slot->value[S];
                return;
            }
        } else {
            slot->value[O] = -1;
        }
    }
    int weak = 0;
    const int* onFile = b.pawnsOnFile[O];
    for (int f = 1; f <= 8; ++f) {
        if (onFile[f] >= 2) weak += (onFile[f] - 1) * doubledByFile[f];
        if (onFile[f - 1] == 0 && onFile[f + 1] == 0) weak += onFile[f] * isolatedByFile[f];
    }
    for (int i = 1; i <= b.pawns[O][0]; ++i) {
        const int p = b.pawns[O][i];
        if (undefendable(p)) weak += b.pawnsOnFile[S][fileOf[p]] ? 12 : 20;
    }
    t.pp += weak;
    if (slot) {
        slot->key = b.pawnKey[1];
        slot->value[S] = static_cast<std::int16_t>(weak);
    }
}

void SideEvaluation::pawns() {
    int rams = 0;
    const bool sHasQueen = b.queens[S][0] > 0;
    for (int i = 1; i <= b.pawns[S][0]; ++i) {
        const int p = b.pawns[S][i];
        const int f = fileOf[p], front = p + step, rank = rel(p);
        if (isO(front, PAWN)) ++rams;
        const bool passed = (frontSpan[S][p] & b.pawnBits[O]) == 0;
        const bool neighbours = b.pawnsOnFile[S][f - 1] + b.pawnsOnFile[S][f + 1] > 0;
        const bool supported = neighbours && (attackedByS(p) || attackedByS(front));
        if (!passed) {
            if (neighbours) {
                t.pp += pawnNeighbourBonus[S][p];
                if (!at(front)) t.otros += 3;
            } else if (PO < 11) {
                t.pp += pawnAloneBonus[S][p];
            }
        } else {
            int base = supported ? passedProtected[rank] : neighbours ? passedNeighbour[rank] : passedAlone[rank];
            if (const int behind = nextPiece(p, -step)) {
                if (isS(behind, ROOK)) base += base / 4;
                else if (isO(behind, ROOK)) base -= base / 5;
            }
            if (const int ahead = nextPiece(p, step)) {
                if (isS(ahead, ROOK)) base += base / 5;
                else if (!at(front) && (isO(ahead, ROOK) || type(ahead) == PAWN)) base -= base / 5;
            }
            if (rank >= 6) {
                if (kingAdjacent[KS][p]) {
                    base += base / 3;
                } else if (sHasQueen && PO == 10 && b.queens[O][0] > 0 && rel(b.queens[S][1]) >= 7 &&
                           kingAdjacent[b.queens[S][1]][p]) {
                    base += base / 2;
                }
            }
            if (at(front)) base /= 2;
            bool racing = false;
            if (PO == 0) {
                const int z = promotionSquare[S][p];
                const int d = st.kingDistance[KO][z];
                int lead = (toMove ? 1 : 0) - st.kingDistance[p][z] + d;
                if (fileOf[KS] == f && rel(KS) >= rank) --lead;
                racing = lead > 1 || (rel(KS) >= 7 && st.kingDistance[KS][z] <= d &&
                                      st.kingDistance[KS][p] <= st.kingDistance[KO][p] + (toMove ? 1 : 0));
            }
            t.ppas += racing ? base * 5 : base;
        }
        if (PS >= 13 && st.nearZone2[KO][p])
            t.ataque += (supported && !at(front)) || st.kingDistance[p][KO] <= 2 ? 25 : 5;
    }
    if (offSide) t.otros += 4 * rams;
    if (PO <= 15 && b.knights[O][0] == 0 && b.knights[S][0] > 0)
        t.pc += (15 - PO) * knightVsNoKnight[std::min(rams, 8)] / 6;
}

void SideEvaluation::piecesAndPatterns() {
    if (PS < 10) return;
    if (b.knights[S][0] + b.bishops[S][0] >= b.knights[O][0] + b.bishops[O][0] + 2) t.otros += PS * 3 + 30;

    // Squares of O's relative ranks.
    auto theirs = [&](int file, int rank) { return own(file, 9 - rank); };
    if (b.canCastleShort[O]) {
        if (!isO(theirs(6, 2), PAWN)) t.pr += PS * 5 / 3;
        if (at(KO + 1) && at(KO - step)) t.pr += 10;
    }
    if (!b.canCastleShort[O] && !b.canCastleLong[O]) {
        bool shutIn = false;
        if (relativeRank[O][KO] == 1) {
            const int d = fileKO >= 5 ? 1 : -1;
            for (int sq = KO + d; onBoard[sq] && b.pawnsOnFile[O][fileOf[sq]]; sq += d)
                if (isO(sq, ROOK)) {
                    shutIn = true;
                    break;
                }
        }
        if ((isO(theirs(8, 2), ROOK) && isO(theirs(8, 3), PAWN) && isO(theirs(7, 2), PAWN)) ||
            (isO(theirs(1, 2), ROOK) && isO(theirs(1, 3), PAWN) && isO(theirs(2, 2), PAWN)))
            shutIn = true;
        if (shutIn) t.pt += PS * 3;
        if (relativeRank[O][KO] != 1 && ((KO == theirs(4, 2) && isO(theirs(3, 1), BISHOP)) ||
                                         (KO == theirs(5, 2) && isO(theirs(6, 1), BISHOP))))
            t.pr += PS * 3 - 10;
    }
    if (st.opponentHuman && b.pawns[O][0] == 8 && offSide &&
        (b.pawnAttacks[S][own(4, 5)] >= 2 || b.pawnAttacks[S][own(5, 5)] >= 2))
        t.otros += PS * 3;

    // Pawn storm: groups of files with unblocked S pawns on the fourth and fifth ranks.
    int total = 0, group = 0, files = 0;
    for (int f = 1; f <= 9; ++f) {
        int add = 0;
        bool any = false;
        if (f <= 8) {
            for (int rank : {4, 5}) {
                const int sq = 10 * rank + f;
                if (!isS(sq, PAWN) || isO(sq + step, PAWN)) continue;
                any = true;
                if (onKingWing(sq) && !stormExempt[sq] && wingOf[KS] != wingOf[sq]) add += 36;
                else if (onKingWing(sq) && wingOf[KS] == wingOf[sq]) add += 28;
                else add += 12;
            }
        }
        if (any) {
            group += add;
            ++files;
        } else {
            if (files >= 2) total += group;
            group = files = 0;
        }
    }
    t.ptorm += total * PS / 30;

    // Centre pawn patterns.
    const int e4 = own(5, 4), d4 = own(4, 4);
    for (int sq : {e4, d4})
        if (isS(sq, PAWN) && !isO(sq + step, PAWN) && (supportMask[S][sq] & b.pawnBits[S])) t.patc += 33;
    struct HomePawn {
        int file, bishopFile;
    };
    for (const HomePawn h : {HomePawn{4, 3}, HomePawn{5, 6}}) {
        if (!isO(theirs(h.file, 2), PAWN)) continue;
        if (!at(theirs(h.file, 3))) t.patc += 33;
        else t.patc += isO(theirs(h.bishopFile, 1), BISHOP) ? 125 : 80;
    }
    if (isO(theirs(3, 2), PAWN) && isO(theirs(4, 4), PAWN) && (isO(theirs(5, 2), PAWN) || isO(theirs(5, 3), PAWN)))
        t.patc += at(theirs(3, 3)) ? 75 : 20;
    if (isO(theirs(6, 2), PAWN) && isO(theirs(5, 4), PAWN) && isO(theirs(4, 3), PAWN))
        t.patc += at(theirs(6, 3)) ? 55 : 15;
}

void SideEvaluation::kingAttack() {
    const int queensS = b.queens[S][0];
    if (PS + 2 * queensS < 15) return;
    t.pr += (PS + 5 * queensS + 11) * kingExposure[KO] / 11;
    if (b.canCastleShort[O] || b.canCastleLong[O]) return;
    const int* theirFiles = b.pawnsOnFile[O];
    const int* ourFiles = b.pawnsOnFile[S];
    bool intact = theirFiles[fileKO] && (theirFiles[fileKO - 1] || theirFiles[fileKO + 1]);
    if (fileKO >= 6) intact = intact && theirFiles[7] && theirFiles[8];
    else if (fileKO <= 3) intact = intact && theirFiles[1] && theirFiles[2];
    if (intact) {
        if (!ourFiles[fileKO]) t.ataque += PS / 2;
    } else {
        if (queensS) t.ataque += t.ataque / 4 + 11 * st.queenReachWeight[KO][b.queens[S][1]];
        if (!ourFiles[fileKO]) t.ataque += t.ataque / 3;
        else if (!ourFiles[fileKO - 1] && !ourFiles[fileKO + 1]) t.ataque += t.ataque / 4;
        t.ataque += t.ataque / 6 + PS / 2;
    }
    auto rookOnFile = [&](int file) {
        return (b.rooks[S][0] >= 1 && fileOf[b.rooks[S][1]] == file) ||
               (b.rooks[S][0] >= 2 && fileOf[b.rooks[S][2]] == file);
    };
    if (fileKO <= 3 && !ourFiles[1] && rookOnFile(1)) t.ataque += PS * 2;
    if (fileKO >= 6) {
        if (!ourFiles[8] && rookOnFile(8)) t.ataque += PS * 2;
        if (offSide && isS(own(6, 5), PAWN) && isS(own(5, 4), PAWN)) {
            t.ataque += 46;
            const int home = own(6, 7);
            if (isO(home, PAWN) || attackedByS(home)) t.ataque += 35;
        }
    }
}

void SideEvaluation::ownKing() {
    if (b.canCastleShort[S] || b.canCastleLong[S]) return;
    if (PO + 2 * b.queens[O][0] < 15) {
        for (const int* n = st.kingTargets[KS]; *n; ++n)
            if (isS(*n, PAWN) || (isO(*n, PAWN) && !defendedByO(*n))) {
                t.pr += 15;
                break;
            }
        t.pr += PO < 13 ? (45 - PS) * kingEndgame[S][KS] / 40 : kingMiddle[KS];
        if (PS - PO >= 3 && b.pawns[O][0] == 0 && st.kingDistance[KS][KO] == 2) t.pr += 35;
        return;
    }
    if (!castledZone[S][KS]) {
        if (rel(KS) > 3) return;
        int count = isS(KS + step, PAWN) ? 1 : 0;
        if (isS(KS + 1, PAWN)) count += at(KS + 1 - step) ? 0 : 1;
        else if (isS(KS - 1, PAWN)) count += at(KS - 1 - step) ? 0 : 1;
        t.pr += count * PO * 2 / 3;
        return;
    }
    const bool kingSide = fileOf[KS] >= 5;
    const int d = kingSide ? 1 : -1;
    const int corner = own(kingSide ? 8 : 1, 1);
    if (isS(KS + d, ROOK) || isS(KS + 2 * d, ROOK) || isS(corner, ROOK)) return;
    const int gf = kingSide ? 7 : 2, hf = kingSide ? 8 : 1, ff = kingSide ? 6 : 3;
    const int G = own(gf, 2), G3 = own(gf, 3), H = own(hf, 2), H3 = own(hf, 3), F = own(ff, 2), F3 = own(ff, 3);
    if (isS(G, PAWN) || (isS(F3, BISHOP) && isS(G3, PAWN))) {
        if (isS(H, PAWN)) t.pr += PO * 5 - 45;
        else if (isS(H3, PAWN)) t.pr += isS(F, PAWN) ? PO * 5 - 41 : PO * 4 - 37;
        else if (isS(G3, PAWN)) t.pr += PS * 3 - 25;
        else t.pr += PO * 3 - 31;
    } else if (isS(G, BISHOP) && isS(G3, PAWN)) {
        t.pr += isS(H, PAWN) ? PO * 5 - 38 : isS(H3, PAWN) ? PO * 5 - 35 : PO * 3 - 24;
    } else if (isS(H, PAWN) || isS(H3, PAWN)) {
        t.pr += isS(G3, PAWN) ? PO * 2 - 20 : PO - 10;
    }
}

void SideEvaluation::attackCoordination() {
    if (t.ataque <= 0) return;
    if (queenNear && PS >= 18 && rookNear + knightNear + bishopNear >= 2)
        t.ataque += (3 * rookNear + 3 + 2 * (knightNear + bishopNear)) * PS;
    int defenders = 0;
    for (int i = 1; i <= b.knights[O][0]; ++i)
        if (st.nearZone1[KO][b.knights[O][i]]) defenders += 5;
    for (int i = 1; i <= b.bishops[O][0]; ++i)
        if (st.nearZone1[KO][b.bishops[O][i]]) defenders += 5;
    defenders = std::min(defenders, 20);
    if (defenders) t.ataque -= t.ataque * defenders / 30;
    else if (offSide) t.ataque += t.ataque / 7;
    t.ataque = t.ataque * PS / 30;
    if (PS >= 13) t.ataque += t.ataque * kingExposure[KO] / 120;
    if (b.queens[S][0]) t.ataque = t.ataque * 17 / 12;
}

int SideEvaluation::compute() {
    centrePawnAttacks();
    castlingShelter();
    eFilePin();
    queens();
    enemyKnights();
    knights();
    rooks();
    enemyBishops();
    bishops();
    earlyQueenAndPair();
    enemyPawnWeaknesses();
    pawns();
    piecesAndPatterns();
    kingAttack();
    ownKing();
    attackCoordination();

    t.pp = t.pp * (76 - PO) / 61;
    t.ppas = t.ppas * (80 - PO) / 65;
    t.patc = t.patc * PS / 30;

    int bonus;
    if (st.searching) {
        const int* w = st.weights;  // ET01..ET13
        bonus = (w[2] * t.pp + w[1] * t.ppas + w[0] * t.patc + w[3] * t.ptorm + w[4] * t.pc + w[5] * t.pa +
                 w[6] * t.pt + w[7] * t.pd + w[11] * t.pr + w[12] * t.ataque + w[9] * t.choques +
                 w[8] * t.rinconesFeos + w[10] * t.clavadas) / 30 + t.otros;
    } else {
        bonus = t.pp + t.patc + t.ppas + t.ptorm + t.pc + t.pa + t.pt + t.pd + t.pr + t.ataque + t.choques +
                t.clavadas + t.rinconesFeos + t.otros;
    }
    if (st.limitStrength) {
        const int k = 26 - st.elo / 100;
        bonus = (st.random.next() % 2 == 0) ? bonus * (100 + k) / 100 : bonus * (100 - k) / 100;
    }
    return bonus;
}

} // namespace

int evaluateSide(SearchState& s, const Board& b, int side, EvalTerms* terms) {
    EvalCacheEntry* slot = s.evalCacheSlot;
    if (slot) {
        if (slot->key1 == b.hashKey[1] && slot->key2 == b.hashKey[2]) {
            if (slot->bonus[side] >= 0) return slot->bonus[side];
        } else {
            slot->bonus[side ^ 1] = -1;
        }
    }
    ++s.evalComputations;
    SideEvaluation e(s, b, side);
    const int bonus = e.compute();
    if (slot) {
        slot->key1 = b.hashKey[1];
        slot->key2 = b.hashKey[2];
        slot->bonus[side] = static_cast<std::int16_t>(bonus);
    }
    if (terms) *terms = e.t;
    return bonus;
}

} // namespace keltu
