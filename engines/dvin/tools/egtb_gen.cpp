// Solves king and queen, king and rook, king and pawn against a bare king by
// retrograde analysis, fills the engine's compressed table layouts and packs them.
// Usage: dvin_egtb_gen <folder>; writes per table <name>.pack (packed) and
// <name>.bin (unpacked), and kqk_full.bin, krk_full.bin, kpk_full.bin: the
// full-board values, byte [side][piece][bare king][strong king], side 0 the
// strong side to move, 1 the bare king to move.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "endgame/egtb_index.h"

using namespace dvin;

namespace {

enum Piece { QUEEN, ROOK, PAWN };
constexpr int N = 64 * 64 * 64;
constexpr int UNKNOWN = -1;

inline int row(int s) { return s >> 3; }
inline int col(int s) { return s & 7; }
inline bool adjacent(int a, int b) { return a != b && std::abs(row(a) - row(b)) <= 1 && std::abs(col(a) - col(b)) <= 1; }
inline int at(int sk, int bk, int pc) { return sk + 64 * bk + 4096 * pc; }

const int king_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
const int rook_dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
const int bishop_dirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Does the piece on pc attack t, lines blocked by `blocker`?
bool piece_attacks(Piece kind, int pc, int t, int blocker)
{
    if (kind == PAWN)
        return row(t) == row(pc) - 1 && std::abs(col(t) - col(pc)) == 1;
    auto along = [&](const int (*dirs)[2]) {
        for (int d = 0; d < 4; ++d) {
            int r = row(pc) + dirs[d][0], c = col(pc) + dirs[d][1];
            while (r >= 0 && r < 8 && c >= 0 && c < 8) {
                int s = 8 * r + c;
                if (s == t)
                    return true;
                if (s == blocker)
                    break;
                r += dirs[d][0];
                c += dirs[d][1];
            }
        }
        return false;
    };
    return along(rook_dirs) || (kind == QUEEN && along(bishop_dirs));
}

struct Solver {
    Piece kind;
    std::vector<int> s, w;  // dtm in strong moves, UNKNOWN unresolved; -2 impossible
    std::vector<bool> mated;
    const Solver* queen = nullptr;  // promotion targets (bare king to move)
    const Solver* rook = nullptr;

    explicit Solver(Piece k) : kind(k), s(N, UNKNOWN), w(N, UNKNOWN), mated(N, false) {}

    bool valid(int sk, int bk, int pc) const
    {
        if (sk == bk || sk == pc || bk == pc || adjacent(sk, bk))
            return false;
        return kind != PAWN || (row(pc) >= 1 && row(pc) <= 6);
    }
    bool bare_attacked(int sk, int bk, int pc) const { return adjacent(sk, bk) || piece_attacks(kind, pc, bk, sk); }

    // Strong moves: calls f(child value of the bare king to move, or UNKNOWN / draw as -3).
    template <typename F>
    void strong_moves(int sk, int bk, int pc, F f) const
    {
        for (auto& d : king_steps) {
            int r = row(sk) + d[0], c = col(sk) + d[1];
            if (r < 0 || r > 7 || c < 0 || c > 7)
                continue;
            int t = 8 * r + c;
            if (t == pc || t == bk || adjacent(t, bk))
                continue;
            f(w[at(t, bk, pc)]);
        }
        if (kind == PAWN) {
            int one = pc - 8;
            if (one == sk || one == bk)
                return;
            if (row(one) == 0) {
                // promotion: the bare king to move in the queen or rook ending
                f(queen->w[at(sk, bk, one)]);
                f(rook->w[at(sk, bk, one)]);
                return;
            }
            f(w[at(sk, bk, one)]);
            int two = pc - 16;
            if (row(pc) == 6 && two != sk && two != bk)
                f(w[at(sk, bk, two)]);
            return;
        }
        for (int pass = 0; pass < (kind == QUEEN ? 2 : 1); ++pass) {
            const int (*dirs)[2] = pass == 0 ? rook_dirs : bishop_dirs;
            for (int d = 0; d < 4; ++d) {
                int r = row(pc) + dirs[d][0], c = col(pc) + dirs[d][1];
                while (r >= 0 && r < 8 && c >= 0 && c < 8) {
                    int t = 8 * r + c;
                    if (t == sk || t == bk)
                        break;
                    f(w[at(sk, bk, t)]);
                    r += dirs[d][0];
                    c += dirs[d][1];
                }
            }
        }
    }

    // Bare king moves: f(child strong-to-move value), or returns false at once for a draw escape.
    template <typename F>
    bool bare_moves(int sk, int bk, int pc, F f, int& count) const
    {
        count = 0;
        for (auto& d : king_steps) {
            int r = row(bk) + d[0], c = col(bk) + d[1];
            if (r < 0 || r > 7 || c < 0 || c > 7)
                continue;
            int t = 8 * r + c;
            if (t == sk || adjacent(t, sk))
                continue;
            if (t == pc) {
                ++count;
                return false;  // takes the piece or pawn: draw
            }
            if (piece_attacks(kind, pc, t, sk))
                continue;
            ++count;
            if (!f(s[at(sk, t, pc)]))
                return false;
        }
        return true;
    }

    void solve()
    {
        for (int pc = 0; pc < 64; ++pc)
            for (int bk = 0; bk < 64; ++bk)
                for (int sk = 0; sk < 64; ++sk) {
                    int i = at(sk, bk, pc);
                    if (!valid(sk, bk, pc)) {
                        s[i] = w[i] = -2;
                        continue;
                    }
                    if (bare_attacked(sk, bk, pc))
                        s[i] = -2;  // the side not to move in check
                    int count;
                    bool anyDraw = !bare_moves(sk, bk, pc, [](int) { return true; }, count);
                    if (!anyDraw && count == 0 && bare_attacked(sk, bk, pc)) {
                        w[i] = 0;
                        mated[i] = true;
                    }
                }
        for (int level = 1; level < 80; ++level) {
            bool changed = false;
            for (int i = 0; i < N; ++i) {
                if (s[i] != UNKNOWN)
                    continue;
                int sk = i & 63, bk = (i >> 6) & 63, pc = i >> 12;
                bool wins = false;
                strong_moves(sk, bk, pc, [&](int v) { wins = wins || v == level - 1; });
                if (wins) {
                    s[i] = level;
                    changed = true;
                }
            }
            for (int i = 0; i < N; ++i) {
                if (w[i] != UNKNOWN)
                    continue;
                int sk = i & 63, bk = (i >> 6) & 63, pc = i >> 12;
                int worst = 0, count;
                bool all = bare_moves(sk, bk, pc, [&](int v) {
                    if (v < 0)
                        return false;
                    if (v > worst)
                        worst = v;
                    return true;
                }, count);
                if (all && count > 0) {
                    w[i] = worst;
                    changed = true;
                }
            }
            if (!changed && level > 2)
                break;
        }
    }

    // Table entry values: strong side to move, bare king to move (flag for a mated bare king).
    int strong_value(int i) const { return s[i] > 0 ? s[i] : 0; }
    int weak_value(int i, int flag) const { return mated[i] ? flag : w[i] > 0 ? w[i] : 0; }
};

// Packs `data`: escape byte, literals, escape 0 for the escape itself, escape +
// length + distance (base-128, most significant group first) for a repeat.
std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& data)
{
    std::size_t freq[256] = {0};
    for (std::uint8_t b : data)
        ++freq[b];
    int escape = 0;
    for (int b = 1; b < 256; ++b)
        if (freq[b] < freq[escape])
            escape = b;
    std::vector<std::uint8_t> out{std::uint8_t(escape)};
    auto number = [&](std::size_t v) {
        std::uint8_t groups[10];
        int n = 0;
        do {
            groups[n++] = std::uint8_t(v & 127);
            v >>= 7;
        } while (v);
        for (int i = n - 1; i >= 0; --i)
            out.push_back(std::uint8_t(groups[i] | (i ? 128 : 0)));
    };
    const std::size_t n = data.size();
    std::vector<int> head(1 << 16, -1), prev(n, -1);
    auto hash = [&](std::size_t i) { return (data[i] * 2654435761u ^ data[i + 1] * 40503u ^ data[i + 2]) & 0xFFFF; };
    std::size_t i = 0;
    auto insert = [&](std::size_t p) {
        if (p + 2 < n) {
            unsigned h = hash(p);
            prev[p] = head[h];
            head[h] = int(p);
        }
    };
    while (i < n) {
        std::size_t bestLen = 0, bestDist = 0;
        if (i + 2 < n) {
            int cand = head[hash(i)];
            for (int tries = 0; cand >= 0 && tries < 64; ++tries, cand = prev[cand]) {
                std::size_t len = 0;
                while (i + len < n && data[cand + len] == data[i + len])
                    ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = i - cand;
                }
            }
        }
        if (bestLen >= 5) {
            out.push_back(std::uint8_t(escape));
            number(bestLen);
            number(bestDist);
            for (std::size_t k = 0; k < bestLen; ++k)
                insert(i + k);
            i += bestLen;
        } else {
            out.push_back(data[i]);
            if (data[i] == escape)
                out.push_back(0);
            insert(i);
            ++i;
        }
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int failures = 0;

// Fills one compressed layout from the full-board values and checks that every
// position of one index has the same value.
std::vector<std::uint8_t> layout(const char* name, bool pawn, int entries, bool nibbles, const std::vector<std::uint8_t>& full)
{
    std::vector<int> value(entries, -1);
    for (int pc = 0; pc < 64; ++pc)
        for (int bk = 0; bk < 64; ++bk)
            for (int sk = 0; sk < 64; ++sk) {
                if (sk == bk || sk == pc || bk == pc || adjacent(sk, bk))
                    continue;
                int idx = pawn ? egtb_kpkIndex(sk, bk, pc) : egtb_kxkIndex(sk, bk, pc);
                if (idx < 0)
                    continue;
                int v = full[at(sk, bk, pc)];
                if (value[idx] >= 0 && value[idx] != v) {
                    if (failures++ < 10)
                        std::fprintf(stderr, "%s: index %d holds %d and %d\n", name, idx, value[idx], v);
                }
                value[idx] = v;
            }
    std::vector<std::uint8_t> bytes(nibbles ? entries / 2 : entries, 0);
    for (int i = 0; i < entries; ++i) {
        int v = value[i] < 0 ? 0 : value[i];
        if (nibbles)
            bytes[i / 2] |= std::uint8_t((v & 15) << (i % 2 ? 4 : 0));
        else
            bytes[i] = std::uint8_t(v);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dvin_egtb_gen <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    Solver kqk(QUEEN), krk(ROOK), kpk(PAWN);
    kqk.solve();
    krk.solve();
    kpk.queen = &kqk;
    kpk.rook = &krk;
    kpk.solve();

    struct Ending {
        const char* name;
        const Solver* solver;
        int flag;
        bool pawn, nibbles;
        int entries;
    } endings[3] = {{"kqk", &kqk, 15, false, true, KXK_ENTRIES},
                    {"krk", &krk, 31, false, false, KXK_ENTRIES},
                    {"kpk", &kpk, 0, true, false, KPK_ENTRIES}};
    for (const Ending& e : endings) {
        std::vector<std::uint8_t> full(2 * N), strong(N), weak(N);
        for (int i = 0; i < N; ++i) {
            strong[i] = std::uint8_t(e.solver->strong_value(i));
            weak[i] = std::uint8_t(e.solver->weak_value(i, e.flag));
            full[i] = strong[i];
            full[N + i] = weak[i];
        }
        const std::string base = dir + "/" + e.name;
        bool ok = write_file(base + "_full.bin", full);
        const char* sides[2] = {"_strong", "_weak"};
        const std::vector<std::uint8_t>* values[2] = {&strong, &weak};
        for (int side = 0; side < 2; ++side) {
            std::string name = std::string(e.name) + sides[side];
            std::vector<std::uint8_t> table = layout(name.c_str(), e.pawn, e.entries, e.nibbles, *values[side]);
            ok = ok && write_file(dir + "/" + name + ".bin", table) && write_file(dir + "/" + name + ".pack", pack(table));
        }
        if (!ok) {
            std::fprintf(stderr, "dvin_egtb_gen: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    if (failures) {
        std::fprintf(stderr, "dvin_egtb_gen: %d index conflicts\n", failures);
        return 1;
    }
    return 0;
}
