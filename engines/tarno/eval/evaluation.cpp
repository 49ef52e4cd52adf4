#include "eval/evaluation.h"

#include <algorithm>

#include "board/position_keys.h"
#include "eval/endgame.h"
#include "eval/king_safety.h"
#include "eval/lookup_tables.h"
#include "eval/passed_pawns.h"
#include "eval/piece_tables.h"
#include "eval/piece_terms.h"
#include "eval/square_tables.h"
#include "eval/material_table.h"
#include "eval/pawn_structure.h"

namespace tarno {

void BeginEvaluation(Board& b)
{
    EvalState& e = b.eval;
    const PlyState& st = b.Current();
    e.whiteKingSquare = b.WhiteKingSquare();
    e.blackKingSquare = b.BlackKingSquare();
    e.futilityAllowed = true;
    int whiteClass = MaterialClass(st.materialSignature, true), blackClass = MaterialClass(st.materialSignature, false);
    e.whiteAttackDivisor = KingAttackDivisorTable[whiteClass];
    e.blackAttackDivisor = KingAttackDivisorTable[blackClass];
    e.whitePieceMaterial = PieceMaterialTable[whiteClass];
    e.blackPieceMaterial = PieceMaterialTable[blackClass];
    e.whitePawnCount = b.pieceCount[kWhitePawn];
    e.blackPawnCount = b.pieceCount[kBlackPawn];
    auto cap = [&b](int code, int most) { return std::min(b.pieceCount[code], most); };
    MaterialCounts c{cap(kWhiteQueen, 2), cap(kBlackQueen, 2), cap(kWhiteRook, 3), cap(kBlackRook, 3),
                     cap(kWhiteBishop, 3), cap(kBlackBishop, 3), cap(kWhiteKnight, 3), cap(kBlackKnight, 3),
                     cap(kWhitePawn, 8), cap(kBlackPawn, 8)};
    e.material = MaterialTable[MaterialIndex(c)];
    e.openingWeight = e.material.phase;
    e.endgameWeight = 64 - e.material.phase;
    LoadPawnEntry(b);
}

namespace {

int Scale(const EvalState& e, int x) { return x > 0 ? x * e.material.whiteScale / 16 : x * e.material.blackScale / 16; }
int Distance(int a, int b) { return KingDistance[a - b + 128]; }

// Pawns blocked by a piece in front, rooks shut in by their king, bishops
// shut in by their pawns.
void UndevelopedPieces(Board& b, bool white)
{
    EvalState& e = b.eval;
    int rank1 = white ? 0 : 7, rank2 = white ? 1 : 6, rank3 = white ? 2 : 5;
    int pawn = white ? kWhitePawn : kBlackPawn, rook = white ? kWhiteRook : kBlackRook;
    int bishop = white ? kWhiteBishop : kBlackBishop, king = white ? kWhiteKing : kBlackKing;
    int trap = kTrappedPiecePenalty[white ? e.whiteAttackDivisor : e.blackAttackDivisor];
    auto at = [&](int file, int rank) { return b.codes[MakeSquare(file, rank)]; };
    int total = 0;
    if (at(3, rank2) == pawn && at(3, rank3) != kEmpty) total -= 30;
    if (at(4, rank2) == pawn && at(4, rank3) != kEmpty) total -= 30;
    if ((at(0, rank1) == rook || at(1, rank1) == rook) && (at(1, rank1) == king || at(2, rank1) == king))
        total += trap;
    if ((at(6, rank1) == rook || at(7, rank1) == rook) && (at(5, rank1) == king || at(6, rank1) == king))
        total += trap;
    if (at(3, rank2) == pawn && at(1, rank2) == pawn && at(2, rank1) == bishop) total += trap;
    if (at(4, rank2) == pawn && at(6, rank2) == pawn && at(5, rank1) == bishop) total += trap;
    (white ? e.whiteOpening : e.blackOpening) += total;
    (white ? e.whiteEndgame : e.blackEndgame) += total;
}

const int QueenLowMobilityPenalty[4] = {-192, -96, -48, -24};
const int OwnKingProximity[8] = {4, 3, 2, 1, 0, -1, -2, -3};
const int EnemyKingProximity[8] = {5, 5, 4, 3, 2, 1, 0, 0};

// Queens; answers the number on the seventh rank (the enemy king on its back rank).
int Queens(Board& b, bool white)
{
    EvalState& e = b.eval;
    int code = white ? kWhiteQueen : kBlackQueen;
    int colour = white ? 0 : 1;
    int ownKing = white ? e.whiteKingSquare : e.blackKingSquare, enemyKing = white ? e.blackKingSquare : e.whiteKingSquare;
    std::int32_t& opening = white ? e.whiteOpening : e.blackOpening;
    std::int32_t& endgame = white ? e.whiteEndgame : e.blackEndgame;
    auto enemyByte = [&](int s) { return static_cast<int>(white ? (b.attacks[s] >> 8) & 0xff : b.attacks[s] & 0xff); };
    auto rank = [&](int s) { return white ? RankOf(s) : 7 - RankOf(s); };
    int seventh = 0;
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        if (rank(s) == 6 && rank(enemyKing) == 7)
            ++seventh;
        if (e.material.phase < 64) {
            int count = 0;
            for (int step : kDirectionStep) {
                for (int t = s + step; b.codes[t] == kEmpty; t += step) {
                    if ((enemyByte(t) & 0x7b) == 0) {
                        endgame += MobilitySafeEndgame[colour][t];
                        ++count;
                    } else {
                        endgame += MobilityUnsafeEndgame[colour][t];
                    }
                }
            }
            endgame += 3 * count;
            if (count < 4)
                endgame += QueenLowMobilityPenalty[count];
        }
        ChargeThreat(b, white, s, opening, endgame);
        (white ? e.whiteKingPressure : e.blackKingPressure) -= OwnKingProximity[Distance(s, ownKing)];
        (white ? e.blackKingPressure : e.whiteKingPressure) += EnemyKingProximity[Distance(s, enemyKing)];
    }
    return seventh;
}

int EvaluateSums(Board& b, int alpha, int beta)
{
    EvalState& e = b.eval;
    const PlyState& st = b.Current();
    int score = b.material;
    BeginEvaluation(b);
    const PawnEntry& p = e.pawnScratch;
    score += Weighted(e, e.material.openingBalance, e.material.endgameBalance);
    score += Weighted(e, p.whiteOpening - p.blackOpening, p.whiteEndgame - p.blackEndgame);
    score += EvaluateShelterAndPassers(b);
    if (e.material.endgameCode != 0) {
        EvaluateEndgame(b);
        score += (e.whiteEndgame - e.blackEndgame) * (64 - e.material.phase) / 64;
        if (e.whitePawnCount == 0 && e.blackPawnCount == 0)
            return Scale(e, score);
    }
    e.whiteAttackUnits = 0;
    e.blackAttackUnits = 0;
    score += b.whiteToMove ? 30 : -30;
    if (e.whiteAttackDivisor <= 4) {
        int k = EvaluateKingAttack(b, true, e.whiteAttackDivisor < 3);
        if (e.whiteAttackDivisor != 1)
            k /= e.whiteAttackDivisor;
        score += k;
    }
    if (e.blackAttackDivisor <= 4) {
        int k = EvaluateKingAttack(b, false, e.blackAttackDivisor < 3);
        if (e.blackAttackDivisor != 1)
            k /= e.blackAttackDivisor;
        score -= k;
    }
    score += Weighted(e, st.openingSquareSum, st.endgameSquareSum);
    int s = Scale(e, score);
    if (s + 450 < alpha)
        return s + 450;
    if (s - 450 > beta)
        return s - 450;

    e.dynamicWhiteOpening = e.dynamicWhiteEndgame = e.dynamicBlackOpening = e.dynamicBlackEndgame = 0;
    for (int i = 0; i < b.pieceCount[kWhitePawn]; ++i) {
        const std::uint8_t* t = PawnThreatTable[b.attacks[b.pieceSquares[kWhitePawn * 16 + i]] & 0xffff];
        e.dynamicWhiteOpening -= std::min(3 * t[1], 120);
        e.dynamicWhiteEndgame -= std::min(3 * t[3], 120);
    }
    for (int i = 0; i < b.pieceCount[kBlackPawn]; ++i) {
        const std::uint8_t* t = PawnThreatTable[b.attacks[b.pieceSquares[kBlackPawn * 16 + i]] & 0xffff];
        e.dynamicBlackOpening -= std::min(3 * t[0], 120);
        e.dynamicBlackEndgame -= std::min(3 * t[2], 120);
    }
    score += Weighted(e, e.dynamicWhiteOpening - e.dynamicBlackOpening, e.dynamicWhiteEndgame - e.dynamicBlackEndgame);
    s = Scale(e, score);
    if (s + 200 < alpha)
        return s + 200;
    if (s - 200 > beta)
        return s - 200;

    std::uint32_t h = SideKey[b.whiteToMove ? 1 : 0] ^ CastlingKey[st.castling & 63] ^ EnPassantKey[st.epSquare];
    std::uint32_t k1 = st.hashHigh ^ h, k2 = st.hashLow ^ h;
    EvalCacheEntry& slot = b.evalCache[k1 % kEvalCacheSize];
    if (slot.k1 == k1 && slot.k2 == k2)
        return slot.score;

    e.whiteOpening = e.whiteEndgame = e.blackOpening = e.blackEndgame = 0;
    e.whiteKingPressure = e.blackKingPressure = 0;
    e.emptyFiles = 8 - BitCount[(p.whiteFiles | p.blackFiles) & 0xff];
    UndevelopedPieces(b, true);
    UndevelopedPieces(b, false);
    EvaluateWhiteKnights(b);
    EvaluateBlackKnights(b);
    EvaluateWhiteBishops(b);
    EvaluateBlackBishops(b);
    int whiteSeventh = EvaluateWhiteRooks(b);
    int blackSeventh = EvaluateBlackRooks(b);
    whiteSeventh += Queens(b, true);
    blackSeventh += Queens(b, false);
    EvaluateWhiteKingZone(b);
    EvaluateBlackKingZone(b);
    if (whiteSeventh > 0) {
        e.whiteOpening += 20 << whiteSeventh;
        e.whiteEndgame += 20 << (whiteSeventh + 1);
    }
    if (blackSeventh > 0) {
        e.blackOpening += 20 << blackSeventh;
        e.blackEndgame += 20 << (blackSeventh + 1);
    }
    score += Weighted(e, e.whiteOpening - e.blackOpening, e.whiteEndgame - e.blackEndgame);
    s = Scale(e, score);
    slot = {k1, k2, s};
    return s;
}

} // namespace

int Evaluate(Board& b, int alpha, int beta)
{
    return std::clamp(EvaluateSums(b, alpha, beta), -kEvaluationLimit, kEvaluationLimit);
}

void ComputeSearchHints(Board& b, PlyState& ply)
{
    int whiteFront[8], blackFront[8];
    for (int f = 0; f < 8; ++f) {
        whiteFront[f] = 8;
        blackFront[f] = 0;
    }
    // Most advanced pawns: White's highest rank, Black's lowest (none: 8 and 0).
    bool seenWhite[8] = {}, seenBlack[8] = {};
    for (int i = 0; i < b.pieceCount[kWhitePawn]; ++i) {
        int s = b.pieceSquares[kWhitePawn * 16 + i], f = FileOf(s);
        if (!seenWhite[f] || RankOf(s) > whiteFront[f])
            whiteFront[f] = RankOf(s);
        seenWhite[f] = true;
    }
    for (int i = 0; i < b.pieceCount[kBlackPawn]; ++i) {
        int s = b.pieceSquares[kBlackPawn * 16 + i], f = FileOf(s);
        if (!seenBlack[f] || RankOf(s) < blackFront[f])
            blackFront[f] = RankOf(s);
        seenBlack[f] = true;
    }
    auto black = [&](int f) { return f < 0 || f > 7 ? 0 : blackFront[f]; };
    auto white = [&](int f) { return f < 0 || f > 7 ? 8 : whiteFront[f]; };
    int whitePoints = 0, blackPoints = 0;
    for (int f = 0; f < 8; ++f) {
        int r = whiteFront[f];
        if (seenWhite[f] && r >= 3 && r >= black(f - 1) && r >= black(f + 1) && r > black(f))
            whitePoints += r == 6 ? 6 : r - 2;
        r = blackFront[f];
        if (seenBlack[f] && r <= 4 && r <= white(f - 1) && r <= white(f + 1) && r <= white(f))
            blackPoints += r == 1 ? 6 : 5 - r;
    }
    ply.attackHints[0] = b.eval.whiteAttackUnits / 2 + whitePoints;
    ply.attackHints[1] = b.eval.blackAttackUnits / 2 + blackPoints;
}

} // namespace tarno
