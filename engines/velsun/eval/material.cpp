#include "eval/material.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/material_key_check.h"
#include "eval/eval_tables.h"
#include "eval/kpk.h"
#include "eval/score_pair.h"
#include "eval/table_entries.h"
#include "frontend/threads.h"

namespace velsun {

namespace {

struct EndgameRecord {
    std::uint64_t key;
    int score;
    double scale;
    SignatureEvaluator evaluator;
};
EndgameRecord endgameTable[65536];

int distance(int a, int b) { return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b))); }

// The material table is shared without locks: the key word holds the
// signature XOR the other two fields, so a torn entry reads as a miss.
std::uint64_t checkWord(double scale, std::int32_t score)
{
    return std::bit_cast<std::uint64_t>(scale) ^ static_cast<std::uint32_t>(score);
}

bool probeMaterialTable(const Position& pos, MaterialResult& out)
{
    if (!pos.materialHashTable)
        return false;
    MaterialEntry& e = pos.materialHashTable[pos.materialKeySq & materialHashMask];
    std::uint64_t key = std::atomic_ref<std::uint64_t>(e.key).load(std::memory_order_relaxed);
    double scale = std::atomic_ref<double>(e.scale).load(std::memory_order_relaxed);
    std::int32_t score = std::atomic_ref<std::int32_t>(e.score).load(std::memory_order_relaxed);
    if ((key ^ checkWord(scale, score)) != pos.materialKeySq || key == 0)
        return false;
    out = {score, scale};
    return true;
}

void storeMaterialTable(const Position& pos, const MaterialResult& r)
{
    if (!pos.materialHashTable)
        return;
    MaterialEntry& e = pos.materialHashTable[pos.materialKeySq & materialHashMask];
    std::atomic_ref<double>(e.scale).store(r.scale, std::memory_order_relaxed);
    std::atomic_ref<std::int32_t>(e.score).store(r.score, std::memory_order_relaxed);
    std::atomic_ref<std::uint64_t>(e.key).store(pos.materialKeySq ^ checkWord(r.scale, r.score), std::memory_order_relaxed);
}

int callEvaluator(SignatureEvaluator evaluator, const Position& pos, double& scale)
{
    switch (evaluator) {
    case SignatureEvaluator::BishopKnight: return evaluateBishopKnight(pos, scale);
    case SignatureEvaluator::KnightPawn: return evaluateKnightPawn(pos, scale);
    case SignatureEvaluator::PawnKpk: return evaluatePawnKpk(pos, scale);
    case SignatureEvaluator::RookPawn: return evaluateRookPawn(pos, scale);
    default: return 0;
    }
}

int count(const Position& pos, int colour, int type) { return popCount(pos.bb[colour][type]); }

} // namespace

void buildEndgameTable()
{
    std::memset(static_cast<void*>(endgameTable), 0, sizeof endgameTable);
    for (const SignatureRow& row : signatureRows)
        for (int colour = 0; colour < 2; ++colour) {
            std::uint64_t key = signatureKey(materialKeys, row.strong, row.weak, colour);
            endgameTable[key & 0xffff] = {key, colour == White ? row.score : -row.score, row.scale, row.evaluator};
        }
}

MaterialResult evaluateMaterial(const Position& pos)
{
    MaterialResult result{0, 1.0};
    if (probeMaterialTable(pos, result))
        return result;
    const EndgameRecord& record = endgameTable[pos.materialKeySq & 0xffff];
    if (record.key == pos.materialKeySq && (record.key != 0 || pos.pieceCount == 2)) {
        if (record.evaluator != SignatureEvaluator::None) {
            double scale = 0;
            int score = callEvaluator(record.evaluator, pos, scale);
            return {score * 96, scale};
        }
        result = {record.score * 96, record.scale};
        storeMaterialTable(pos, result);
        return result;
    }

    int P[2], N[2], B[2], R[2], Q[2], W[2], minor[2], total[2];
    ScorePair side[2];
    for (int c = 0; c < 2; ++c) {
        P[c] = count(pos, c, Pawn);
        N[c] = count(pos, c, Knight);
        B[c] = count(pos, c, Bishop);
        R[c] = count(pos, c, Rook);
        Q[c] = count(pos, c, Queen);
        W[c] = 24 * N[c] + 28 * B[c] + 40 * R[c] + 72 * Q[c];
        ScorePair s = pairTimes(makePair(600, 972), P[c]);
        s = pairAdd(s, pairTimes(makePair(3270, 3490), N[c]));
        s = pairAdd(s, pairTimes(makePair(33, 36), N[c] * (P[c] - 5)));
        s = pairAdd(s, pairTimes(makePair(3379, 3525), B[c]));
        s = pairAdd(s, pairTimes(makePair(4728, 5795), R[c]));
        if (R[c] > 1)
            s = pairAdd(s, makePair(-268, -164));
        s = pairAdd(s, pairTimes(makePair(-21, -35), R[c] * (P[c] - 5)));
        s = pairAdd(s, pairTimes(makePair(9700, 10500), Q[c]));
        if (Q[c] > 0)
            s = pairAdd(s, pairTimes(makePair(-124, -95), R[c] + Q[c] - 1));
        s = pairAdd(s, pairTimes(makePair(5, -22), Q[c] * (P[c] - 5)));
        side[c] = s;
        minor[c] = N[c] + B[c];
        total[c] = minor[c] + R[c] + Q[c];
    }
    for (int c = 0; c < 2; ++c)
        if (B[c] > 1) {
            side[c] = pairAdd(side[c], makePair(348, 519));
            if (N[1 - c] == 0 && B[1 - c] == 0)
                side[c] = pairAdd(side[c], makePair(35, 52));
            side[c] = pairAdd(side[c], pairTimes(makePair(-10, -10), P[c] - 5));
        }
    for (int c = 0; c < 2; ++c)
        if (minor[c] > minor[1 - c]) {
            if (B[c] > B[1 - c])
                side[c] = pairAdd(side[c], makePair(27, 50));
            if (N[c] > N[1 - c])
                side[c] = pairSubtract(side[c], makePair(27, 50));
        }
    const ScorePair majority = makePair(606, 222);
    if (total[0] - total[1] >= 2)
        side[0] = pairAdd(side[0], majority);
    else if (total[1] - total[0] >= 2)
        side[1] = pairAdd(side[1], majority);
    for (int c = 0; c < 2; ++c)
        if (minor[c] > minor[1 - c] && R[c] == R[1 - c] && P[c] - P[1 - c] >= 2)
            side[c] = pairAdd(side[c], majority);
    const int d = W[0] / 8 - W[1] / 8;
    if (d > 0)
        side[0] = pairAdd(side[0], makePair(0, 2 * (31 - W[1] / 8)));
    if (d < 0)
        side[1] = pairAdd(side[1], makePair(0, 2 * (31 - W[0] / 8)));

    const ScorePair diff = pairSubtract(side[0], side[1]);
    const int p = phaseMap[std::min<int>(pos.phase, 96)];
    const int value = mgOf(diff) * p + egOf(diff) * (96 - p);

    double scale = phaseScale[p];
    const bool pawns = P[0] + P[1] > 0;
    if (pawns && W[0] == 0 && W[1] == 0)
        scale = 1.3;
    if ((W[0] == 40 && W[1] == 40) || (W[0] == 72 && W[1] == 72))
        scale *= 0.9;
    if (B[0] == 1 && B[1] == 1 &&
        darkSquare(lowestSquare(pos.bb[0][Bishop])) != darkSquare(lowestSquare(pos.bb[1][Bishop])))
        scale = (W[0] == 28 && W[1] == 28) ? 0.6 : scale * 0.95;
    if (pawns) {
        int ahead = value > 0 ? 0 : value < 0 ? 1 : (P[1] > P[0] ? 1 : 0);
        static const double factor[5] = {0.4, 0.55, 0.7, 0.8, 0.9};
        if (P[ahead] <= 4)
            scale *= factor[P[ahead]];
    } else if (std::abs(d) <= 3) {
        static const double factor[4] = {0.05, 0.08, 0.15, 0.3};
        scale *= factor[std::abs(d)];
    }
    int score = static_cast<int>(value * scale);
    if (std::abs(score) > 57600)
        score = score * 107 / 100;
    result = {score, scale};
    storeMaterialTable(pos, result);
    return result;
}

int evaluateBishopKnight(const Position& pos, double& scale)
{
    scale = 0;
    const int strong = pos.bb[White][Knight] ? White : Black, weak = 1 - strong;
    const int bishop = lowestSquare(pos.bb[strong][Bishop]);
    const int knight = lowestSquare(pos.bb[strong][Knight]);
    const int sk = pos.kingSquare(strong), wk = pos.kingSquare(weak);
    const int corners[2][2] = {{56, 7}, {0, 63}};  // light: a8, h1; dark: a1, h8
    int m = 99;
    for (int corner : corners[darkSquare(bishop)])
        m = std::min(m, std::abs(fileOf(wk) - fileOf(corner)) + std::abs(rankOf(wk) - rankOf(corner)));
    int result = 5000 - 200 * m - 80 * distance(sk, wk) - 40 * distance(wk, knight);
    return strong == White ? result : -result;
}

int evaluateKnightPawn(const Position& pos, double& scale)
{
    scale = 0;
    const int strong = pos.bb[White][Knight] ? White : Black, weak = 1 - strong;
    const int flip = strong == White ? 0 : 56;
    const int sk = pos.kingSquare(strong) ^ flip, wk = pos.kingSquare(weak) ^ flip;
    const int pawn = lowestSquare(pos.bb[strong][Pawn]) ^ flip;
    const int knight = lowestSquare(pos.bb[strong][Knight]) ^ flip;
    const int promotion = fileOf(pawn) + 56;
    int result;
    if ((fileOf(pawn) == 0 || fileOf(pawn) == 7) && rankOf(pawn) == 6 && distance(wk, promotion) <= 1)
        result = 5 * (10 - distance(sk, promotion));
    else
        result = 4200 - 50 * distance(sk, pawn) - 100 * (7 - rankOf(pawn)) + 50 * distance(wk, pawn) -
                 30 * distance(knight, pawn);
    return strong == White ? result : -result;
}

int evaluatePawnKpk(const Position& pos, double& scale)
{
    scale = 0;
    const int strong = pos.bb[White][Pawn] ? White : Black, weak = 1 - strong;
    // The table's pawn moves towards rank 1: a white pawn's placement is mirrored.
    const int flip = strong == White ? 56 : 0;
    const int pawn = lowestSquare(pos.bb[strong][Pawn]);
    const bool win = KpkBitbaseProbe(pos.kingSquare(strong) ^ flip, pawn ^ flip, pos.kingSquare(weak) ^ flip,
                                     pos.sideToMove() == strong);
    const int ownRank = strong == White ? rankOf(pawn) : 7 - rankOf(pawn);
    const int result = win ? 6500 + 160 * ownRank : 30;
    return strong == White ? result : -result;
}

int evaluateRookPawn(const Position& pos, double& scale)
{
    const int strong = pos.bb[White][Pawn] ? White : Black, weak = 1 - strong;
    const int flip = strong == White ? 0 : 56;
    const int pawn = lowestSquare(pos.bb[strong][Pawn]) ^ flip;
    const int wk = pos.kingSquare(weak) ^ flip;
    const int rook = lowestSquare(pos.bb[weak][Rook]) ^ flip;
    int result;
    if (fileOf(wk) == fileOf(pawn) && rankOf(wk) >= 6) {
        if ((rankOf(rook) <= 1 && rankOf(pawn) >= 5) || (rankOf(pawn) <= 4 && rankOf(rook) == 5)) {
            result = 50;
            scale = 0.158;
        } else {
            result = 300;
            scale = 0.387;
        }
    } else {
        result = 500;
        scale = 0.5;
    }
    return strong == White ? result : -result;
}

} // namespace velsun
