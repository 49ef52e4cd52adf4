// Solves king and pawn against king by retrograde analysis and writes the
// win bits in the engine's index as 11,260 little-endian 32-bit words.
// A promotion wins unless the new queen (or rook) is lost at once or the bare
// king is stalemated.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
int distance(int a, int b) { return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b))); }
bool pawnAttacks(int p, int s) { return rankOf(s) == rankOf(p) + 1 && std::abs(fileOf(s) - fileOf(p)) == 1; }

// Position: white king, pawn (files a-h, ranks 2-7), black king, side (0 white).
std::size_t id(int wk, int p, int bk, int side) { return ((static_cast<std::size_t>(wk) * 64 + p) * 64 + bk) * 2 + side; }

enum : std::uint8_t { Unknown = 0, Win = 1, Draw = 2, Illegal = 3 };
std::vector<std::uint8_t> state(64 * 64 * 64 * 2, Unknown);

bool legal(int wk, int p, int bk, int side)
{
    if (rankOf(p) < 1 || rankOf(p) > 6) return false;
    if (wk == p || bk == p || wk == bk || distance(wk, bk) <= 1) return false;
    if (side == 0 && pawnAttacks(p, bk)) return false;  // Black in check with White to move
    return true;
}

// A rook or queen of White on q, the white king on wk, the black king on bk, Black to move.
bool attackedBy(int q, bool diagonal, int wk, int target)
{
    if (q == target) return false;
    const int df = fileOf(target) - fileOf(q), dr = rankOf(target) - rankOf(q);
    const bool straight = df == 0 || dr == 0;
    const bool diag = std::abs(df) == std::abs(dr);
    if (!(straight || (diagonal && diag))) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = fileOf(q) + sf, r = rankOf(q) + sr; f != fileOf(target) || r != rankOf(target); f += sf, r += sr)
        if (f + 8 * r == wk) return false;
    return true;
}

bool promotionWins(int wk, int q, int bk, bool queen)
{
    // The new piece lost at once.
    if (distance(bk, q) == 1 && distance(wk, q) > 1) return false;
    const bool check = attackedBy(q, queen, wk, bk);
    bool hasMove = false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const int f = fileOf(bk) + df, r = rankOf(bk) + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int to = f + 8 * r;
            if (distance(to, wk) <= 1) continue;
            if (to != q && attackedBy(q, queen, wk, to)) continue;
            if (to == q && distance(wk, q) <= 1) continue;
            hasMove = true;
        }
    if (!hasMove && !check) return false;  // stalemate
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cavore_make_kpk <output file>\n");
        return 2;
    }
    for (int wk = 0; wk < 64; ++wk)
        for (int p = 0; p < 64; ++p)
            for (int bk = 0; bk < 64; ++bk)
                for (int side = 0; side < 2; ++side)
                    if (!legal(wk, p, bk, side)) state[id(wk, p, bk, side)] = Illegal;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int wk = 0; wk < 64; ++wk)
            for (int p = 8; p < 56; ++p)
                for (int bk = 0; bk < 64; ++bk) {
                    // White to move: a move into a won position, or a winning promotion.
                    std::uint8_t& w = state[id(wk, p, bk, 0)];
                    if (w == Unknown) {
                        bool win = false;
                        for (int df = -1; df <= 1 && !win; ++df)
                            for (int dr = -1; dr <= 1 && !win; ++dr) {
                                if (!df && !dr) continue;
                                const int f = fileOf(wk) + df, r = rankOf(wk) + dr;
                                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                                const int to = f + 8 * r;
                                if (to == p || distance(to, bk) <= 1) continue;
                                if (state[id(to, p, bk, 1)] == Win) win = true;
                            }
                        const int up = p + 8;
                        if (!win && up != wk && up != bk) {
                            if (rankOf(up) == 7) win = promotionWins(wk, up, bk, true) || promotionWins(wk, up, bk, false);
                            else if (state[id(wk, up, bk, 1)] == Win) win = true;
                            if (!win && rankOf(p) == 1 && p + 16 != wk && p + 16 != bk && state[id(wk, p + 16, bk, 1)] == Win)
                                win = true;
                        }
                        if (win) {
                            w = Win;
                            changed = true;
                        }
                    }
                    // Black to move: every move leads to a won position (mate counts as won).
                    std::uint8_t& b = state[id(wk, p, bk, 1)];
                    if (b == Unknown) {
                        bool allWin = true, any = false;
                        for (int df = -1; df <= 1 && allWin; ++df)
                            for (int dr = -1; dr <= 1 && allWin; ++dr) {
                                if (!df && !dr) continue;
                                const int f = fileOf(bk) + df, r = rankOf(bk) + dr;
                                if (f < 0 || f > 7 || r < 0 || r > 7) continue;
                                const int to = f + 8 * r;
                                if (distance(to, wk) <= 1 || pawnAttacks(p, to)) continue;
                                any = true;
                                if (to == p) allWin = false;  // the pawn is taken
                                else if (state[id(wk, p, to, 0)] != Win) allWin = false;
                            }
                        if (!any && !pawnAttacks(p, bk)) allWin = false;  // stalemate
                        if (allWin) {
                            b = Win;
                            changed = true;
                        }
                    }
                }
    }
    std::vector<std::uint32_t> words(11260, 0);
    for (int p = 8; p < 56; ++p) {
        if (fileOf(p) > 3) continue;
        for (int s = 0; s < 64; ++s)
            for (int w = 0; w < 64; ++w)
                for (int t = 0; t < 2; ++t) {
                    if (s == p || w == p) continue;
                    if (state[id(s, p, w, t)] != Win) continue;
                    const int si = s > p ? s - 1 : s, wi = w > p ? w - 1 : w;
                    const int index = (((p - 8) * 64 + si) * 64 + wi) * 2 + t;
                    words[index / 32] |= 1u << (index % 32);
                }
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (std::uint32_t v : words) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(bytes, 1, 4, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
