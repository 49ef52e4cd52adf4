#include "eval/caches.h"

#include "board/queries.h"
#include "eval/patterns.h"
#include "eval/square_tables.h"

namespace pelgrave {

const std::int32_t Materialwerte[6][11] = {
    {0},
    {0, 1083, 2033, 2771, 3482, 4192, 4902, 5612, 6322, 6322, 6322},
    {0, 2975, 5964, 8894, 11824, 14754, 17684, 20614, 23544, 26474, 29404},
    {0, 3129, 6259, 9339, 12219, 15099, 17979, 20859, 23739, 26619, 29499},
    {0, 4820, 9359, 13809, 18259, 22709, 27159, 31609, 36059, 40509, 44959},
    {0, 9792, 17596, 23196, 28796, 34396, 39996, 45596, 51196, 56796, 56796},
};

namespace {

constexpr FeldTabelle Bauerntabelle = Quartiere({
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{200, 300}, {200, 300}, {200, 300}, {200, 300}},
    {{107, 198}, {247, 291}, {230, 297}, {273, 308}},
    {{6, 95}, {146, 288}, {129, 194}, {172, 204}},
    {{-48, 55}, {92, 146}, {75, 154}, {118, 164}},
    {{-68, 40}, {72, 133}, {55, 139}, {98, 149}},
    {{-76, 35}, {64, 128}, {47, 134}, {90, 144}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
});

constexpr FeldTabelle Freibauerntabelle = Quartiere({
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{435, 933}, {439, 922}, {438, 847}, {460, 776}},
    {{231, 508}, {235, 487}, {234, 422}, {256, 351}},
    {{118, 325}, {122, 304}, {121, 239}, {143, 168}},
    {{50, 158}, {54, 137}, {53, 72}, {75, 1}},
    {{34, 33}, {38, 12}, {37, -53}, {59, -124}},
    {{42, -13}, {46, -34}, {45, -99}, {67, -170}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
});

// Connected passers by row (row 1 = rank 7 .. row 6 = rank 2).
constexpr Wertpaar VerbundeneFreibauern[8] = {0,           WP(111, 66), WP(78, 46), WP(46, 26),
                                              WP(24, 13),  WP(12, 7),   WP(12, 7),  0};

constexpr Bitbrett Zeile(int zeile) { return (zeile < 0 || zeile > 7) ? 0 : Bitbrett{0xff} << (8 * zeile); }

Bitbrett Nachbarlinien(Bitbrett b) { return ((b << 1) & OhneDateiA) | ((b >> 1) & OhneDateiH); }

Bitbrett VorneFuellen(Bitbrett b)
{
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}

Bitbrett HintenFuellen(Bitbrett b)
{
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b;
}

unsigned DateienVon(Bitbrett b)
{
    b |= b >> 32;
    b |= b >> 16;
    b |= b >> 8;
    return unsigned(b & 0xff);
}

Bitbrett Spiegel(Bitbrett b) { return __builtin_bswap64(b); }

Bitbrett WeissAngriffe(Bitbrett w) { return HochLinks(w) | HochRechts(w); }
Bitbrett SchwarzAngriffe(Bitbrett b) { return BauernAngriffe(Schwarz, b); }

struct BauernSeite {
    Wertpaar wert = 0;
    Bitbrett vorposten = 0, schwach = 0, schwachHalboffen = 0, freibauern = 0, fangzone = ~Bitbrett{0}, schild = 0;
};

// Every term of one side's pawns, in the frame where that side moves towards rank 8.
BauernSeite BauernSeiteBerechnen(Bitbrett w, Bitbrett b)
{
    BauernSeite e;
    const Bitbrett wAngriffe = WeissAngriffe(w), bAngriffe = SchwarzAngriffe(b);

    // Outposts: squares no Black pawn can attack, even after two steps.
    Bitbrett b1 = (b << 8) & ~w & ~wAngriffe;
    Bitbrett b2 = (b1 << 8) & ~w & ~wAngriffe;
    e.vorposten = wAngriffe & ~SchwarzAngriffe(b | b1 | b2);

    // Isolated files.
    const unsigned linien = DateienVon(w);
    const unsigned isoliert = linien & ~((linien << 1) | (linien >> 1)) & 0xffu;
    for (int datei = 0; datei < 8; ++datei) {
        if (!(isoliert & (1u << datei)))
            continue;
        e.wert -= (datei == 0 || datei == 7) ? WP(19, 30) : WP(80, 99);
        if (MehrAlsEinBit(w & DateiBrett(datei)))
            e.wert -= WP(116, 114);
    }
    // The third and every later pawn on a file.
    for (int datei = 0; datei < 8; ++datei)
        if (BitAnzahl(w & DateiBrett(datei)) >= 3)
            e.wert -= Mal(BitAnzahl(w & DateiBrett(datei)) - 2, WP(300, 300));

    // Passed pawns: no enemy pawn ahead on the own or an adjacent file.
    for (Bitbrett p = w; p;) {
        Bitbrett bit = FeldBit(TiefstesBitEntfernen(p));
        Bitbrett vorne = VorneFuellen(bit >> 8);
        if (!((vorne | Nachbarlinien(vorne)) & b))
            e.freibauern |= bit;
    }

    for (Bitbrett p = w; p;) {
        const int feld = TiefstesBitEntfernen(p);
        const Bitbrett bit = FeldBit(feld);
        const int zeile = feld >> 3, datei = feld & 7;
        const Bitbrett nachbarn = Nachbarlinien(DateiBrett(datei));
        e.wert += Bauerntabelle[feld];

        // Disconnected: neighbours on adjacent files, none within one rank.
        if (w & nachbarn) {
            Bitbrett nah = w & nachbarn & (Zeile(zeile - 1) | Zeile(zeile) | Zeile(zeile + 1));
            Bitbrett start = zeile + 2 == 6 ? w & nachbarn & Zeile(6) : 0;
            if (!nah && !start)
                e.wert -= WP(11, 11);
        }
        if (HintenFuellen(bit << 8) & w)
            e.wert -= WP(151, 139);

        // Backward pawns.
        const bool daneben = (w & nachbarn & Zeile(zeile)) != 0;
        const bool gedeckt = (wAngriffe & bit) != 0;
        if (!daneben && !gedeckt) {
            if ((bit >> 8) & bAngriffe) {
                e.wert -= WP(42, 21);
                if ((HochLinks(bit) | HochRechts(bit)) & w & (b << 8))
                    e.wert -= WP(10, 34);
                e.schwach |= bit;
                if (!(b & DateiBrett(datei)))
                    e.schwachHalboffen |= bit;
            } else if (((bit >> 16) & bAngriffe) && !((bit >> 16) & wAngriffe)) {
                e.wert -= WP(20, 7);
            }
        }

        if (e.freibauern & bit) {
            e.wert += Freibauerntabelle[feld];
            if (e.freibauern & nachbarn & (Zeile(zeile - 1) | Zeile(zeile) | Zeile(zeile + 1)))
                e.wert += VerbundeneFreibauern[zeile];
            e.fangzone &= FreibauernQuadratWeiss(w, b, bit);
        } else if ((zeile == 3 || zeile == 2) && !(((bit >> 8) | (bit >> 16)) & b)) {
            // Candidates on ranks 5 and 6.
            int helfer = BitAnzahl(w & nachbarn & Zeile(zeile));
            if (zeile == 3)
                helfer += BitAnzahl(w & nachbarn & Zeile(zeile - 1));
            int gegner = BitAnzahl(b & nachbarn & (Zeile(zeile + 1) | Zeile(zeile + 2)));
            if (gegner < helfer) {
                e.wert += WP(170, 76);
                if (zeile == 2)
                    e.wert += WP(211, 208);
            }
        }
    }

    // Pawns blocked by an enemy pawn, and those enemy pawns.
    e.schwach |= (w & (b << 8)) | (b & (w >> 8));

    // Shelter pawns.
    e.schild = (w & wAngriffe) | (w & Zeile(6) & ((wAngriffe << 8) | (wAngriffe << 16)));
    return e;
}

} // namespace

Bitbrett KoenigsSchritt(Bitbrett b)
{
    Bitbrett seitlich = b | ((b << 1) & OhneDateiA) | ((b >> 1) & OhneDateiH);
    return seitlich | (seitlich << 8) | (seitlich >> 8);
}

Bitbrett FreibauernQuadratWeiss(Bitbrett weiss, Bitbrett schwarz, Bitbrett freibauer)
{
    static constexpr int Schritte[8] = {0, 1, 2, 3, 4, 5, 5, 0};
    const Bitbrett andere = weiss & ~freibauer;
    const Bitbrett erlaubt = ~schwarz & ~andere & ~(HochLinks(andere) & HochRechts(andere));
    const int feld = FeldVonBit(freibauer);
    Bitbrett zone = FeldBit(feld & 7) & erlaubt;
    if (zone == 0)
        return 0;
    for (int i = 0; i < Schritte[feld >> 3]; ++i)
        zone = KoenigsSchritt(zone) & erlaubt;
    return zone;
}

Bitbrett FreibauernQuadratSchwarz(Bitbrett weiss, Bitbrett schwarz, Bitbrett freibauer)
{
    return Spiegel(FreibauernQuadratWeiss(Spiegel(schwarz), Spiegel(weiss), Spiegel(freibauer)));
}

const MaterialEintrag_t& MaterialEintragHolen(const StellungsInfo_t& info, const Stellung_t& s, MaterialTabelle& t)
{
    MaterialEintrag_t& e = t.eintraege[info.materialSchluessel & (MaterialTabellenGroesse - 1)];
    if (e.schluessel == info.materialSchluessel)
        return e;
    e.schluessel = info.materialSchluessel;
    const Seite_t& w = s.seite[Weiss];
    const Seite_t& b = s.seite[Schwarz];
    e.bonus = MaterialmusterBonus(s);
    if (w.felder[0][Laeufer] >= 2)
        e.bonus += WP(0, 130);
    if (b.felder[0][Laeufer] >= 2)
        e.bonus -= WP(0, 130);
    auto material = [](const Seite_t& seite) {
        std::int32_t summe = 0;
        for (int art = Bauer; art <= Dame; ++art)
            summe += Materialwerte[art][seite.felder[0][art]];
        return summe;
    };
    e.weiss = material(w);
    e.schwarz = material(b);
    std::int32_t d = e.weiss - e.schwarz;
    const std::int32_t summe = e.weiss + e.schwarz;
    if (d != 0) {
        std::int64_t bauernDifferenz = std::int64_t(Materialwerte[Bauer][b.felder[0][Bauer]]) -
                                       Materialwerte[Bauer][w.felder[0][Bauer]];
        d += std::int32_t((bauernDifferenz * 1339 + std::int64_t(d) * 275) * (25000 - summe) / (std::int64_t{1} << 28));
    }
    e.bilanz = d;
    std::int32_t mitte = (summe - 25000) * 986 / 65536;
    e.mittelspielGewicht = mitte < 0 ? 0 : mitte > 256 ? 256 : mitte;
    e.endspielGewicht = 256 - e.mittelspielGewicht;
    return e;
}

const BauernEintrag_t& BauernEintragHolen(const StellungsInfo_t& info, BauernTabelle& t, const Stellung_t& s)
{
    BauernEintrag_t& e = t.eintraege[info.bauernSchluessel & (BauernTabellenGroesse - 1)];
    if (e.schluessel == info.bauernSchluessel)
        return e;
    e.schluessel = info.bauernSchluessel;
    const Bitbrett w = s.seite[Weiss].bb[Bauer], b = s.seite[Schwarz].bb[Bauer];
    const BauernSeite weiss = BauernSeiteBerechnen(w, b);
    const BauernSeite schwarz = BauernSeiteBerechnen(Spiegel(b), Spiegel(w));
    e.wert = weiss.wert - schwarz.wert;
    const unsigned lw = DateienVon(w), lb = DateienVon(b);
    e.offeneLinien = std::uint8_t(~(lw | lb) & 0xff);
    e.linienMitBauern = std::uint8_t(__builtin_popcount(lw | lb));
    e.linienOhneWeiss = std::uint8_t(8 - __builtin_popcount(lw));
    e.linienOhneSchwarz = std::uint8_t(8 - __builtin_popcount(lb));
    e.vorposten[Weiss] = weiss.vorposten;
    e.vorposten[Schwarz] = Spiegel(schwarz.vorposten);
    e.schwach = weiss.schwach | Spiegel(schwarz.schwach);
    e.schwachHalboffen = weiss.schwachHalboffen | Spiegel(schwarz.schwachHalboffen);
    e.freibauern = weiss.freibauern | Spiegel(schwarz.freibauern);
    e.freibauernLinien = Bitbrett(DateienVon(weiss.freibauern)) | (Bitbrett(DateienVon(schwarz.freibauern)) << 56);
    e.fangzone[Weiss] = weiss.fangzone;
    e.fangzone[Schwarz] = Spiegel(schwarz.fangzone);
    e.schild[Weiss] = weiss.schild;
    e.schild[Schwarz] = Spiegel(schwarz.schild);
    return e;
}

} // namespace pelgrave
