#include "eval/patterns.h"

namespace pelgrave {

Materialmuster_t Materialmuster[4];

namespace {

bool OhneBorgen(std::uint64_t differenz)
{
    return (std::uint32_t(differenz) & 0x21084210u) == 0 && (std::uint32_t(differenz >> 32) & 0x08421084u) == 0;
}

void Slots(const Seite_t& seite, int slots[MusterSlots])
{
    slots[0] = seite.felder[0][Laeufer] > 1 ? 1 : 0;
    for (int art = Bauer; art <= Dame; ++art)
        slots[art] = seite.felder[0][art];
}

} // namespace

void MusterLesen(const char* text, int vorher[MusterSlots], int nachher[MusterSlots])
{
    for (int j = 0; j < MusterSlots; ++j)
        vorher[j] = nachher[j] = 0;
    int* ziel = vorher;
    for (; *text; ++text) {
        switch (*text) {
        case '-': ziel = nachher; break;
        case '2': ziel[0] = 1; break;
        case 'B': case 'p': ++ziel[1]; break;
        case 'S': case 'n': ++ziel[2]; break;
        case 'L': case 'b': ++ziel[3]; break;
        case 'T': case 'r': ++ziel[4]; break;
        case 'D': case 'q': ++ziel[5]; break;
        default: break;
        }
    }
}

Materialwort MaterialwortBauen(const int x[MusterSlots], const int y[MusterSlots], const int* minimumX,
                               const int* minimumY)
{
    Materialwort w{0, 0};
    for (int j = 0; j < MusterSlots; ++j) {
        int ax = x[j], ay = y[j];
        if (minimumX && minimumX[j] > ax)
            ax = minimumX[j];
        if (minimumY && minimumY[j] > ay)
            ay = minimumY[j];
        std::uint64_t ux = std::uint64_t(x[j] > y[j] ? x[j] - y[j] : 0) & 15;
        std::uint64_t uy = std::uint64_t(y[j] > x[j] ? y[j] - x[j] : 0) & 15;
        w.ueberschuss |= (ux << (5 * j)) | (uy << (30 + 5 * j));
        w.anzahl |= ((std::uint64_t(ax) & 15) << (5 * j)) | ((std::uint64_t(ay) & 15) << (30 + 5 * j));
    }
    return w;
}

void MusterAnlegen(Materialmuster_t& muster, const char* text, Wertpaar wert)
{
    int vorher[MusterSlots], nachher[MusterSlots];
    MusterLesen(text, vorher, nachher);
    muster.paar1 = MaterialwortBauen(nachher, vorher);
    muster.paar2 = MaterialwortBauen(vorher, nachher);
    muster.wert = wert;
}

Wertpaar MusterZaehlen(Materialwort& wort, const Materialmuster_t& muster)
{
    Wertpaar summe = 0;
    if (muster.paar1.ueberschuss == 0 || muster.paar2.ueberschuss == 0)
        return 0; // an empty pattern would match without end
    if (OhneBorgen(wort.anzahl - muster.paar1.anzahl))
        while (OhneBorgen(wort.ueberschuss - muster.paar1.ueberschuss)) {
            wort.ueberschuss -= muster.paar1.ueberschuss;
            summe += muster.wert;
        }
    if (OhneBorgen(wort.anzahl - muster.paar2.anzahl))
        while (OhneBorgen(wort.ueberschuss - muster.paar2.ueberschuss)) {
            wort.ueberschuss -= muster.paar2.ueberschuss;
            summe -= muster.wert;
        }
    return summe;
}

Wertpaar MaterialmusterBonus(const Stellung_t& s)
{
    int schwarz[MusterSlots], weiss[MusterSlots];
    Slots(s.seite[Schwarz], schwarz);
    Slots(s.seite[Weiss], weiss);
    Materialwort wort = MaterialwortBauen(schwarz, weiss);
    Wertpaar summe = 0;
    for (const Materialmuster_t& muster : Materialmuster)
        summe += MusterZaehlen(wort, muster);
    return summe;
}

void MaterialmusterInit()
{
    MusterAnlegen(Materialmuster[0], "L-BS", 0x00750106u);
    MusterAnlegen(Materialmuster[1], "S-BT", 0xff7b01dbu);
    MusterAnlegen(Materialmuster[2], "SS-T", 0x0044011eu);
    MusterAnlegen(Materialmuster[3], "SS-BL", 0x001300efu);
}

} // namespace pelgrave
