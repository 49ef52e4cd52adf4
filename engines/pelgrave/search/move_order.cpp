#include "search/move_order.h"

#include <algorithm>

#include "board/queries.h"

namespace pelgrave {
namespace {

constexpr int Opferwert[7] = {0, 2048, 6144, 6400, 8192, 16384, 16384};
constexpr int Angreiferwert[7] = {0, 16, 48, 48, 64, 128, 16};
constexpr int Tauschgleich[7] = {0, 1024, 1280, 1280, 1536, 7168, 0};
constexpr int Umwandlungswert[4] = {2048, 16, 32, 10240}; // to knight, bishop, rook, queen
// Recapture preference by move kind 1..12.
constexpr int Rueckschlag[13] = {0, 10, 8, 6, 4, 3, 5, 2, 1, 1, 12, 0, 10};

bool IstUmwandlung(Zug_t z) { return ZugArt(z) >= UmwandlungSpringer && ZugArt(z) <= UmwandlungDame; }

} // namespace

void Historie_t::Aktualisieren(int index, int gewicht)
{
    zaehler += gewicht;
    if (zaehler > 3) {
        zaehler = 0;
        einheit += einheit / 32;
    }
    werte[index] += einheit;
    while (werte[index] > grenze) {
        grenze <<= 1;
        ++shift;
    }
    if (werte[index] > 1006632960u) {
        for (std::uint32_t& w : werte)
            w >>= 11;
        einheit = std::max<std::uint32_t>(einheit >> 11, 32);
        grenze >>= 11;
        shift -= 11;
    }
}

void ZuegeBewerten(PlyEintrag_t& r, const Stellung_t& s)
{
    const PlyEintrag_t& p = (&r)[-1];
    const StellungsInfo_t& info = p.info;
    const int seite = int(s.amZug), gegner = 1 - seite;
    const Seite_t& g = s.seite[gegner];
    const Bitbrett gegnerAngriffe = info.angriffeGegen[seite].angriffe;
    const Bitbrett eigeneAngriffe = info.angriffeGegen[gegner].angriffe;
    const unsigned vorigesZiel = p.zug ? ZugNach(p.zug) : 64;
    const bool bauernendspiel = (s.seite[Weiss].bb[Alle] | s.seite[Schwarz].bb[Alle]) ==
                                (s.seite[Weiss].bb[Bauer] | s.seite[Schwarz].bb[Bauer] | s.seite[Weiss].bb[Koenig] |
                                 s.seite[Schwarz].bb[Koenig]);
    // Opponent pawns without a defender, for the king moves of pawn endings.
    const Bitbrett offeneBauern = g.bb[Bauer] & ~info.angriffeGegen[seite].angriffe;
    const Bitbrett nebenOffenen = ((offeneBauern << 1) & OhneDateiA) | ((offeneBauern >> 1) & OhneDateiH) | offeneBauern;
    const Bitbrett koenigsZiele = nebenOffenen | (gegner == Weiss ? nebenOffenen >> 8 : nebenOffenen << 8);
    for (Zug_t* z = r.listeNaechster; z < r.listeEnde; ++z) {
        const Zug_t zug = *z & 0xffffu;
        const unsigned art = ZugArt(zug), ziel = ZugNach(zug);
        const Bitbrett zielBit = FeldBit(int(ziel));
        int wert = r.historie ? r.historie->Wert(HistorieIndex(zug)) : 0;
        const int opfer = (g.bb[Alle] & zielBit) ? GeschlageneArt(g, zielBit) : 0;
        if (bauernendspiel) {
            wert += 513;
            if (IstUmwandlung(zug))
                wert += Umwandlungswert[art - UmwandlungSpringer];
            if (art == EnPassant) {
                wert += 256;
            } else {
                if (opfer == Bauer) {
                    wert += 2048;
                    if (ziel == vorigesZiel)
                        wert += 8;
                    if (!(gegnerAngriffe & zielBit))
                        wert += 32;
                }
                if (eigeneAngriffe & zielBit)
                    wert += 16;
                if (art == KoenigZug && (koenigsZiele & zielBit))
                    wert += 4;
            }
        } else {
            int zieher = int(art);
            if (IstUmwandlung(zug)) {
                wert += Umwandlungswert[art - UmwandlungSpringer];
                zieher = int(art) - 5;
            }
            if (zieher >= 1 && zieher <= 6 && opfer) {
                if (ziel == vorigesZiel)
                    wert += 8;
                if (opfer > zieher || !(gegnerAngriffe & zielBit))
                    wert += Opferwert[opfer] - Angreiferwert[zieher];
                else if (opfer == zieher ||
                         (zieher == Laeufer && opfer == Springer && s.seite[seite].felder[0][Laeufer] == 1))
                    wert += Tauschgleich[zieher];
            }
            if (art == Rochade)
                wert += 16;
            if (art == EnPassant)
                wert += 256;
        }
        if (zug == r.killer1)
            wert += 32;
        else if (zug == r.killer2)
            wert += 24;
        wert = std::clamp(wert, 0, 65535);
        *z = (Zug_t(65535 - wert) << 16) | zug;
    }
    std::sort(r.listeNaechster, r.listeEnde);
}

Zug_t NaechsterZugWaehlen(PlyEintrag_t& r, const Stellung_t& s)
{
    switch (r.stufe) {
    case 0: {
        r.stufe = 1;
        Zug_t* anfang = r.listeAnfang;
        if (r.tabellenZug)
            for (Zug_t* z = r.listeNaechster; z < r.listeEnde; ++z)
                if ((*z & 0xffffu) == r.tabellenZug) {
                    std::swap(*z, *anfang);
                    r.listeNaechster = anfang + 1;
                    return *anfang & 0xffffu;
                }
        const Zug_t vorher = (&r)[-1].zug;
        if (vorher) {
            const unsigned ziel = ZugNach(vorher);
            Zug_t* bester = nullptr;
            int besterWert = -1;
            for (Zug_t* z = r.listeNaechster; z < r.listeEnde; ++z) {
                const Zug_t zug = *z & 0xffffu;
                const unsigned art = ZugArt(zug);
                if (ZugNach(zug) != ziel && art != EnPassant)
                    continue;
                if (art != EnPassant && !(s.seite[1 - s.amZug].bb[Alle] & FeldBit(int(ziel))))
                    continue;
                int wert = Rueckschlag[art];
                if (!bester && art == BauernZug)
                    wert = ((ZugVon(zug) & 7) <= 2 && (ZugNach(zug) & 7) > (ZugVon(zug) & 7)) ? 11 : 9;
                if (wert > besterWert) {
                    besterWert = wert;
                    bester = z;
                }
            }
            if (bester) {
                std::swap(*bester, *anfang);
                r.listeNaechster = anfang + 1;
                return *anfang & 0xffffu;
            }
        }
        [[fallthrough]];
    }
    case 1:
        ZuegeBewerten(r, s);
        r.stufe = 2;
        [[fallthrough]];
    case 2:
        return r.listeNaechster < r.listeEnde ? *r.listeNaechster++ & 0xffffu : 0;
    default:
        r.stufe = 1;
        return r.listeNaechster < r.listeEnde ? *r.listeNaechster++ & 0xffffu : 0;
    }
}

} // namespace pelgrave
