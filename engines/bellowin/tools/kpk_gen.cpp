// Solves king and pawn against king by retrograde iteration and writes the
// 24576-byte win table (bit set: the side with the pawn wins).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "eval/kpk_index.h"

namespace {

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
int dist(int a, int b) {
    const int f = std::abs(fileOf(a) - fileOf(b)), r = std::abs(rankOf(a) - rankOf(b));
    return f > r ? f : r;
}
bool pawnAttacks(int pawn, int s) { return rankOf(s) == rankOf(pawn) + 1 && std::abs(fileOf(s) - fileOf(pawn)) == 1; }

// wk, bk: kings; p: pawn; whiteToMove.
int slot(int wk, int p, int bk, int whiteToMove) { return ((wk * 64 + p) * 64 + bk) * 2 + whiteToMove; }

bool legal(int wk, int p, int bk, int whiteToMove) {
    if (wk == bk || wk == p || bk == p || rankOf(p) < 1 || rankOf(p) > 6 || dist(wk, bk) <= 1) return false;
    return !(whiteToMove && pawnAttacks(p, bk));
}

// Attack of a new queen (or rook) on `q` against `s`, lines blocked by the white king.
bool lineAttacks(int q, int s, int wk, bool diagonals) {
    if (q == s) return false;
    const int df = fileOf(s) - fileOf(q), dr = rankOf(s) - rankOf(q);
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = std::abs(df) == std::abs(dr);
    if (!straight && !(diagonals && diagonal)) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = fileOf(q) + sf, r = rankOf(q) + sr; f != fileOf(s) || r != rankOf(s); f += sf, r += sr)
        if (r * 8 + f == wk) return false;
    return true;
}

// Black to move after promoting on `q`: won unless the piece falls or Black is stalemated.
bool promotionWins(int wk, int q, int bk, bool queen) {
    if (dist(bk, q) == 1 && dist(wk, q) > 1) return false;
    const bool check = lineAttacks(q, bk, wk, queen);
    bool canMove = false;
    for (int s = 0; s < 64 && !canMove; ++s) {
        if (dist(s, bk) != 1 || dist(s, wk) <= 1 || s == q) continue;
        bool attacked = lineAttacks(q, s, wk, queen);
        // The king's own square does not block a line towards the square behind it.
        canMove = !attacked;
    }
    return canMove || check;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bellowin_kpk_gen OUTPUT\n");
        return 2;
    }
    std::vector<unsigned char> win(64 * 64 * 64 * 2, 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (int wk = 0; wk < 64; ++wk)
            for (int p = 8; p < 56; ++p)
                for (int bk = 0; bk < 64; ++bk)
                    for (int wtm = 0; wtm < 2; ++wtm) {
                        if (!legal(wk, p, bk, wtm) || win[slot(wk, p, bk, wtm)]) continue;
                        bool won = false;
                        if (wtm) {
                            for (int s = 0; s < 64 && !won; ++s)
                                if (dist(s, wk) == 1 && s != p && dist(s, bk) > 1) won = win[slot(s, p, bk, 0)];
                            const int one = p + 8;
                            if (!won && one != wk && one != bk) {
                                if (rankOf(one) == 7) won = promotionWins(wk, one, bk, true) || promotionWins(wk, one, bk, false);
                                else won = win[slot(wk, one, bk, 0)];
                                const int two = p + 16;
                                if (!won && rankOf(p) == 1 && two != wk && two != bk) won = win[slot(wk, two, bk, 0)];
                            }
                        } else {
                            bool any = false, allWon = true;
                            for (int s = 0; s < 64 && allWon; ++s) {
                                if (dist(s, bk) != 1 || dist(s, wk) <= 1 || pawnAttacks(p, s)) continue;
                                any = true;
                                if (s == p) allWon = false;  // the undefended pawn falls
                                else allWon = win[slot(wk, p, s, 1)];
                            }
                            won = any ? allWon : pawnAttacks(p, bk);
                        }
                        if (won) {
                            win[slot(wk, p, bk, wtm)] = 1;
                            changed = true;
                        }
                    }
    }
    std::vector<unsigned char> bits(24576, 0);
    for (int p = 8; p < 56; ++p)
        for (int other = 0; other < 64; ++other)
            for (int k = 0; k < 64; ++k) {
                if (fileOf(k) > 3) continue;
                for (int s = 0; s < 2; ++s) {
                    if (!legal(k, p, other, s) || !win[slot(k, p, other, s)]) continue;
                    const int index = bellowin::kpkIndex(k, p, other, s);
                    bits[index >> 3] |= static_cast<unsigned char>(1 << (index & 7));
                }
            }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bits.data(), 1, bits.size(), out) != bits.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "bellowin_kpk_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
