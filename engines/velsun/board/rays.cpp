#include "board/rays.h"

#include <cstdlib>

namespace velsun {

Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard bishopRays[64];
Bitboard rookRays[64];
Bitboard queenRays[64];
Bitboard between[64][64];
Bitboard pawnCheckSources[2][64];
Bitboard bishopMask[64];
Bitboard rookMask[64];

namespace {

constexpr int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int RookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
Bitboard bit(int file, int rank) { return Bitboard{1} << (rank * 8 + file); }

Bitboard leaper(int square, const int (*steps)[2], int count)
{
    Bitboard b = 0;
    for (int i = 0; i < count; ++i) {
        int f = fileOf(square) + steps[i][0], r = rankOf(square) + steps[i][1];
        if (onBoard(f, r))
            b |= bit(f, r);
    }
    return b;
}

// Squares along the rays; with `relevantOnly` the last square of each ray is left out.
Bitboard rays(int square, const int (*steps)[2], bool relevantOnly)
{
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(square) + steps[d][0], r = rankOf(square) + steps[d][1];
        while (onBoard(f, r)) {
            bool last = !onBoard(f + steps[d][0], r + steps[d][1]);
            if (!(relevantOnly && last))
                b |= bit(f, r);
            f += steps[d][0];
            r += steps[d][1];
        }
    }
    return b;
}

} // namespace

Bitboard slidingAttacks(int square, Bitboard occupancy, bool bishop)
{
    const int (*steps)[2] = bishop ? BishopSteps : RookSteps;
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(square) + steps[d][0], r = rankOf(square) + steps[d][1];
        while (onBoard(f, r)) {
            b |= bit(f, r);
            if (occupancy & bit(f, r))
                break;
            f += steps[d][0];
            r += steps[d][1];
        }
    }
    return b;
}

void initRays()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq) {
        knightAttacks[sq] = leaper(sq, knightSteps, 8);
        kingAttacks[sq] = leaper(sq, kingSteps, 8);
        Bitboard self = Bitboard{1} << sq;
        bishopRays[sq] = rays(sq, BishopSteps, false) | self;
        rookRays[sq] = rays(sq, RookSteps, false) | self;
        queenRays[sq] = bishopRays[sq] | rookRays[sq];
        bishopMask[sq] = rays(sq, BishopSteps, true);
        rookMask[sq] = rays(sq, RookSteps, true);
    }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            between[a][b] = 0;
            int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            if (a == b || !(df == 0 || dr == 0 || std::abs(df) == std::abs(dr)))
                continue;
            int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            for (int f = fileOf(a) + sf, r = rankOf(a) + sr; f != fileOf(b) || r != rankOf(b); f += sf, r += sr)
                between[a][b] |= bit(f, r);
        }
    for (int k = 0; k < 64; ++k) {
        Bitboard king = Bitboard{1} << k;
        // White king: black pawns attack it from above and push downwards.
        Bitboard fromBlack = whitePawnAttacks(king);
        pawnCheckSources[0][k] = (fromBlack << 8) | ((fromBlack << 16) & Rank7);
        Bitboard fromWhite = blackPawnAttacks(king);
        pawnCheckSources[1][k] = (fromWhite >> 8) | ((fromWhite >> 16) & Rank2);
    }
}

} // namespace velsun
