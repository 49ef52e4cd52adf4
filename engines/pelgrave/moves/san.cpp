#include "moves/san.h"

#include <cstring>

#include "board/queries.h"
#include "moves/legal.h"

namespace pelgrave {
namespace {

int FigurVonBuchstabe(char c)
{
    switch (c) {
    case 'B': case 'L': return Laeufer;
    case 'D': case 'Q': return Dame;
    case 'K': return Koenig;
    case 'N': case 'S': return Springer;
    case 'R': case 'T': return Turm;
    default: return 0;
    }
}

bool EndetMit(const char* text, int laenge, const char* ende)
{
    int n = int(std::strlen(ende));
    return laenge >= n && std::strncmp(text + laenge - n, ende, std::size_t(n)) == 0;
}

bool Datei(char c) { return c >= 'a' && c <= 'h'; }
bool Reihe(char c) { return c >= '1' && c <= '8'; }
bool Zeichen(char c) { return c == '!' || c == '?'; }

struct Zeichenlage {
    bool matt = false, schach = false, enPassant = false, anmerkung = false;
};

// Strips suffixes from the end; false when a sign is doubled.
bool ZusaetzeEntfernen(const char* text, int& laenge, Zeichenlage& z)
{
    while (laenge > 0) {
        const char letzter = text[laenge - 1];
        if (laenge > 1 && Reihe(letzter))
            return true;
        if (letzter == ' ') {
            --laenge;
        } else if (EndetMit(text, laenge, "++") || letzter == '#' || letzter == '+') {
            if (z.matt || z.schach)
                return false;
            if (letzter == '+' && !EndetMit(text, laenge, "++")) {
                z.schach = true;
                --laenge;
            } else {
                z.matt = true;
                laenge -= letzter == '#' ? 1 : 2;
            }
        } else if (EndetMit(text, laenge, "e. p.") || EndetMit(text, laenge, "e.p.") || EndetMit(text, laenge, "ep")) {
            if (z.enPassant)
                return false;
            z.enPassant = true;
            laenge -= EndetMit(text, laenge, "e. p.") ? 5 : EndetMit(text, laenge, "e.p.") ? 4 : 2;
        } else if (Zeichen(letzter)) {
            if (z.anmerkung)
                return false;
            z.anmerkung = true;
            laenge -= (laenge > 1 && Zeichen(text[laenge - 2])) ? 2 : 1;
        } else {
            return true;
        }
    }
    return true;
}

bool GibtSchach(const Stellung_t& s, const StellungsInfo_t& nach)
{
    return (s.seite[s.amZug].bb[Koenig] & nach.angriffeGegen[s.amZug].angriffe) != 0;
}

} // namespace

Zug_t SanLesen(Stellung_t& s, const char* text, const StellungsInfo_t& info)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    int laenge = int(std::strlen(text));
    Zeichenlage zeichen;
    if (!ZusaetzeEntfernen(text, laenge, zeichen) || laenge < 2 || laenge > 6)
        return 0;
    char rumpf[8];
    std::memcpy(rumpf, text, std::size_t(laenge));
    rumpf[laenge] = 0;

    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const unsigned grund = seite == Weiss ? 56 : 0;
    Zug_t zug = 0;

    auto rochade = [&](bool lang) -> Zug_t {
        std::uint8_t recht = std::uint8_t((lang ? RechtWeissLang : RechtWeissKurz) << (2 * seite));
        if (!(s.rochade & recht))
            return 0;
        return ZugBauen(unsigned(eigene.felder[Koenig][0]), grund + (lang ? 2 : 6), Rochade);
    };
    if (!std::strcmp(rumpf, "O-O-O") || !std::strcmp(rumpf, "0-0-0")) {
        zug = rochade(true);
    } else if (!std::strcmp(rumpf, "O-O") || !std::strcmp(rumpf, "0-0")) {
        zug = rochade(false);
    } else {
        int art = FigurVonBuchstabe(rumpf[0]);
        int anfang = 1; // first character of the disambiguation text
        if (art == 0) {
            if (!Datei(rumpf[0]))
                return 0;
            art = Bauer;
            anfang = 0;
        }
        int ende = laenge;
        unsigned umwandlung = 0;
        int neu = FigurVonBuchstabe(rumpf[ende - 1]);
        if (neu != 0 && neu != Koenig && ende - 1 > anfang) {
            if (art != Bauer)
                return 0;
            umwandlung = unsigned(neu) + 5;
            --ende;
            if (ende > 0 && (rumpf[ende - 1] == '=' || rumpf[ende - 1] == '/'))
                --ende;
        }
        if (ende - anfang < 2 || !Datei(rumpf[ende - 2]) || !Reihe(rumpf[ende - 1]))
            return 0;
        const int ziel = FeldVonText(rumpf[ende - 2], rumpf[ende - 1]);
        int rest = ende - 2; // end of the disambiguation text
        unsigned zugArt = umwandlung ? umwandlung : unsigned(art);
        bool schlag = false;
        if (art == Bauer && s.epFeld && ziel == s.epFeld) {
            if (rest <= anfang || rumpf[rest - 1] != 'x')
                return 0;
            --rest;
            zugArt = EnPassant;
            schlag = true;
        } else if (s.seite[1 - seite].bb[Alle] & FeldBit(ziel)) {
            if (rest <= anfang || rumpf[rest - 1] != 'x')
                return 0;
            --rest;
            schlag = true;
        } else if (rest > anfang && rumpf[rest - 1] == '-') {
            --rest;
        }

        Bitbrett kandidaten;
        const int rueck = seite == Weiss ? 8 : -8;
        if (art == Bauer) {
            if (schlag) {
                kandidaten = BauernAngriffe(1 - seite, FeldBit(ziel)) & eigene.bb[Bauer];
            } else {
                int eins = ziel + rueck;
                kandidaten = (eins >= 0 && eins < 64) ? FeldBit(eins) & eigene.bb[Bauer] : 0;
                int reihe = FeldReihe(ziel);
                if (!kandidaten && ((seite == Weiss && reihe == 4) || (seite == Schwarz && reihe == 5)))
                    kandidaten = FeldBit(ziel + 2 * rueck) & eigene.bb[Bauer];
            }
        } else if (art == Koenig) {
            kandidaten = eigene.bb[Koenig];
        } else {
            Bitbrett von = art == Springer ? SpringerAngriffe[ziel]
                           : art == Laeufer ? LaeuferAngriffe(ziel, info.belegt)
                           : art == Turm    ? TurmAngriffe(ziel, info.belegt)
                                            : DameAngriffe(ziel, info.belegt);
            kandidaten = von & eigene.bb[art];
        }
        for (int i = anfang; i < rest; ++i) {
            char c = rumpf[i];
            if (Datei(c))
                kandidaten &= DateiBrett(c - 'a');
            else if (Reihe(c))
                kandidaten &= Bitbrett{0xff} << (8 * ('8' - c));
            else
                return 0;
        }
        if (MehrAlsEinBit(kandidaten)) {
            for (Bitbrett b = kandidaten; b;) {
                int von = TiefstesBitEntfernen(b);
                if (!ZugIstLegal(info, s, ZugBauen(unsigned(von), unsigned(ziel), zugArt)))
                    kandidaten &= ~FeldBit(von);
            }
        }
        if (kandidaten == 0 || MehrAlsEinBit(kandidaten))
            return 0;
        zug = ZugBauen(unsigned(FeldVonBit(kandidaten)), unsigned(ziel), zugArt);
    }
    if (zug == 0 || !ZugIstLegal(info, s, zug))
        return 0;
    if (zeichen.enPassant && ZugArt(zug) != EnPassant)
        return 0;
    if (zeichen.matt || zeichen.schach) {
        Ruecknahme_t r;
        StellungsInfo_t nach;
        if (!ZugMitZustand(info, r, zug, s, nach))
            return 0;
        bool schach = GibtSchach(s, nach);
        bool matt = schach && zeichen.matt && SpielEndeTest(nullptr, nach, s);
        Zuruecknehmen(r);
        if (!schach || (zeichen.matt && !matt))
            return 0;
    }
    return zug;
}

} // namespace pelgrave
