#include "eval/lookup_tables.h"

#include <algorithm>

namespace tarno {

std::uint8_t AttackerKindsBonus[256];
std::uint8_t KingAttackDivisorTable[128];
std::uint8_t PieceMaterialTable[128];
std::int8_t LowestBit[256];
std::int8_t HighestBit[256];
std::uint8_t BitCount[256];
std::uint8_t PawnCentreFile[256];
std::int32_t PassedKingFile[512];
std::int32_t PassedKingFileEnding[512];
std::uint8_t PawnThreatTable[65536][4];
std::uint8_t KingZoneWeight[65536][2];

namespace {

struct Attackers {
    int p, m, r, q, k;
    explicit Attackers(unsigned byte)
        : p((byte >> 5) & 3), m(byte & 3), r((byte >> 3) & 3), q((byte >> 2) & 1), k((byte >> 7) & 1)
    {
    }
    int First() const { return p ? 27 : k ? 16 : m ? 9 : r ? 3 : q ? 1 : 0; }
    int FirstWithoutKing() const { return p ? 27 : k ? 0 : m ? 9 : r ? 3 : q ? 1 : 0; }
    int Total() const { return std::min(p, 2) + std::min(m, 2) + std::min(r, 2) + q + k; }
};

int KindsBonus(unsigned byte)
{
    Attackers a(byte);
    int M = std::min(a.m, 2), R = std::min(a.r, 2), P = std::min(a.p, 2);
    int v = M + R >= 2 ? 1 : 0;
    if (a.q && M + R + P + a.k > 0) {
        v += 1;
        if (M + R + a.k > 0)
            v += 1;
        if (a.k && M + R + P > 0)
            v += 1;
    }
    if (a.k && R > 0)
        v += 1;
    return std::min(v, 3);
}

void FillThreatAndZone(unsigned code)
{
    Attackers w(code & 0xff), b(code >> 8);
    int lw = 16 * w.p + 9 * w.m + 6 * w.r + 3 * w.q + w.k;
    int lb = 16 * b.p + 9 * b.m + 6 * b.r + 3 * b.q + b.k;
    if (b.k) lw *= 2;
    if (w.k) lb *= 2;
    int tw = 16 * w.p + 9 * w.m + 6 * w.r + 3 * w.q + 9 * w.k;
    int tb = 16 * b.p + 9 * b.m + 6 * b.r + 3 * b.q + 9 * b.k;
    if (w.First() > b.First()) lb /= 4;
    if (b.First() > w.First()) lw /= 4;
    if (w.FirstWithoutKing() > b.FirstWithoutKing()) tb /= 4;
    else if (b.FirstWithoutKing() > w.FirstWithoutKing()) tw /= 4;
    if (w.First() > 0 && b.First() == 0) {
        lw += 5;
        tw += 5;
    }
    if (b.First() > 0 && w.First() == 0) {
        lb += 5;
        tb += 5;
    }
    auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    PawnThreatTable[code][0] = clamp(lw);
    PawnThreatTable[code][1] = clamp(lb);
    PawnThreatTable[code][2] = clamp(tw);
    PawnThreatTable[code][3] = clamp(tb);

    int aw = w.Total(), ab = b.Total();
    int sw = aw - w.k, sb = ab - b.k;
    KingZoneWeight[code][0] = static_cast<std::uint8_t>((aw > 0) + (sb == 0) + std::min(2, std::max(0, aw - ab)));
    KingZoneWeight[code][1] = static_cast<std::uint8_t>((ab > 0) + (sw == 0) + std::min(2, std::max(0, ab - aw)));
}

} // namespace

void BuildLookupTables()
{
    for (unsigned i = 0; i < 256; ++i)
        AttackerKindsBonus[i] = static_cast<std::uint8_t>(KindsBonus(i));
    for (int c = 0; c < 128; ++c) {
        int n = c & 3, b = (c >> 2) & 3, r = (c >> 4) & 3, q = (c >> 6) & 1;
        int divisor = 1 + std::max(0, 3 * (2 - q) - n - b - r) + (q && n == 0 && b == 0 && r == 0 ? 1 : 0);
        KingAttackDivisorTable[c] = static_cast<std::uint8_t>(divisor);
        PieceMaterialTable[c] = static_cast<std::uint8_t>(3 * n + 3 * b + 5 * r + 9 * q);
    }
    for (int i = 0; i < 256; ++i) {
        int low = -1, high = -1, count = 0, sum = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((i >> bit) & 1) {
                if (low < 0) low = bit;
                high = bit;
                ++count;
                sum += bit;
            }
        }
        LowestBit[i] = static_cast<std::int8_t>(low);
        HighestBit[i] = static_cast<std::int8_t>(high);
        BitCount[i] = static_cast<std::uint8_t>(count);
        PawnCentreFile[i] = static_cast<std::uint8_t>(count ? sum / count : 0);
    }
    static const int F[8] = {0, 0, 0, 1, 2, 3, 5, 8};
    static const int G[8] = {0, 1, 1, 2, 2, 4, 6, 6};
    static const int H[8] = {0, 1, 2, 4, 6, 8, 8, 8};
    static const int J[8] = {0, 4, 5, 6, 7, 8, 8, 8};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            for (int k = 0; k < 8; ++k) {
                PassedKingFile[i * 64 + j * 8 + k] = F[i] * F[j] * G[k];
                PassedKingFileEnding[i * 64 + j * 8 + k] = 8 * H[j] * J[k];
            }
        }
    }
    for (unsigned code = 0; code < 65536; ++code)
        FillThreatAndZone(code);
}

} // namespace tarno
