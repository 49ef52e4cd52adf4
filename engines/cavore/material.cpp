// Material table with ending classes and the piece-square tables.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eval.h"
#include "tables.h"

namespace cavore {

MaterialStats materialStats;
static std::vector<MaterialEntry> materialTable(256);

void clearMaterialTable()
{
    for (MaterialEntry& e : materialTable) std::memset(&e, 0, sizeof e);
    materialStats = {};
}

void probeMaterial(const Board& b, MaterialEntry& out)
{
    ++materialStats.probes;
    MaterialEntry& e = materialTable[static_cast<std::uint32_t>(b.materialKey) & 255];
    const std::uint32_t high = static_cast<std::uint32_t>(b.materialKey >> 32);
    if (e.check == high) {
        ++materialStats.hits;
        out = e;
        return;
    }
    classifyMaterial(b, out);
    if (e.check == 0) ++materialStats.emptyStores;
    else ++materialStats.overwrites;
    out.check = high;
    e = out;
}

namespace {

struct Counts {
    int P, N, B, R, Q, pieces, men;
};

Counts countsOf(const Board& b, int side)
{
    Counts c;
    c.P = b.typeCount[0 + side];
    c.N = b.typeCount[2 + side];
    c.B = b.typeCount[4 + side];
    c.R = b.typeCount[6 + side];
    c.Q = b.typeCount[8 + side];
    c.pieces = c.N + c.B + c.R + c.Q;
    c.men = c.pieces + c.P;
    return c;
}

// One man of a side with one man: its kind letter.
char single(const Counts& c)
{
    if (c.Q) return 'Q';
    if (c.R) return 'R';
    if (c.B) return 'B';
    if (c.N) return 'N';
    if (c.P) return 'P';
    return 0;
}

int endingClass(const Counts& w, const Counts& k)
{
    if (w.men == 0 && k.men <= 2) {
        if (k.men == 0) return 1;
        if (k.men == 1) return k.B ? 3 : k.N ? 5 : k.P ? 7 : 0;
        if (k.B == 2) return 11;
        if (k.B == 1 && k.P == 1) return 32;
        if (k.N == 1 && k.P == 1) return 37;
        if (k.N == 1 && k.B == 1) return 9;
        return 0;
    }
    if (w.men == 1 && k.men <= 2) {
        const char a = single(w);
        if (k.men == 0) return a == 'B' ? 2 : a == 'N' ? 4 : a == 'P' ? 6 : 0;
        if (k.men == 1) {
            const char c = single(k);
            static const struct { char a, b; int cls; } pairs[] = {
                {'Q', 'Q', 14}, {'Q', 'P', 15}, {'P', 'Q', 16}, {'R', 'R', 25}, {'R', 'P', 26}, {'P', 'R', 27},
                {'B', 'B', 28}, {'B', 'P', 29}, {'P', 'B', 30}, {'N', 'N', 33}, {'N', 'P', 34}, {'P', 'N', 35},
            };
            for (const auto& p : pairs)
                if (p.a == a && p.b == c) return p.cls;
            return 0;
        }
        if (a == 'R' && k.R == 1 && k.P == 1) return 39;
        if (a == 'B' && k.B == 1 && k.P == 1) return 41;
        if (a == 'Q' && k.Q == 1 && k.B == 1) return 24;
        if (a == 'Q' && k.Q == 1 && k.N == 1) return 22;
        if (a == 'R' && k.R == 1 && k.B == 1) return 20;
        if (a == 'R' && k.R == 1 && k.N == 1) return 18;
        return 0;
    }
    if (w.men == 2 && k.men <= 1) {
        if (k.men == 0) {
            if (w.B == 2) return 10;
            if (w.B == 1 && w.P == 1) return 31;
            if (w.N == 1 && w.P == 1) return 36;
            if (w.B == 1 && w.N == 1) return 8;
            return 0;
        }
        const char c = single(k);
        if (w.R == 1 && w.P == 1 && c == 'R') return 38;
        if (w.B == 1 && w.P == 1 && c == 'B') return 40;
        if (w.Q == 1 && w.B == 1 && c == 'Q') return 23;
        if (w.Q == 1 && w.N == 1 && c == 'Q') return 21;
        if (w.R == 1 && w.B == 1 && c == 'R') return 19;
        if (w.R == 1 && w.N == 1 && c == 'R') return 17;
        return 0;
    }
    if (w.P == 1 && k.P == 0 && w.B >= 2 && w.men == w.B + 1) return 12;
    if (w.P == 0 && k.P == 1 && k.B >= 2 && k.men == k.B + 1) return 13;
    if (k.men == 0 && w.men == w.B && w.B >= 2) return 10;
    if (w.men == 0 && k.men == k.B && k.B >= 2) return 11;
    return 0;
}

// Scaling and cannot-win decisions for side `s` with counts c against o.
void scaling(const Counts& c, const Counts& o, int cls, bool& scale, bool& cannotWin)
{
    scale = cannotWin = false;
    if (c.P > 0) return;
    const int minors = o.N + o.B;
    if (cls == 2 || cls == 3) scale = true;
    if (c.men == 0) {
        scale = cannotWin = true;
    } else if (c.men == 1) {
        if (c.Q) scale = scale || o.R >= 2 || (o.R >= 1 && minors >= 1) || minors >= 3;
        else if (c.R) scale = scale || minors >= 1;
        else scale = cannotWin = true;
    } else if (c.men == 2) {
        if (c.Q == 1 && c.N + c.B == 1) scale = scale || o.Q >= 1 || o.R >= 2;
        else if (c.R == 2) scale = scale || o.Q >= 1 || (o.R >= 1 && minors >= 1) || minors >= 3;
        else if (c.R == 1 && c.N + c.B == 1) scale = scale || o.R >= 1 || minors >= 2;
        else if (c.B == 2) scale = scale || o.R >= 1 || o.B >= 1;
        else if (c.N == 2) {
            scale = true;
            cannotWin = !(o.P > 0 && o.pieces == 0);
        } else if (c.N == 1 && c.B == 1) scale = scale || o.R >= 1 || minors >= 1;
    }
}

std::uint8_t sideFlags(const Counts& c, const Counts& o, bool cannotWin)
{
    std::uint8_t f = cannotWin ? 1 : 0;
    if (c.N == 0 && c.R == 0 && c.Q == 0 && c.P >= 1) {
        f |= 2;
        if (c.B <= 1 && o.pieces >= 1) f |= 4;
    }
    if (c.N == 1 && c.P == 1 && c.men == 2 && o.pieces >= 1) f |= 8;
    if (o.Q >= 1 && o.pieces >= 2) f |= 16;
    return f;
}

} // namespace

void classifyMaterial(const Board& b, MaterialEntry& e)
{
    const Counts w = countsOf(b, White), k = countsOf(b, Black);
    std::memset(&e, 0, sizeof e);
    const int cls = endingClass(w, k);
    e.endingClass = static_cast<std::uint8_t>(cls);
    const bool whiteHeavy = w.P || w.Q || w.R, blackHeavy = k.P || k.Q || k.R;
    bool recognise;
    if (whiteHeavy || blackHeavy) recognise = cls == 6 || cls == 7 || cls == 31 || cls == 32;
    else if (w.N + w.B + k.N + k.B > 1) recognise = cls == 28;
    else recognise = true;
    e.drawFlags = recognise ? 1 : 0;
    if (!w.Q && !k.Q && !w.R && !k.R && !w.N && !k.N && w.B == 1 && k.B == 1 && std::abs(w.P - k.P) <= 2) e.drawFlags |= 2;
    bool scaleW, scaleB, cannotW, cannotB;
    scaling(w, k, cls, scaleW, cannotW);
    scaling(k, w, cls, scaleB, cannotB);
    if (cls == 14 || cls == 25) cannotW = cannotB = true;
    e.whiteFlags = sideFlags(w, k, cannotW);
    e.blackFlags = sideFlags(k, w, cannotB);
    int v = 24 - 4 * (w.Q + k.Q) - 2 * (w.R + k.R) - (w.N + k.N + w.B + k.B);
    if (v < 0) v = 0;
    e.phase = static_cast<std::int16_t>((256 * v + 12) / 24);
    int m = 1000 * (w.Q - k.Q) + 500 * (w.R - k.R) + 325 * (w.N - k.N + w.B - k.B) + 100 * (w.P - k.P);
    if (w.B >= 2) m += 50;
    if (k.B >= 2) m -= 50;
    if (w.B + 1 == k.B && w.P >= k.P + 2) m -= 50;
    else if (k.B + 1 == w.B && k.P >= w.P + 2) m += 50;
    else if (w.N + 1 == k.N && w.P >= k.P + 2) m -= 80;
    else if (k.N + 1 == w.N && k.P >= w.P + 2) m += 80;
    if (m >= 161 && w.P >= 1 && w.pieces >= 3) m += 5 * (w.P + 2 * (6 - w.N - w.B)) - 22 * w.Q - 14 * w.R;
    else if (m < -160 && k.P >= 1 && k.pieces >= 3) m -= 5 * (k.P + 2 * (6 - k.N - k.B)) - 22 * k.Q - 14 * k.R;
    else if (m >= 1 && w.P > k.P) m += 5 * (w.pieces - w.P);
    else if (m < 0 && k.P > w.P) m += 5 * (k.P - k.pieces);
    int mid = m, end = m;
    if (end > 0 && scaleW) {
        mid /= 10;
        end /= 10;
    }
    if (end < 0 && scaleB) {
        mid /= 10;
        end /= 10;
    }
    e.materialMid = static_cast<std::int16_t>(mid);
    e.materialEnd = static_cast<std::int16_t>(end);
}

void buildPst(Board& b)
{
    b.mobilityWeight = 256;
    b.kingSafetyWeight = 256;
    const int w1 = 256, w2 = 256;
    static const int Ta[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
    static const int Tb[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
    static const int Tc[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
    static const int Td[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
    static const int Te[8] = {3, 4, 2, 0, 0, 2, 4, 3};
    static const int Tf[8] = {1, 0, -2, -3, -4, -5, -6, -7};
    std::memset(pst, 0, sizeof pst);
    for (int s = 0; s < 64; ++s) {
        const int f = s % 8, r = s / 8;
        int mid[6], end[6];
        mid[0] = 5 * Ta[f];
        end[0] = 0;
        mid[1] = 5 * (Tb[f] + Tb[r]) + 5 * Tc[r];
        end[1] = 5 * (Tb[f] + Tb[r]);
        mid[2] = 2 * (Ta[f] + Ta[r]);
        end[2] = 3 * (Ta[f] + Ta[r]);
        mid[3] = 3 * Td[f];
        end[3] = 0;
        mid[4] = 0;
        end[4] = 4 * (Ta[f] + Ta[r]);
        mid[5] = 5 * Te[f] + 10 * Tf[r];
        end[5] = 12 * (Ta[f] + Ta[r]);
        if ((f == 3 || f == 4) && (r == 2 || r == 4)) mid[0] += 10;
        if ((f == 3 || f == 4) && r == 3) mid[0] += 20;
        if (r == 7 && (f == 0 || f == 7)) mid[1] -= 100;
        if (f == r || f + r == 7) mid[2] += 4;
        if (r == 0) {
            mid[2] -= 10;
            mid[4] -= 5;
        }
        for (int k = 0; k < 6; ++k) {
            const int weight = k == 5 ? w2 : w1;
            pst[(2 * k) * 64 + s].mid = static_cast<std::int16_t>(mid[k] * weight / 256);
            pst[(2 * k) * 64 + s].end = static_cast<std::int16_t>(end[k] * w1 / 256);
        }
    }
    for (int k = 0; k < 6; ++k)
        for (int s = 0; s < 64; ++s) {
            pst[(2 * k + 1) * 64 + s].mid = static_cast<std::int16_t>(-pst[(2 * k) * 64 + (s ^ 56)].mid);
            pst[(2 * k + 1) * 64 + s].end = static_cast<std::int16_t>(-pst[(2 * k) * 64 + (s ^ 56)].end);
        }
}

} // namespace cavore
