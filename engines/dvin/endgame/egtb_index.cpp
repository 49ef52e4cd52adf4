#include "endgame/egtb_index.h"

namespace dvin {

namespace {

constexpr int king_symmetry[64] = {
    0, 0, 0, 0, 1, 1, 1, 1, 7, 0, 0, 0, 1, 1, 1, 2, 7, 7, 0, 0, 1, 1, 2, 2, 7, 7, 7, 0, 1, 2, 2, 2,
    6, 6, 6, 5, 4, 3, 3, 3, 6, 6, 5, 5, 4, 4, 3, 3, 6, 5, 5, 5, 4, 4, 4, 3, 5, 5, 5, 5, 4, 4, 4, 4};

// a8 b8 c8 d8 b7 c7 d7 c6 d6 d5
constexpr int triangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

bool on_diagonal_class(int c) { return c == 0 || c == 4 || c == 7 || c == 9; }

struct KingPairs {
    int index[10][64];
    int count = 0;
    KingPairs()
    {
        for (int c = 0; c < 10; ++c) {
            int k = triangle[c];
            for (int b = 0; b < 64; ++b) {
                index[c][b] = -1;
                int dr = (b >> 3) - (k >> 3), dc = (b & 7) - (k & 7);
                if (dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1)
                    continue;
                if (on_diagonal_class(c) && (b >> 3) > (b & 7))
                    continue;
                index[c][b] = count++;
            }
            if (on_diagonal_class(c))
                for (int b = 0; b < 64; ++b)
                    if ((b >> 3) > (b & 7) && index[c][egtb_symmetry(7, b)] >= 0)
                        index[c][b] = index[c][egtb_symmetry(7, b)];
        }
    }
};

const KingPairs& pairs()
{
    static const KingPairs table;
    return table;
}

int class_of(int square)
{
    for (int c = 0; c < 10; ++c)
        if (triangle[c] == square)
            return c;
    return -1;
}

} // namespace

int egtb_symmetry(int symmetry, int square)
{
    int r = square >> 3, c = square & 7, nr = r, nc = c;
    switch (symmetry) {
    case 0: break;
    case 1: nc = 7 - c; break;
    case 2: nr = 7 - c; nc = r; break;
    case 3: nr = 7 - c; nc = 7 - r; break;
    case 4: nr = 7 - r; nc = 7 - c; break;
    case 5: nr = 7 - r; break;
    case 6: nr = c; nc = 7 - r; break;
    default: nr = c; nc = r; break;
    }
    return 8 * nr + nc;
}

int egtb_kingSymmetry(int square) { return king_symmetry[square]; }

int egtb_kingPair(int triangleClass, int bareKing) { return pairs().index[triangleClass][bareKing]; }

int egtb_kxkIndex(int strongKing, int bareKing, int piece)
{
    if (strongKing < 0 || strongKing > 63 || bareKing < 0 || bareKing > 63 || piece < 0 || piece > 63)
        return -1;
    int sym = king_symmetry[strongKing];
    int s = egtb_symmetry(sym, strongKing), b = egtb_symmetry(sym, bareKing), q = egtb_symmetry(sym, piece);
    int c = class_of(s);
    if (c < 0)
        return -1;
    if (on_diagonal_class(c) && (b >> 3) > (b & 7))
        q = egtb_symmetry(7, q);
    int pair = egtb_kingPair(c, b);
    return pair < 0 ? -1 : pair * 64 + q;
}

int egtb_kpkIndex(int strongKing, int bareKing, int pawn)
{
    if (strongKing < 0 || strongKing > 63 || bareKing < 0 || bareKing > 63 || pawn < 8 || pawn > 55)
        return -1;
    int file = pawn & 7;
    if (file >= 4) {
        strongKing = egtb_symmetry(1, strongKing);
        bareKing = egtb_symmetry(1, bareKing);
        file = 7 - file;
    }
    int pawnIndex = 4 * ((pawn >> 3) - 1) + file;
    return pawnIndex * 4096 + strongKing + 64 * bareKing;
}

} // namespace dvin
