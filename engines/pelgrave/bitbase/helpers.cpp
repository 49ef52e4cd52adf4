#include "bitbase/helpers.h"

#include <algorithm>
#include <cstring>

namespace pelgrave {

std::string BitbaseDateiname(const std::string& name) { return name + ".abb"; }

std::uint64_t PaarCode(std::int32_t* felder, std::uint64_t index, int n)
{
    if (n < 1)
        return index;
    std::sort(felder, felder + n);
    int i = 0;
    for (; i + 1 < n; i += 2) {
        const std::uint32_t a = std::uint32_t(felder[i]), b = std::uint32_t(felder[i + 1]);
        const std::uint32_t code = a == b ? 2016u : (b - 1) * b / 2 + a;
        index = (index << 11) + code;
    }
    if (i < n)
        index = (index << 6) + std::uint32_t(felder[i]);
    return index;
}

void NachfolgerInit(std::uint8_t d, Nachfolger_t& m)
{
    for (int a = 0; a < 256; ++a) {
        m.zeile[a][0] = std::uint8_t(a);
        m.zeile[a][1] = std::uint8_t(~d);
        m.zeile[a][2] = std::uint8_t(d ^ 0x01);
        m.zeile[a][3] = std::uint8_t(d ^ 0x80);
    }
    m.zeile[0][0] = m.zeile[255][0] = std::uint8_t(d ^ 0x81);
    m.zeile[d ^ 0x01][2] = std::uint8_t(d ^ 0x03);
    m.zeile[d ^ 0x80][3] = std::uint8_t(d ^ 0xc0);
    m.letztes = d;
}

void NachfolgerMerken(Nachfolger_t& m, const std::uint8_t* bytes, int anzahl)
{
    for (int i = 0; i < anzahl; ++i) {
        const std::uint8_t e = bytes[i];
        std::uint8_t* z = m.zeile[m.letztes];
        int stelle = 3; // dropped when not among entries 0..2
        for (int j = 0; j < 3; ++j)
            if (z[j] == e) {
                stelle = j;
                break;
            }
        for (int j = stelle; j > 0; --j)
            z[j] = z[j - 1];
        z[0] = e;
        m.letztes = e;
    }
}

void NachfolgerKette(Nachfolger_t& m, unsigned x, std::uint8_t* ziel, int t)
{
    std::uint8_t vor = m.letztes;
    for (int i = 0; i < t; ++i)
        vor = ziel[i] = m.zeile[vor][(x >> i) & 1];
    NachfolgerMerken(m, ziel, t);
}

void NachfolgerVier(Nachfolger_t& m, unsigned x, std::uint8_t* ziel)
{
    std::uint8_t vor = m.letztes;
    for (int i = 0; i < 4; ++i)
        vor = ziel[i] = m.zeile[vor][(x >> (2 * i)) & 3];
    NachfolgerMerken(m, ziel, 4);
}

int NachfolgerViererTest(const Nachfolger_t& m, const std::uint8_t* bytes, std::ptrdiff_t uebrig, unsigned& code)
{
    if (uebrig < 4)
        return 0;
    unsigned c = 0;
    std::uint8_t vor = m.letztes;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* z = m.zeile[vor];
        int stelle = -1;
        for (int j = 0; j < 4; ++j)
            if (z[j] == bytes[i]) {
                stelle = j;
                break;
            }
        if (stelle < 0)
            return 0;
        c |= unsigned(stelle) << (2 * i);
        vor = bytes[i];
    }
    code = c;
    return 4;
}

bool BlockVergleich(const std::uint8_t* puffer, const BlockSchluessel_t& a, const BlockSchluessel_t& b)
{
    if (a.laenge != b.laenge)
        return a.laenge < b.laenge;
    return std::memcmp(puffer + a.offset, puffer + b.offset, a.laenge) < 0;
}

} // namespace pelgrave
