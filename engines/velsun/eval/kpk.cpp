#include "eval/kpk.h"

#include <cstdlib>
#include <vector>

namespace velsun {

namespace {

enum Result : std::uint8_t { Unknown, Invalid, Win, Draw };

int distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

int indexOf(int pawnIndex, int strongKing, int weakKing) { return pawnIndex * 4096 + strongKing * 64 + weakKing; }

// The king steps from each square, ended by -1.
struct Steps {
    int to[64][9];
    Steps()
    {
        for (int sq = 0; sq < 64; ++sq) {
            int n = 0;
            for (int t = 0; t < 64; ++t)
                if (distance(sq, t) == 1)
                    to[sq][n++] = t;
            to[sq][n] = -1;
        }
    }
};
const Steps& steps()
{
    static const Steps table;
    return table;
}

struct Solver {
    std::vector<std::uint8_t> result[2];  // [strong to move]

    static int pawnSquare(int pawnIndex) { return (pawnIndex / 4 + 1) * 8 + pawnIndex % 4; }
    // Squares the pawn attacks (it moves towards rank 0).
    static bool pawnAttacks(int pawn, int sq) { return (sq >> 3) == (pawn >> 3) - 1 && std::abs((sq & 7) - (pawn & 7)) == 1; }

    Result initial(int pi, int sk, int wk, int stm)
    {
        const int p = pawnSquare(pi);
        if (sk == wk || sk == p || wk == p || distance(sk, wk) <= 1)
            return Invalid;
        if (stm && pawnAttacks(p, wk))
            return Invalid;
        if (stm && (p >> 3) == 1) {
            const int promo = p - 8;
            if (promo != sk && promo != wk && (distance(wk, promo) > 1 || distance(sk, promo) == 1))
                return Win;
        }
        if (!stm) {
            bool anyMove = false;
            for (const int* t = steps().to[wk]; *t >= 0; ++t) {
                const int to = *t;
                if (distance(to, sk) <= 1 || (to != p && pawnAttacks(p, to)) || (to == p && distance(sk, p) <= 1))
                    continue;
                anyMove = true;
            }
            if (!anyMove)
                return Draw;
            if (distance(wk, p) == 1 && distance(sk, p) > 1)
                return Draw;
        }
        return Unknown;
    }

    Result at(int pi, int sk, int wk, int stm) const { return static_cast<Result>(result[stm][indexOf(pi, sk, wk)]); }

    Result step(int pi, int sk, int wk, int stm) const
    {
        const int p = pawnSquare(pi);
        if (stm) {
            bool allKnown = true;
            for (const int* s = steps().to[sk]; *s >= 0; ++s) {
                const int to = *s;
                if (to == p || distance(to, wk) <= 1)
                    continue;
                Result r = at(pi, to, wk, 0);
                if (r == Win)
                    return Win;
                if (r == Unknown)
                    allKnown = false;
            }
            const int rank = p >> 3;
            if (rank >= 2) {
                const int one = p - 8;
                if (one != sk && one != wk) {
                    int npi = pi - 4;
                    Result r = at(npi, sk, wk, 0);
                    if (r == Win)
                        return Win;
                    if (r == Unknown)
                        allKnown = false;
                    const int two = p - 16;
                    if (rank == 6 && two != sk && two != wk) {
                        Result r2 = at(pi - 8, sk, wk, 0);
                        if (r2 == Win)
                            return Win;
                        if (r2 == Unknown)
                            allKnown = false;
                    }
                }
            }
            return allKnown ? Draw : Unknown;
        }
        bool allKnown = true;
        for (const int* s = steps().to[wk]; *s >= 0; ++s) {
            const int to = *s;
            if (distance(to, sk) <= 1)
                continue;
            if (to == p) {
                if (distance(sk, p) > 1)
                    return Draw;  // takes the unprotected pawn
                continue;
            }
            if (pawnAttacks(p, to))
                continue;
            Result r = at(pi, sk, to, 1);
            if (r == Draw)
                return Draw;
            if (r == Unknown)
                allKnown = false;
        }
        return allKnown ? Win : Unknown;
    }

    std::vector<std::uint8_t> solve()
    {
        for (int stm = 0; stm < 2; ++stm)
            result[stm].assign(24 * 4096, Unknown);
        for (int pi = 0; pi < 24; ++pi)
            for (int sk = 0; sk < 64; ++sk)
                for (int wk = 0; wk < 64; ++wk)
                    for (int stm = 0; stm < 2; ++stm)
                        result[stm][indexOf(pi, sk, wk)] = initial(pi, sk, wk, stm);
        for (bool changed = true; changed;) {
            changed = false;
            for (int pi = 0; pi < 24; ++pi)
                for (int sk = 0; sk < 64; ++sk)
                    for (int wk = 0; wk < 64; ++wk)
                        for (int stm = 0; stm < 2; ++stm) {
                            std::uint8_t& slot = result[stm][indexOf(pi, sk, wk)];
                            if (slot != Unknown)
                                continue;
                            Result r = step(pi, sk, wk, stm);
                            if (r != Unknown) {
                                slot = r;
                                changed = true;
                            }
                        }
        }
        std::vector<std::uint8_t> bits(KpkBits / 8, 0);
        for (int i = 0; i < 24 * 4096; ++i)
            for (int stm = 0; stm < 2; ++stm)
                if (result[stm][i] == Win)
                    bits[(i * 2 + stm) / 8] |= static_cast<std::uint8_t>(1 << ((i * 2 + stm) % 8));
        return bits;
    }
};

} // namespace

const std::uint8_t* kpkTable()
{
    static const std::vector<std::uint8_t> table = Solver().solve();
    return table.data();
}

bool KpkBitbaseProbe(int strongKing, int pawn, int weakKing, bool strongToMove)
{
    if ((pawn & 7) >= 4) {
        strongKing ^= 7;
        pawn ^= 7;
        weakKing ^= 7;
    }
    const int pawnIndex = ((pawn >> 3) - 1) * 4 + (pawn & 7);
    const int bitNumber = indexOf(pawnIndex, strongKing, weakKing) * 2 + (strongToMove ? 1 : 0);
    return (kpkTable()[bitNumber / 8] >> (bitNumber % 8)) & 1;
}

} // namespace velsun
