#include "eval/evaluate.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/keys.h"
#include "eval/eval_tables.h"
#include "eval/material.h"
#include "eval/piece_square.h"
#include "eval/table_entries.h"
#include "frontend/options.h"
#include "frontend/threads.h"

namespace velsun {

ScorePair contemptPair[2] = {0, 0};
int drawValue[2] = {0, 0};
int scaleA = 128;
int scaleB = 148;

namespace {

int stretch(int r, int openness)
{
    if (r > 100)
        r += openness * (r - 100) / 384;
    if (r < -100)
        r += openness * (r + 100) / 384;
    return r;
}

int fileSpanTerm(int n) { return n < 6 ? 2 * (n * n - 16) : 2 * (9 * n - 36); }

bool onSquares(int square, std::initializer_list<int> squares)
{
    for (int s : squares)
        if (s == square)
            return true;
    return false;
}

// A bishop and pawns that cannot win: the pawns on the rook file whose
// promotion square the bishop does not cover, the defending king in the corner.
int wrongRookPawn(const Position& pos, int v)
{
    const Bitboard fileA = 0x0101010101010101ULL, fileH = fileA << 7;
    if (pos.bb[White][Bishop] && !pos.bb[White][Knight] && v >= 31) {
        const bool light = !darkSquare(lowestSquare(pos.bb[White][Bishop]));
        const int k = pos.kingSquare(Black);
        if (light && !(pos.bb[White][Pawn] & ~fileH) && onSquares(k, {54, 55, 62, 63}))
            return 30;
        if (!light && !(pos.bb[White][Pawn] & ~fileA) && onSquares(k, {48, 49, 56, 57}))
            return 30;
    } else if (pos.bb[Black][Bishop] && !pos.bb[Black][Knight] && v <= -31) {
        const bool light = !darkSquare(lowestSquare(pos.bb[Black][Bishop]));
        const int k = pos.kingSquare(White);
        if (light && !(pos.bb[Black][Pawn] & ~fileA) && onSquares(k, {0, 1, 8, 9}))
            return -30;
        if (!light && !(pos.bb[Black][Pawn] & ~fileH) && onSquares(k, {6, 7, 14, 15}))
            return -30;
    }
    return v;
}

} // namespace

ScorePair sumPieceSquare(const Position& pos)
{
    ScorePair sum = 0;
    for (int u = 0; u < 2; ++u)
        for (int t = Pawn; t <= King; ++t)
            for (Bitboard b = pos.bb[u][t]; b; b &= b - 1)
                sum = pairAdd(sum, pieceSquareValue[zobristIndex(u, t, lowestSquare(b))]);
    return sum;
}

int sumPhase(const Position& pos)
{
    int phase = 0;
    for (int u = 0; u < 2; ++u)
        for (int t = Knight; t <= Queen; ++t)
            phase += phaseWeight[t] * popCount(pos.bb[u][t]);
    return phase;
}

int evaluate(Position& pos, int alpha, int beta)
{
    EvalCacheEntry* cache = pos.evalCacheTable ? &pos.evalCacheTable[pos.key & evalCacheMask] : nullptr;
    if (cache && cache->key == pos.key)
        return cache->score;
    auto finish = [&](int r) {
        if (cache) {
            cache->key = pos.key;
            cache->score = r;
        }
        return r;
    };
    const int us = pos.sideToMove();
    const int rawPhase = pos.phase;
    const int P = std::min(rawPhase, 96);
    const MaterialResult material = evaluateMaterial(pos);
    const int m = material.score;

    if (material.scale == 0.0) {
        long long v = (us == White ? m : -m) + static_cast<long long>(mgOf(contemptPair[us])) * rawPhase;
        return finish(stretch(divideRounded(v, 960), 96 - rawPhase));
    }

    const bool advancedPawn = (pos.bb[White][Pawn] & 0x00ff000000000000ULL) || (pos.bb[Black][Pawn] & 0xff00ULL);
    if (!advancedPawn) {
        int q = divideRounded(static_cast<long long>(pos.evalAux * material.scale) + m, 960);
        if (std::abs(m) < 19200)
            q = q * 88 / 100;
        if (us == Black)
            q = -q;
        if (rawPhase > 4 && (q > beta || q < alpha))
            return q;
    }

    PawnEntry* entry = nullptr;
    const ScorePair pawnScore = evaluatePawns(pos, entry);
    ScorePair white = 0, black = 0;
    evaluatePieces(pos, *entry, white, black);
    ScorePair t = pairAdd(pairSubtract(white, black), pos.psq);
    t = makePair(static_cast<long long>(mgOf(t)) * scaleA / 128, static_cast<long long>(egOf(t)) * scaleB / 128);
    t = pairAdd(t, pawnScore);
    if (P < 18)
        t = pairAdd(t, makePair(0, fileSpanTerm(entry->fileSpan[White]) - fileSpanTerm(entry->fileSpan[Black])));
    t = pairAdd(t, contemptPair[White]);
    long long v = static_cast<long long>(mgOf(t)) * P + static_cast<long long>(egOf(t)) * (96 - P);
    pos.evalAux = static_cast<std::int32_t>(v);

    double scale = material.scale;
    const bool queens = pos.bb[White][Queen] || pos.bb[Black][Queen];
    const bool passers = entry->passedSquares[White][0] || entry->passedSquares[Black][0];
    if (!queens && !passers)
        scale *= 0.9;
    v = static_cast<long long>(v * scale);
    if (entry->locked)
        v = static_cast<long long>(v * 0.9);
    v += m;
    int r = divideRounded(v, 96);
    if (P >= 3 && P <= 6 && std::abs(r) >= 31)
        r = wrongRookPawn(pos, r);
    if (us == Black)
        r = -r;
    r = r * options.magnify / 100;
    if (pos.rule50 > 85)
        r = std::max(0, 101 - pos.rule50) * r / 15;  // never past zero: no sign flip beyond 101
    r += tempo[P];
    r = stretch(divideRounded(r, 10), 96 - P);
    if (std::abs(m) < 19200)
        r = r * 88 / 100;
    return finish(r);
}

} // namespace velsun
