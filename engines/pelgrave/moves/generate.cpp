#include "moves/generate.h"

#include "board/queries.h"

namespace pelgrave {
namespace {

struct SeitenKonstanten {
    int schlagLinks;  // from-offset of a capture towards the a-file
    int schlagRechts; // towards the h-file
    int schritt;      // from-offset of a single push
    int doppel;       // of a double push
    Bitbrett umwandlungsReihe;
    Bitbrett dritteReihe; // single-step targets from which a double step continues
    Bitbrett startReihe;
    Bitbrett siebteReihe;
    std::uint8_t rechteMaske;
    int grund;
};
constexpr SeitenKonstanten Konst[2] = {
    {9, 7, 8, 16, Reihe8, 0x0000ff0000000000ULL, 0x00ff000000000000ULL, 0x000000000000ff00ULL, 3, 0},
    {-7, -9, -8, -16, Reihe1, 0x0000000000ff0000ULL, 0x000000000000ff00ULL, 0x00ff000000000000ULL, 12, -56},
};

inline Zug_t* Hinzu(Zug_t* ende, int von, int nach, unsigned art)
{
    *ende++ = ZugBauen(unsigned(von), unsigned(nach), art);
    return ende;
}

inline Bitbrett Vorwaerts(int seite, Bitbrett b) { return seite == Weiss ? b >> 8 : b << 8; }

// Pawn moves onto `ziele`; promotion-rank targets first, as four promotions or the queen alone.
Zug_t* BauernZiele(Zug_t* ende, Bitbrett ziele, int vonOffset, Bitbrett umwandlung, bool nurDame)
{
    for (Bitbrett b = ziele & umwandlung; b;) {
        int nach = TiefstesBitEntfernen(b), von = nach + vonOffset;
        ende = Hinzu(ende, von, nach, UmwandlungDame);
        if (!nurDame) {
            ende = Hinzu(ende, von, nach, UmwandlungTurm);
            ende = Hinzu(ende, von, nach, UmwandlungLaeufer);
            ende = Hinzu(ende, von, nach, UmwandlungSpringer);
        }
    }
    for (Bitbrett b = ziele & ~umwandlung; b;) {
        int nach = TiefstesBitEntfernen(b);
        ende = Hinzu(ende, nach + vonOffset, nach, BauernZug);
    }
    return ende;
}

Zug_t* ZieleHinzu(Zug_t* ende, int von, Bitbrett ziele, unsigned art)
{
    while (ziele)
        ende = Hinzu(ende, von, TiefstesBitEntfernen(ziele), art);
    return ende;
}

Bitbrett FigurAngriffe(int art, int feld, Bitbrett belegt)
{
    switch (art) {
    case Springer: return SpringerAngriffe[feld];
    case Laeufer: return LaeuferAngriffe(feld, belegt);
    case Turm: return TurmAngriffe(feld, belegt);
    case Dame: return DameAngriffe(feld, belegt);
    default: return KoenigAngriffe[feld];
    }
}

// Pieces of one kind from the side's square list.
Zug_t* ListenStufe(Zug_t* ende, const Seite_t& seite, int art, Bitbrett ziel, Bitbrett belegt)
{
    for (int i = 0; i < seite.felder[0][art]; ++i) {
        int feld = seite.felder[art][i];
        ende = ZieleHinzu(ende, feld, FigurAngriffe(art, feld, belegt) & ziel, unsigned(art));
    }
    return ende;
}

// Pieces from a board, with the attack set of `angriffsArt` and the move kind `art`.
Zug_t* BrettStufe(Zug_t* ende, Bitbrett figuren, int angriffsArt, unsigned art, Bitbrett ziel, Bitbrett belegt)
{
    while (figuren) {
        int feld = TiefstesBitEntfernen(figuren);
        ende = ZieleHinzu(ende, feld, FigurAngriffe(angriffsArt, feld, belegt) & ziel, art);
    }
    return ende;
}

// En-passant captures onto the set en-passant square, the a-file side first.
Zug_t* EnPassantZuege(Zug_t* ende, int seite, Bitbrett bauern, int ep)
{
    const SeitenKonstanten& k = Konst[seite];
    if (BauernAngriffeLinks(seite, bauern) & FeldBit(ep))
        ende = Hinzu(ende, ep + k.schlagLinks, ep, EnPassant);
    if (BauernAngriffeRechts(seite, bauern) & FeldBit(ep))
        ende = Hinzu(ende, ep + k.schlagRechts, ep, EnPassant);
    return ende;
}

Zug_t* ErzeugeRochaden(Zug_t* ende, Bitbrett angegriffen, Bitbrett belegt, int koenigVon, int koenigNach, int turmVon,
                       int turmNach)
{
    Bitbrett weg = Zwischenfelder[koenigVon][koenigNach] | FeldBit(koenigNach);
    if ((weg | FeldBit(koenigVon)) & angegriffen)
        return ende;
    Bitbrett frei = weg | Zwischenfelder[turmVon][turmNach] | FeldBit(turmNach);
    if (frei & belegt & ~(FeldBit(koenigVon) | FeldBit(turmVon)))
        return ende;
    return Hinzu(ende, koenigVon, koenigNach, Rochade);
}

Zug_t* BauernVoll(Zug_t* ende, const Stellung_t& s, const StellungsInfo_t& info)
{
    const int seite = int(s.amZug);
    const SeitenKonstanten& k = Konst[seite];
    const Bitbrett bauern = s.seite[seite].bb[Bauer], feinde = s.seite[1 - seite].bb[Alle];
    ende = BauernZiele(ende, BauernAngriffeLinks(seite, bauern) & feinde, k.schlagLinks, k.umwandlungsReihe, false);
    ende = BauernZiele(ende, BauernAngriffeRechts(seite, bauern) & feinde, k.schlagRechts, k.umwandlungsReihe, false);
    const Bitbrett einfach = Vorwaerts(seite, bauern) & ~info.belegt;
    ende = BauernZiele(ende, einfach & k.umwandlungsReihe, k.schritt, k.umwandlungsReihe, false);
    ende = BauernZiele(ende, Vorwaerts(seite, einfach & k.dritteReihe) & ~info.belegt, k.doppel, 0, false);
    ende = BauernZiele(ende, einfach & ~k.umwandlungsReihe, k.schritt, 0, false);
    if (s.epFeld)
        ende = EnPassantZuege(ende, seite, bauern, s.epFeld);
    return ende;
}

// Squares from which a pawn of `seite` would attack the enemy king.
Bitbrett BauernSchachFelder(const Stellung_t& s, int seite)
{
    return BauernAngriffe(1 - seite, s.seite[1 - seite].bb[Koenig]);
}

} // namespace

Zug_t* ErzeugeZuege(Zug_t* ende, const Stellung_t& s, const StellungsInfo_t& info)
{
    if (ImSchach(s, info))
        return ErzeugeSchachabwehr(s, info, ende);
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const SeitenKonstanten& k = Konst[seite];
    const Bitbrett ziel = ~eigene.bb[Alle];
    ende = BauernVoll(ende, s, info);
    for (int art = Springer; art <= Dame; ++art)
        ende = ListenStufe(ende, eigene, art, ziel, info.belegt);
    const Bitbrett angegriffen = info.angriffeGegen[seite].angriffe;
    const int koenig = eigene.felder[Koenig][0];
    ende = ZieleHinzu(ende, koenig, KoenigAngriffe[koenig] & ziel & ~angegriffen, KoenigZug);
    const std::uint8_t rechte = s.rochade & k.rechteMaske;
    if (rechte & 5)
        ende = ErzeugeRochaden(ende, angegriffen, info.belegt, koenig, k.grund + 62, eigene.turmKurz, k.grund + 61);
    if (rechte & 10)
        ende = ErzeugeRochaden(ende, angegriffen, info.belegt, koenig, k.grund + 58, eigene.turmLang, k.grund + 59);
    return ende;
}

Zug_t* ErzeugeSchachabwehr(const Stellung_t& s, const StellungsInfo_t& info, Zug_t* ende)
{
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const Seite_t& gegner = s.seite[1 - seite];
    const SeitenKonstanten& k = Konst[seite];
    const Angriffe_t& a = info.angriffeGegen[seite];
    const int koenig = eigene.felder[Koenig][0];
    const Bitbrett belegt = info.belegt;

    Bitbrett verboten = a.angriffe | eigene.bb[Alle];
    Bitbrett schachgeber = 0;
    const Bitbrett gerade = gegner.bb[Turm] | gegner.bb[Dame], schraeg = gegner.bb[Laeufer] | gegner.bb[Dame];
    for (int linie = 0; linie < 4; ++linie) {
        Bitbrett strahl = (linie < 2 ? TurmAngriffe(koenig, belegt) : LaeuferAngriffe(koenig, belegt)) & Linien[koenig][linie];
        Bitbrett geber = strahl & (linie < 2 ? gerade : schraeg);
        if (geber) {
            verboten |= strahl & ~geber;
            schachgeber |= geber;
        }
    }
    ende = ZieleHinzu(ende, koenig, KoenigAngriffe[koenig] & ~verboten, KoenigZug);
    schachgeber |= (BauernAngriffe(seite, FeldBit(koenig)) & gegner.bb[Bauer]) | (SpringerAngriffe[koenig] & gegner.bb[Springer]);
    if (MehrAlsEinBit(schachgeber) || schachgeber == 0)
        return ende;
    const int geber = FeldVonBit(schachgeber);
    const Bitbrett ziel = Zwischenfelder[geber][koenig] | schachgeber;

    if (s.epFeld && geber == s.epFeld + k.schritt)
        ende = EnPassantZuege(ende, seite, eigene.bb[Bauer], s.epFeld);

    const Bitbrett frei = ~a.gefesselt;
    const Bitbrett bauern = eigene.bb[Bauer] & frei;
    ende = BauernZiele(ende, BauernAngriffeLinks(seite, bauern) & ziel & gegner.bb[Alle], k.schlagLinks, k.umwandlungsReihe, false);
    ende = BauernZiele(ende, BauernAngriffeRechts(seite, bauern) & ziel & gegner.bb[Alle], k.schlagRechts, k.umwandlungsReihe, false);
    const Bitbrett einfach = Vorwaerts(seite, bauern) & ~belegt;
    ende = BauernZiele(ende, einfach & ziel & k.umwandlungsReihe, k.schritt, k.umwandlungsReihe, false);
    ende = BauernZiele(ende, Vorwaerts(seite, einfach & k.dritteReihe) & ~belegt & ziel, k.doppel, 0, false);
    ende = BauernZiele(ende, einfach & ziel & ~k.umwandlungsReihe, k.schritt, 0, false);
    ende = BrettStufe(ende, eigene.bb[Springer] & frei, Springer, SpringerZug, ziel, belegt);
    ende = BrettStufe(ende, eigene.bb[Laeufer] & frei, Laeufer, LaeuferZug, ziel, belegt);
    ende = BrettStufe(ende, eigene.bb[Dame] & frei, Laeufer, DameZug, ziel, belegt);
    ende = BrettStufe(ende, eigene.bb[Turm] & frei, Turm, TurmZug, ziel, belegt);
    ende = BrettStufe(ende, eigene.bb[Dame] & frei, Turm, DameZug, ziel, belegt);
    return ende;
}

namespace {

// Removes from [erster, ende) every move that already stands before it since `start`.
Zug_t* DoppelteEntfernen(Zug_t* start, Zug_t* erster, Zug_t* ende)
{
    for (Zug_t* z = erster; z < ende;) {
        bool doppelt = false;
        for (Zug_t* vorher = start; vorher < z; ++vorher)
            if (*vorher == *z) {
                doppelt = true;
                break;
            }
        if (doppelt)
            *z = *--ende;
        else
            ++z;
    }
    return ende;
}

Zug_t* AbzugEinerFigur(const Stellung_t& s, const StellungsInfo_t& info, bool nurSchlaege, int koenig, int schieber,
                       Zug_t* start, Zug_t* ende)
{
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const Seite_t& gegner = s.seite[1 - seite];
    const SeitenKonstanten& k = Konst[seite];
    const Bitbrett linie = Zwischenfelder[koenig][schieber];
    const int schild = TiefstesFeld(linie & eigene.bb[Alle]);
    const int art = FigurenartAufFeld(eigene, FeldBit(schild));
    Zug_t* erster = ende;
    if (art == Bauer && s.epFeld && (BauernAngriffe(seite, FeldBit(schild)) & ~linie & FeldBit(s.epFeld)))
        ende = Hinzu(ende, schild, s.epFeld, EnPassant);
    Bitbrett ziel = ~linie & (nurSchlaege ? gegner.bb[Alle] : ~eigene.bb[Alle]);
    switch (art) {
    case Bauer: {
        ziel &= ~(Reihe8 | Reihe1);
        const int schritt = -k.schritt;
        int links = schild + schritt - 1, rechts = schild + schritt + 1;
        if (links >= 0 && links < 64 && (links & 7) != 7 && (FeldBit(links) & ziel & gegner.bb[Alle]))
            ende = Hinzu(ende, schild, links, BauernZug);
        if (rechts >= 0 && rechts < 64 && (rechts & 7) != 0 && (FeldBit(rechts) & ziel & gegner.bb[Alle]))
            ende = Hinzu(ende, schild, rechts, BauernZug);
        if (!nurSchlaege) {
            int vor = schild + schritt;
            if (vor >= 0 && vor < 64 && !(info.belegt & FeldBit(vor))) {
                if (FeldBit(vor) & ziel)
                    ende = Hinzu(ende, schild, vor, BauernZug);
                int doppel = vor + schritt;
                if ((FeldBit(schild) & k.startReihe) && !(info.belegt & FeldBit(doppel)) && (FeldBit(doppel) & ziel))
                    ende = Hinzu(ende, schild, doppel, BauernZug);
            }
        }
        break;
    }
    case Koenig:
        ende = ZieleHinzu(ende, schild, KoenigAngriffe[schild] & ziel & ~info.angriffeGegen[seite].angriffe, KoenigZug);
        break;
    default:
        ende = ZieleHinzu(ende, schild, FigurAngriffe(art, schild, info.belegt) & ziel, unsigned(art));
        break;
    }
    (void)erster;
    return DoppelteEntfernen(start, erster, ende);
}

} // namespace

Zug_t* ErzeugeAbzugsschachs(const Stellung_t& s, const StellungsInfo_t& info, bool nurSchlaege, Zug_t* start, Zug_t* ende)
{
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const int koenig = s.seite[1 - seite].felder[Koenig][0];
    const Bitbrett gedeckt = info.angriffeGegen[1 - seite].angriffe;
    Bitbrett r1 = TurmAngriffe(koenig, info.belegt);
    Bitbrett schilde = r1 & eigene.bb[Alle] & gedeckt;
    Bitbrett kandidaten = TurmAngriffe(koenig, info.belegt & ~schilde) & ~r1 & (eigene.bb[Turm] | eigene.bb[Dame]);
    Bitbrett l1 = LaeuferAngriffe(koenig, info.belegt);
    schilde = l1 & eigene.bb[Alle] & gedeckt;
    kandidaten |= LaeuferAngriffe(koenig, info.belegt & ~schilde) & ~l1 & (eigene.bb[Laeufer] | eigene.bb[Dame]);
    while (kandidaten)
        ende = AbzugEinerFigur(s, info, nurSchlaege, koenig, TiefstesBitEntfernen(kandidaten), start, ende);
    return ende;
}

Zug_t* ErzeugeRuhezuege(const Stellung_t& s, const StellungsInfo_t& info, Bitbrett opfer, int modus, Zug_t* ende)
{
    if (ImSchach(s, info))
        return ErzeugeSchachabwehr(s, info, ende);
    Zug_t* const start = ende;
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const Seite_t& gegner = s.seite[1 - seite];
    const SeitenKonstanten& k = Konst[seite];
    const Angriffe_t& gegenUns = info.angriffeGegen[seite];
    const Angriffe_t& gegenIhn = info.angriffeGegen[1 - seite];
    const Bitbrett belegt = info.belegt, bauern = eigene.bb[Bauer];
    const int feindKoenig = gegner.felder[Koenig][0];

    const Bitbrett p = BauernSchachFelder(s, seite);
    const Bitbrett t = p | opfer | Reihe8 | Reihe1;
    ende = BauernZiele(ende, BauernAngriffeLinks(seite, bauern) & gegner.bb[Alle] & t, k.schlagLinks, k.umwandlungsReihe, true);
    ende = BauernZiele(ende, BauernAngriffeRechts(seite, bauern) & gegner.bb[Alle] & t, k.schlagRechts, k.umwandlungsReihe, true);
    const Bitbrett einfach = Vorwaerts(seite, bauern) & ~belegt;
    ende = BauernZiele(ende, einfach & k.umwandlungsReihe, k.schritt, k.umwandlungsReihe, true);
    if (s.epFeld && (FeldBit(s.epFeld) & t))
        ende = EnPassantZuege(ende, seite, bauern, s.epFeld);

    Bitbrett schachZiel = gegner.bb[Alle];
    if (modus >= 1) {
        const Bitbrett sicher = p & ~belegt & (~gegenUns.doppelt | gegenIhn.bauernAngriffe | gegenIhn.doppelt);
        ende = BauernZiele(ende, einfach & sicher, k.schritt, 0, true);
        ende = BauernZiele(ende, Vorwaerts(seite, einfach & k.dritteReihe) & ~belegt & sicher, k.doppel, 0, true);
        if (modus >= 2) {
            Zug_t* erster = ende;
            ende = BauernZiele(ende, einfach & k.siebteReihe & ~sicher, k.schritt, 0, true);
            ende = DoppelteEntfernen(start, erster, ende);
        }
        schachZiel |= ~eigene.bb[Alle] & ~gegenUns.bauernAngriffe & (~gegenUns.angriffe | gegenIhn.doppelt);
    }
    const Bitbrett laeuferSchach = LaeuferAngriffe(feindKoenig, belegt) & schachZiel;
    const Bitbrett turmSchach = TurmAngriffe(feindKoenig, belegt) & schachZiel;
    ende = ListenStufe(ende, eigene, Springer, (SpringerAngriffe[feindKoenig] & schachZiel) | opfer, belegt);
    ende = ListenStufe(ende, eigene, Laeufer, laeuferSchach | opfer, belegt);
    ende = ListenStufe(ende, eigene, Turm, turmSchach | opfer, belegt);
    ende = ListenStufe(ende, eigene, Dame, laeuferSchach | turmSchach | opfer, belegt);
    const int koenig = eigene.felder[Koenig][0];
    ende = ZieleHinzu(ende, koenig, KoenigAngriffe[koenig] & opfer & ~gegenUns.angriffe, KoenigZug);
    return ErzeugeAbzugsschachs(s, info, modus == 0, start, ende);
}

} // namespace pelgrave
