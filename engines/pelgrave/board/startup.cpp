#include "board/startup.h"

#include <mutex>

#include "board/tables.h"
#include "eval/patterns.h"

namespace pelgrave {

Bitbrett GewichtMenge1;
Bitbrett GewichtMenge2;
Feldpaar Paarliste[2016];
std::uint32_t Bitwechsel[256];

namespace {

void GewichtMengenBauen()
{
    GewichtMenge1 = GewichtMenge2 = 0;
    for (int feld = 0; feld < 64; ++feld) {
        int datei = feld & 7, zeile = feld >> 3;
        int gewicht = 1;
        if (datei >= 2 && datei <= 5 && zeile >= 2 && zeile <= 5)
            gewicht = (datei >= 3 && datei <= 4 && zeile >= 3 && zeile <= 4) ? 3 : 2;
        if (gewicht & 1)
            GewichtMenge1 |= FeldBit(feld);
        if (gewicht & 2)
            GewichtMenge2 |= FeldBit(feld);
    }
}

void PaarlisteBauen()
{
    int i = 0;
    for (int b = 1; b < 64; ++b)
        for (int a = 0; a < b; ++a)
            Paarliste[i++] = Feldpaar{std::int8_t(a), std::int8_t(b)};
}

void BitwechselBauen()
{
    for (unsigned v = 0; v < 256; ++v)
        Bitwechsel[v] = std::uint32_t(__builtin_popcount(v ^ (2 * v)));
}

} // namespace

void StartInit()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        GewichtMengenBauen();
        MaterialmusterInit();
        PaarlisteBauen();
        BitwechselBauen();
        TabellenInit();
    });
}

} // namespace pelgrave
