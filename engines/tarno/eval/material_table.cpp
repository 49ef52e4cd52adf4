#include "eval/material_table.h"

#include <algorithm>
#include <memory>

namespace tarno {

std::uint8_t PhaseTable[65];
const MaterialEntry* MaterialTable = nullptr;

namespace {

// One colour's pieces besides the king.
struct Side {
    int q, r, b, n, p;
    int Minors() const { return b + n; }
    int MinorsAndRooks() const { return b + n + r; }
    int Pieces() const { return q + r + b + n; }
    bool Nothing() const { return Pieces() == 0; }
    bool Only(int queens, int rooks, int bishops, int knights) const
    {
        return q == queens && r == rooks && b == bishops && n == knights;
    }
    bool TwoMinors() const { return q == 0 && r == 0 && Minors() == 2; }
    bool CanWin() const { return q > 0 || r > 0 || p > 0 || Minors() >= 3 || (Minors() == 2 && b >= 1); }
};

int EndgameCode(const Side& w, const Side& k)
{
    bool wBishop = w.Only(0, 0, 1, 0), kBishop = k.Only(0, 0, 1, 0);
    bool wRook = w.Only(0, 1, 0, 0), kRook = k.Only(0, 1, 0, 0);
    bool wWeak = w.q == 0 && w.r <= 1 && w.Minors() <= 2, kWeak = k.q == 0 && k.r <= 1 && k.Minors() <= 2;
    bool wRooks = w.q == 0 && w.b == 0 && w.n == 0 && w.r >= 1;
    bool kRooks = k.q == 0 && k.b == 0 && k.n == 0 && k.r >= 1;
    int wp = w.p, bp = k.p;
    if (w.Nothing() && k.Nothing()) {
        if (wp == 1 && bp == 0) return 1;
        if (wp == 0 && bp == 1) return 2;
        if (wp + bp > 0) return 10;
        return 0;
    }
    if (wBishop && k.Nothing()) return wp == 1 && bp == 0 ? 3 : wp >= 1 ? 7 : 0;
    if (w.Nothing() && kBishop) return wp == 0 && bp == 1 ? 4 : bp >= 1 ? 8 : 0;
    if (wBishop && kBishop) {
        if (wp == 0 && bp == 1) return 5;
        if (wp == 1 && bp == 0) return 6;
        return 9;
    }
    if (wRook && kRook) {
        if (wp == 1 && bp == 0) return 11;
        if (wp == 0 && bp == 1) return 12;
    }
    if (w.Only(0, 0, 1, 1) && k.Nothing() && wp + bp == 0) return 13;
    if (w.Nothing() && k.Only(0, 0, 1, 1) && wp + bp == 0) return 14;
    if (wRooks && kRooks && wp >= 1 && bp >= 1) return 15;
    if (wRook && k.Nothing() && wp == 0 && bp >= 1) return 16;
    if (w.Nothing() && kRook && wp >= 1 && bp == 0) return 17;
    if (w.Only(1, 0, 0, 0) && kWeak && wp == 0 && bp >= 1) return 18;
    if (wWeak && k.Only(1, 0, 0, 0) && wp >= 1 && bp == 0) return 19;
    if (w.Only(0, 0, 0, 1) && k.Nothing() && wp == 1 && bp == 0) return 22;
    if (w.Nothing() && k.Only(0, 0, 0, 1) && wp == 0 && bp == 1) return 23;
    return 0;
}

struct Special {
    int whiteScale, blackScale;
    std::uint8_t bits;
    int bonus;
};

// The special table from the stronger-listed side's view: a (table's White)
// and b (table's Black); false when no row matches.
bool SpecialRow(const Side& a, const Side& b, Special& out)
{
    bool none = a.p == 0 && b.p == 0;
    bool onlyA = a.p > 0 && b.p == 0;
    int n = onlyA ? a.p : b.p;
    auto pick = [&](Special noPawns, Special aPawns, Special bPawns) {
        out = none ? noPawns : onlyA ? aPawns : bPawns;
        return true;
    };
    const std::uint8_t b5 = kBlackMopsUp, b6 = kWhiteMopsUp, b7 = kDeadDrawCode;
    if (a.Only(0, 0, 0, 2) && b.Nothing())
        return pick({1, 1, static_cast<std::uint8_t>(b5 | b6 | b7), 0}, {16, 1, b6, 0}, {1, 16, b5, 0});
    if (a.Only(0, 0, 1, 1) && b.Nothing())
        return pick({16, 1, 0, 2000}, {16, 1, b6, 2000}, {16, 16, 0, 0});
    if ((a.Only(0, 0, 0, 1) || a.Only(0, 0, 1, 0)) && b.Only(0, 1, 0, 0)) {
        Special withPawns = n == 1 ? Special{1, 4, 0, 0} : n == 2 ? Special{4, 1, 0, 0} : Special{16, 1, 0, 100 * n};
        return pick({0, 1, b5, 0}, withPawns, {0, 16, 0, 0});
    }
    if (a.TwoMinors() && b.Only(0, 1, 0, 0)) {
        Special bSide = n == 1 ? Special{12, 12, 0, 0} : Special{4, 16, 0, -150 * n};
        return pick({12, 1, 0, 0}, {16, 1, 0, 250 * n}, bSide);
    }
    if (a.TwoMinors() && b.Only(1, 0, 0, 0))
        return pick({1, 12, b5, 0}, {16, 12, 0, 0}, {1, 16, b5, 0});
    if (a.Only(0, 0, 0, 3) && b.Only(0, 1, 0, 0))
        return pick({1, 1, static_cast<std::uint8_t>(b5 | b6), 0}, {16, 1, b6, 0}, {1, 16, b5, 0});
    if (a.TwoMinors() && b.Only(0, 2, 0, 0)) {
        Special aSide = n == 1 ? Special{12, 8, 0, 0} : n == 2 ? Special{16, 4, 0, 0} : Special{16, 2, 0, 0};
        return pick({1, 16, b5, -2000}, aSide, {1, 16, b5, -2000});
    }
    if (a.Only(0, 0, 0, 1) && (b.Only(1, 0, 2, 0) || b.Only(0, 2, 2, 0)))
        return pick({1, 12, b5, 0}, {16, 12, 0, 0}, {1, 16, b5, 0});
    if (a.Only(0, 2, 0, 0) && b.Only(1, 0, 0, 1))
        return pick({1, 6, b5, 0}, {16, 6, 0, 0}, {1, 16, b5, 0});
    if (a.Only(0, 2, 0, 0) && b.Only(1, 0, 1, 0))
        return pick({1, 12, b5, 0}, {16, 12, 0, 0}, {1, 16, b5, 0});
    return false;
}

std::uint8_t SwapMopUpBits(std::uint8_t bits)
{
    std::uint8_t swapped = bits & kDeadDrawCode;
    if (bits & kBlackMopsUp) swapped |= kWhiteMopsUp;
    if (bits & kWhiteMopsUp) swapped |= kBlackMopsUp;
    return swapped;
}

void FillPhaseTable()
{
    for (int u = 0; u <= 64; ++u) {
        int v;
        if (u <= 11) v = 0;
        else if (u <= 15) v = 2 * (u - 11);
        else if (u == 16) v = 8;
        else if (u <= 29) v = 10 + 2 * (u - 17);
        else if (u <= 58) v = 35 + (u - 30);
        else v = 64;
        PhaseTable[u] = static_cast<std::uint8_t>(v);
    }
}

} // namespace

int MaterialIndex(const MaterialCounts& c)
{
    return ((((((((c.whiteQueens * 3 + c.blackQueens) * 4 + c.whiteRooks) * 4 + c.blackRooks) * 4 + c.whiteBishops) *
                  4 + c.blackBishops) * 4 + c.whiteKnights) * 4 + c.blackKnights) * 9 + c.whitePawns) * 9 +
           c.blackPawns;
}

MaterialEntry ComputeMaterialEntry(const MaterialCounts& c)
{
    Side w{c.whiteQueens, c.whiteRooks, c.whiteBishops, c.whiteKnights, c.whitePawns};
    Side k{c.blackQueens, c.blackRooks, c.blackBishops, c.blackKnights, c.blackPawns};
    int wrm = w.MinorsAndRooks(), brm = k.MinorsAndRooks();

    int adj = 0;
    if (w.q == k.q) {
        if (wrm > brm) adj += 80;
        else if (wrm < brm) adj -= 80;
        else if (w.r > k.r) adj += 60;
        else if (w.r < k.r) adj -= 60;
    }
    if (w.b >= 2) adj += 70;
    if (k.b >= 2) adj -= 70;
    if (w.q == k.q + 1) {
        if (brm >= wrm + 3) adj -= 90 * k.r;
        else if (brm >= wrm + 1) adj += 60 * wrm;
    }
    if (k.q == w.q + 1) {
        if (wrm >= brm + 3) adj += 90 * w.r;
        else if (wrm >= brm + 1) adj -= 60 * brm;
    }
    int opening = 50 * (2 * (w.q - k.q) + w.r - k.r) + 30 * (w.Minors() - k.Minors()) + adj;
    int endgame = 50 * (w.r - k.r) - 20 * (2 * (w.n - k.n) + (w.b - k.b)) + adj;

    MaterialEntry e{};
    int code = EndgameCode(w, k);
    int units = 3 * (w.Minors() + k.Minors()) + 9 * (w.q + k.q) + 5 * (w.r + k.r) + (w.p + k.p) / 8;
    e.phase = PhaseTable[std::min(units, 64)];

    std::uint8_t bits = 0;
    int bonus = 0;
    int whiteScale = 16, blackScale = 16;
    Special special;
    if ((w.p == 0 || k.p == 0) && SpecialRow(w, k, special)) {
        whiteScale = special.whiteScale;
        blackScale = special.blackScale;
        bits = special.bits;
        bonus = special.bonus;
    } else if ((w.p == 0 || k.p == 0) && SpecialRow(k, w, special)) {
        whiteScale = special.blackScale;
        blackScale = special.whiteScale;
        bits = SwapMopUpBits(special.bits);
        bonus = -special.bonus;
    } else if (w.p > 0 && k.p > 0) {
        // both scales 16
    } else {
        whiteScale = w.CanWin() ? 16 : 0;
        blackScale = k.CanWin() ? 16 : 0;
        if (whiteScale == 0 && blackScale == 0) {
            bits = kDeadDrawCode;
        } else {
            int d = 5 * (2 * (w.q - k.q) + (w.r - k.r)) + 3 * (w.Minors() - k.Minors());
            if (d >= -3 && d <= 3) {
                if (w.p <= 1 && k.p <= 1 && w.r + 2 * w.q == k.r + 2 * k.q && w.Minors() == k.Minors() &&
                    w.Minors() > 0) {
                    if (w.p > 0) whiteScale = 2;
                    if (k.p > 0) blackScale = 2;
                }
                if (w.p == 0) {
                    if (whiteScale != 0) whiteScale = 1;
                    if (k.p == 0) {
                        if (d <= 0) bits |= kBlackMopsUp;
                        if (blackScale != 0) blackScale = 1;
                        if (d >= 0) bits |= kWhiteMopsUp;
                    }
                } else if (blackScale != 0) {
                    blackScale = 1;
                }
            } else if (d >= 4 && k.p == 0) {
                bonus = 2000;
                blackScale = 1;
                if (code != 13) bits |= kWhiteMopsUp;
            } else if (d <= -4 && w.p == 0) {
                bonus = -2000;
                whiteScale = 1;
                if (code != 14) bits |= kBlackMopsUp;
            }
        }
    }
    e.openingBalance = static_cast<std::int16_t>(opening);
    e.endgameBalance = static_cast<std::int16_t>(endgame + bonus);
    e.endgameCode = static_cast<std::uint8_t>(code | bits);
    e.whiteScale = static_cast<std::uint8_t>(whiteScale);
    e.blackScale = static_cast<std::uint8_t>(blackScale);
    return e;
}

void BuildMaterialTable()
{
    FillPhaseTable();
    static std::unique_ptr<MaterialEntry[]> table(new MaterialEntry[kMaterialTableSize]);
    MaterialCounts c{};
    int index = 0;
    for (c.whiteQueens = 0; c.whiteQueens < 3; ++c.whiteQueens)
    for (c.blackQueens = 0; c.blackQueens < 3; ++c.blackQueens)
    for (c.whiteRooks = 0; c.whiteRooks < 4; ++c.whiteRooks)
    for (c.blackRooks = 0; c.blackRooks < 4; ++c.blackRooks)
    for (c.whiteBishops = 0; c.whiteBishops < 4; ++c.whiteBishops)
    for (c.blackBishops = 0; c.blackBishops < 4; ++c.blackBishops)
    for (c.whiteKnights = 0; c.whiteKnights < 4; ++c.whiteKnights)
    for (c.blackKnights = 0; c.blackKnights < 4; ++c.blackKnights)
    for (c.whitePawns = 0; c.whitePawns < 9; ++c.whitePawns)
    for (c.blackPawns = 0; c.blackPawns < 9; ++c.blackPawns)
        table[index++] = ComputeMaterialEntry(c);
    MaterialTable = table.get();
}

} // namespace tarno
