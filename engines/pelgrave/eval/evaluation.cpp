#include "eval/evaluation.h"

#include <algorithm>

#include "board/queries.h"
#include "eval/square_tables.h"

namespace pelgrave {
namespace {

Bitbrett Spiegel(Bitbrett b) { return __builtin_bswap64(b); }
constexpr Bitbrett Zeile(int zeile) { return (zeile < 0 || zeile > 7) ? 0 : Bitbrett{0xff} << (8 * zeile); }
constexpr Bitbrett Rand = 0xff818181818181ffULL;

constexpr FeldTabelle Springertabelle = Quartiere({
    {{-1, -2}, {64, 62}, {79, 91}, {92, 101}},
    {{89, 63}, {102, 80}, {115, 90}, {128, 98}},
    {{134, 77}, {145, 75}, {156, 72}, {168, 78}},
    {{21, 55}, {32, 51}, {42, 46}, {50, 39}},
    {{-16, 15}, {-5, 11}, {4, 6}, {12, -1}},
    {{-38, -38}, {-26, -40}, {-16, -43}, {-3, -37}},
    {{-39, -73}, {-27, -56}, {-13, -46}, {0, -38}},
    {{-125, -176}, {-59, -112}, {-45, -83}, {-31, -73}},
});

constexpr FeldTabelle SpringerVorposten = Quartiere({
    {{0, 0}, {10, 14}, {24, 32}, {31, 42}},
    {{0, 0}, {35, 46}, {80, 106}, {104, 139}},
    {{0, 0}, {35, 46}, {80, 106}, {104, 139}},
    {{0, 0}, {21, 28}, {52, 69}, {83, 111}},
    {{0, 0}, {7, 9}, {14, 19}, {42, 56}},
    {{0, 0}, {0, 0}, {0, 0}, {7, 9}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
});

constexpr FeldTabelle LaeuferVorposten = Quartiere({
    {{0, 0}, {3, 14}, {6, 34}, {8, 43}},
    {{0, 0}, {9, 48}, {21, 110}, {28, 144}},
    {{0, 0}, {9, 48}, {21, 110}, {28, 144}},
    {{0, 0}, {6, 29}, {14, 72}, {22, 115}},
    {{0, 0}, {2, 10}, {4, 19}, {11, 58}},
    {{0, 0}, {0, 0}, {0, 0}, {2, 10}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
});

constexpr std::array<int, 64> KoenigBasis = QuartiereEinfach({
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {31, 0, 0, 0}, {30, 28, 0, 0}, {47, 49, 7, -2}, {43, 81, 37, 7},
});

constexpr Wertpaar SpringerMobilitaet[13] = {WP(-408, -246), WP(-204, -123), WP(-120, -72), WP(-55, -33), WP(0, 0),
                                              WP(48, 29),     WP(92, 55),     WP(132, 79),   WP(169, 102), WP(204, 123),
                                              WP(237, 143),   WP(269, 162),   WP(299, 180)};
constexpr Wertpaar LaeuferMobilitaet[23] = {
    WP(-264, -168), WP(-132, -84), WP(-77, -49), WP(-35, -23), WP(0, 0),     WP(31, 20),   WP(59, 38),   WP(85, 54),
    WP(109, 70),    WP(132, 84),   WP(153, 98),  WP(174, 111), WP(193, 123), WP(212, 135), WP(230, 146), WP(247, 157),
    WP(264, 168),   WP(280, 178),  WP(296, 188), WP(311, 198), WP(326, 208), WP(341, 217), WP(355, 226)};
constexpr Wertpaar TurmMobilitaet[15] = {WP(-360, -296), WP(-180, -148), WP(-105, -87), WP(-48, -40), WP(0, 0),
                                          WP(42, 35),     WP(81, 67),     WP(116, 96),   WP(149, 123), WP(180, 148),
                                          WP(209, 172),   WP(237, 195),   WP(264, 217),  WP(289, 238), WP(313, 258)};
constexpr Wertpaar DameMobilitaet[28] = {
    WP(-278, -230), WP(-139, -115), WP(-81, -67), WP(-37, -31), WP(0, 0),     WP(33, 27),   WP(62, 52),
    WP(90, 74),     WP(115, 95),    WP(139, 115), WP(162, 134), WP(183, 151), WP(204, 168), WP(223, 185),
    WP(242, 200),   WP(260, 215),   WP(278, 230), WP(295, 244), WP(312, 258), WP(328, 271), WP(344, 284),
    WP(359, 297),   WP(374, 309),   WP(389, 322), WP(403, 333), WP(417, 345), WP(431, 356), WP(444, 368)};

// Passed pawns on ranks 7, 6, 5 (index 1..3).
constexpr Wertpaar FreiGedeckt[4] = {0, WP(55, 60), WP(41, 45), WP(11, 12)};
constexpr Wertpaar FreiBlockiert[4] = {0, WP(123, 132), WP(92, 99), WP(24, 26)};
constexpr Wertpaar FreiStoppAngegriffen[4] = {0, WP(21, 28), WP(15, 21), WP(4, 5)};
constexpr Wertpaar FreiStoppDoppelt[4] = {0, WP(6, 18), WP(4, 13), WP(1, 3)};
constexpr Wertpaar FreiStoppGedeckt[4] = {0, WP(199, 193), WP(149, 144), WP(39, 38)};
constexpr Wertpaar FreiStoppGedecktDoppelt[4] = {0, WP(174, 179), WP(130, 134), WP(34, 35)};

constexpr Wertpaar Drohung[7] = {WP(0, 0), WP(97, 93), WP(238, 238), WP(380, 378), WP(523, 517), WP(665, 600), WP(800, 600)};

constexpr int Reichweite[23] = {-148, -112, -52, -27, -16, -10, -7, -5, -4, -3, -3, -2,
                                -2,   -2,   -1,  -1,  -1,  -1,  -1, -1, -1, -1, -1};
constexpr int Schildwerte[6] = {1, -74, -78, -79, -90, -139};

template <std::size_t N>
Wertpaar Eintrag(const Wertpaar (&tabelle)[N], int i)
{
    return tabelle[std::min<std::size_t>(std::size_t(i), N - 1)];
}

// One side's view: every board in the frame where that side moves towards rank 8.
struct Sicht {
    int seite;
    Bitbrett eigen[7], gegner[7];
    Angriffe_t vonGegner; // what the enemy does to this side
    Angriffe_t vonUns;    // what this side does to the enemy
    Bitbrett belegt;
    int koenig, gegnerKoenig;
    int anzahl[7], gegnerAnzahl[7];
    bool amZug;
    bool rechtKurz, rechtLang;

    Sicht(int s_, const Stellung_t& s, const StellungsInfo_t& info) : seite(s_)
    {
        auto f = [&](Bitbrett b) { return seite == Weiss ? b : Spiegel(b); };
        for (int art = 0; art < 7; ++art) {
            eigen[art] = f(s.seite[seite].bb[art]);
            gegner[art] = f(s.seite[1 - seite].bb[art]);
            anzahl[art] = s.seite[seite].felder[0][art];
            gegnerAnzahl[art] = s.seite[1 - seite].felder[0][art];
        }
        const Angriffe_t& a = info.angriffeGegen[seite];
        const Angriffe_t& u = info.angriffeGegen[1 - seite];
        vonGegner = {f(a.angriffe), f(a.doppelt), f(a.bauernAngriffe), f(a.drohungen), f(a.gefesselt)};
        vonUns = {f(u.angriffe), f(u.doppelt), f(u.bauernAngriffe), f(u.drohungen), f(u.gefesselt)};
        belegt = f(info.belegt);
        koenig = FeldVonBit(eigen[Koenig]);
        gegnerKoenig = FeldVonBit(gegner[Koenig]);
        amZug = int(s.amZug) == seite;
        rechtKurz = s.rochade & (RechtWeissKurz << (2 * seite));
        rechtLang = s.rochade & (RechtWeissLang << (2 * seite));
    }
    Bitbrett Rahmen(Bitbrett echt) const { return seite == Weiss ? echt : Spiegel(echt); }
};

Bitbrett WeissBauernAngriffe(Bitbrett b) { return HochLinks(b) | HochRechts(b); }

Wertpaar FigurenSicht(const Sicht& v, int& zaehler)
{
    Wertpaar summe = 0;
    const Bitbrett zone = KoenigAngriffe[v.gegnerKoenig];
    if (WeissBauernAngriffe(v.eigen[Bauer]) & zone)
        zaehler += 56;
    const Bitbrett bereich = (~v.eigen[Alle] & ~v.vonGegner.bauernAngriffe & (~v.vonGegner.angriffe | v.vonUns.doppelt)) |
                             (v.gegner[Alle] & ~v.gegner[Bauer]);
    for (Bitbrett b = v.eigen[Springer]; b;) {
        int feld = TiefstesBitEntfernen(b);
        summe += Springertabelle[feld];
        Bitbrett angriffe = SpringerAngriffe[feld] & bereich;
        if (angriffe & zone)
            zaehler += 26;
        summe += Eintrag(SpringerMobilitaet, GewichteteAnzahl(angriffe));
    }
    for (Bitbrett b = v.eigen[Laeufer]; b;) {
        int feld = TiefstesBitEntfernen(b);
        Bitbrett angriffe = LaeuferAngriffe(feld, v.belegt) & bereich;
        if (angriffe & zone)
            zaehler += 7;
        summe += Eintrag(LaeuferMobilitaet, GewichteteAnzahl(angriffe));
    }
    Bitbrett turmBereich = bereich;
    if (v.rechtKurz || v.rechtLang)
        turmBereich &= ~(FeldBit(57) | FeldBit(62) | FeldBit(48) | FeldBit(55));
    const Bitbrett turmSicht = v.eigen[Koenig] | v.eigen[Bauer] | v.gegner[Alle];
    for (Bitbrett b = v.eigen[Turm]; b;) {
        int feld = TiefstesBitEntfernen(b);
        Bitbrett angriffe = TurmAngriffe(feld, turmSicht) & turmBereich;
        if (angriffe & zone)
            zaehler += 29;
        summe += Eintrag(TurmMobilitaet, BitAnzahl(angriffe));
    }
    const Bitbrett dameBereich = (~v.eigen[Alle] & ~v.vonGegner.angriffe) | v.gegner[Dame];
    for (Bitbrett b = v.eigen[Dame]; b;) {
        int feld = TiefstesBitEntfernen(b);
        Bitbrett angriffe = DameAngriffe(feld, v.belegt) & dameBereich;
        if (angriffe & zone)
            zaehler += 29;
        summe += Eintrag(DameMobilitaet, BitAnzahl(angriffe));
    }
    return summe;
}

Wertpaar PositionSicht(const Sicht& v, const BauernEintrag_t& p)
{
    Wertpaar summe = 0;
    const Bitbrett vorposten = v.Rahmen(p.vorposten[v.seite]);
    for (Bitbrett b = v.eigen[Springer] & vorposten; b;)
        summe += SpringerVorposten[TiefstesBitEntfernen(b)];
    for (Bitbrett b = v.eigen[Laeufer] & vorposten; b;)
        summe += LaeuferVorposten[TiefstesBitEntfernen(b)];

    if (v.eigen[Turm]) {
        if (v.eigen[Turm] & Zeile(1)) {
            summe += WP(136, 44);
            if (v.gegner[Bauer] & Zeile(1))
                summe += WP(0, 22);
            if (v.gegner[Koenig] & Zeile(0))
                summe += WP(0, 88);
        }
        if (v.gegner[Bauer] & v.Rahmen(p.schwachHalboffen))
            summe += Mal(v.anzahl[Turm] + 1, WP(10, 11));
    }

    // Bishop on a7/h7 behind an enemy pawn on b6/g6.
    static constexpr int Falle[2][4] = {{8, 24, 17, 9}, {15, 31, 22, 14}}; // a7 a5 b6 b7, h7 h5 g6 g7
    for (const auto& f : Falle) {
        if (!(v.eigen[Laeufer] & FeldBit(f[0])) || (v.eigen[Bauer] & FeldBit(f[1])))
            continue;
        const bool gedeckt = (v.vonGegner.angriffe & FeldBit(f[2])) != 0;
        const bool bauer = (v.gegner[Bauer] & FeldBit(f[2])) != 0;
        const bool leer = !(v.belegt & FeldBit(f[2]));
        if ((bauer && gedeckt) || (!v.amZug && leer && gedeckt && (v.gegner[Bauer] & FeldBit(f[3]))))
            summe += WP(315, 375);
    }

    const Bitbrett freibauern = v.Rahmen(p.freibauern) & v.eigen[Bauer];
    for (Bitbrett b = freibauern & (Zeile(1) | Zeile(2) | Zeile(3)); b;) {
        const int feld = TiefstesBitEntfernen(b), r = feld >> 3;
        const Bitbrett stopp = FeldBit(feld - 8);
        if (v.vonUns.angriffe & FeldBit(feld))
            summe += FreiGedeckt[r];
        if (v.belegt & stopp)
            summe -= FreiBlockiert[r];
        if (v.vonGegner.angriffe & stopp)
            summe -= FreiStoppAngegriffen[r];
        if (v.vonGegner.doppelt & stopp)
            summe -= FreiStoppDoppelt[r];
        if (v.vonUns.angriffe & stopp)
            summe += FreiStoppGedeckt[r];
        if (v.vonUns.doppelt & stopp)
            summe += FreiStoppGedecktDoppelt[r];
    }

    if (v.anzahl[Laeufer] == 1) {
        const Bitbrett farbe = (v.eigen[Laeufer] & HelleFelder) ? HelleFelder : DunkleFelder;
        summe += Mal(v.anzahl[Bauer] - 2 * BitAnzahl(v.eigen[Bauer] & farbe), WP(5, 23));
    }

    constexpr Bitbrett Schutzbereich = 0x007e7e7e7e7e7e00ULL; // files b..g, ranks 2..7
    if (v.gegner[Dame] && !(KoenigAngriffe[v.koenig] & v.eigen[Bauer] & Schutzbereich))
        summe -= WP(166, 350);

    int n = BitAnzahl((v.eigen[Alle] & v.vonGegner.angriffe & ~v.vonUns.angriffe) | v.vonGegner.drohungen);
    summe -= Eintrag(Drohung, n);

    summe -= Mal(BitAnzahl(v.vonGegner.gefesselt & ~v.eigen[Bauer]), WP(111, 247));
    return summe;
}

// King activity terms of one side (plain endgame values).
int KoenigSicht(const Sicht& v, const BauernEintrag_t& p)
{
    int wert = 0;
    const Bitbrett k = FeldBit(v.koenig);
    const Bitbrett sicher = (KoenigAngriffe[v.koenig] & ~v.vonGegner.angriffe) | k;
    if ((sicher & ~Rand) == 0 && (k & Rand))
        wert -= 153;
    const Bitbrett a1 = k | (KoenigAngriffe[v.koenig] & ~v.vonGegner.angriffe);
    const Bitbrett a2 = KoenigsSchritt((a1 & ~v.eigen[Alle]) | k) & ~v.vonGegner.angriffe;
    const Bitbrett a3 = KoenigsSchritt((a2 & ~v.eigen[Alle]) | k) & ~v.vonGegner.angriffe;
    const int r = BitAnzahl(a3 & ~v.eigen[Alle]);
    if (r < 23)
        wert += Reichweite[r];
    wert += 48 * BitAnzahl(v.eigen[Bauer] & a2) - 22 * BitAnzahl(v.eigen[Bauer] & a1);
    if (r == 0 && v.amZug && v.anzahl[Alle] == v.anzahl[Bauer] + 1)
        wert -= 300;
    const Bitbrett frei = v.Rahmen(p.freibauern);
    const Bitbrett stopps = ((frei & v.eigen[Bauer]) >> 8) | ((frei & v.gegner[Bauer]) << 8);
    if (stopps & a3)
        wert += 46 * BitAnzahl(stopps & a3) + 79 * BitAnzahl(stopps & a2) + 129 * BitAnzahl(stopps & a1);
    else if (stopps)
        wert -= 76;
    return wert;
}

// Pawn-ending race terms of one side's passers against the other king.
int LaufSicht(const Sicht& v, const BauernEintrag_t& p)
{
    const Bitbrett freibauern = v.Rahmen(p.freibauern) & v.eigen[Bauer];
    const Bitbrett zone = v.Rahmen(p.fangzone[v.seite]);
    if (!freibauern || (zone & FeldBit(v.gegnerKoenig)))
        return 0;
    int wert = v.amZug ? 284 : 169;
    for (Bitbrett b = freibauern; b;) {
        const int umwandlung = TiefstesBitEntfernen(b) & 7;
        if (!(zone & FeldBit(umwandlung)) && (DameAngriffe(umwandlung, 0) & FeldBit(v.gegnerKoenig))) {
            wert += 247;
            break;
        }
    }
    // The least advanced passer stands on the highest row.
    const int hinterster = 63 - __builtin_clzll(freibauern);
    wert += 101 * (FeldReihe(hinterster) - 2);
    return wert;
}

int Schild(int feld, Bitbrett schild)
{
    const int datei = feld & 7, zeile = feld >> 3;
    const Bitbrett reihen = Zeile(zeile) | Zeile(zeile - 1) | Zeile(zeile - 2);
    auto ohne = [&](int d) { return d < 0 || d > 7 || !(schild & reihen & DateiBrett(d)); };
    int index = (ohne(datei + 1) ? 1 : 0) + (ohne(datei) ? 3 : 0) + (ohne(datei - 1) ? 1 : 0);
    return Schildwerte[index];
}

int SicherheitSicht(const Sicht& v, const BauernEintrag_t& p, int zaehler)
{
    const Bitbrett zone = KoenigAngriffe[v.koenig];
    int k = KoenigBasis[v.koenig] - zaehler;
    const Bitbrett doppelt = zone & v.vonGegner.doppelt;
    if (doppelt) {
        k -= 62;
        if (MehrAlsEinBit(doppelt))
            k -= 38;
        if (v.gegner[Dame])
            for (Bitbrett b = doppelt; b;) {
                const int feld = TiefstesBitEntfernen(b);
                if (DameAngriffe(feld, v.belegt) & v.gegner[Dame]) {
                    k -= 61;
                    if (BitAnzahl(SpringerAngriffe[feld] & zone & ~v.eigen[Alle] & ~v.vonGegner.angriffe) < 2)
                        k -= 38;
                }
            }
    }
    if (p.offeneLinien & (1u << (v.koenig & 7)))
        k -= 18 * v.gegnerAnzahl[Dame] + 15 * v.gegnerAnzahl[Turm];
    k -= 8 * BitAnzahl(v.vonGegner.gefesselt & zone);
    const Bitbrett schild = v.Rahmen(p.schild[v.seite]);
    if (v.rechtKurz)
        k += (7 * Schild(v.koenig, schild) + 9 * Schild(62, schild)) / 16 + 35;
    else if (v.rechtLang)
        k += (7 * Schild(v.koenig, schild) + 9 * Schild(58, schild)) / 16 + 35;
    else
        k += Schild(v.koenig, schild);
    if (k < 0)
        k -= std::min(((k + 10) * k * 26 / 32) / 256, 1500);
    return k;
}

// Development penalty of one side (plain, positive is bad).
int EntwicklungSicht(const Sicht& v)
{
    int strafe = 0;
    const Bitbrett vorDE = v.belegt & ~v.eigen[Bauer];
    if (((v.eigen[Bauer] & FeldBit(51)) && (vorDE & FeldBit(43))) || ((v.eigen[Bauer] & FeldBit(52)) && (vorDE & FeldBit(44))))
        strafe += 40;
    const int leichte = BitAnzahl((v.eigen[Springer] | v.eigen[Laeufer]) & Zeile(7));
    strafe += 50 * leichte;
    if (v.eigen[Dame] & (Zeile(0) | Zeile(1) | Zeile(2) | Zeile(3) | Zeile(4) | Zeile(5)))
        strafe += 42 * leichte;
    return strafe;
}

} // namespace

Wertpaar FigurenBewerten(int seite, const Stellung_t& s, const StellungsInfo_t& info, int& zaehlerGegnerkoenig)
{
    return FigurenSicht(Sicht(seite, s, info), zaehlerGegnerkoenig);
}

Wertpaar Positionsterme(const StellungsInfo_t& info, const Stellung_t& s, const BauernEintrag_t& p)
{
    return PositionSicht(Sicht(Weiss, s, info), p) - PositionSicht(Sicht(Schwarz, s, info), p);
}

int EndspielKoenige(const Stellung_t& s, const StellungsInfo_t& info, const BauernEintrag_t& p)
{
    const Sicht w(Weiss, s, info), b(Schwarz, s, info);
    int wert = Zentrum[s.seite[Schwarz].felder[Koenig][0]] - Zentrum[s.seite[Weiss].felder[Koenig][0]];
    wert += KoenigSicht(w, p) - KoenigSicht(b, p);
    const int nurBauern = s.seite[Weiss].felder[0][Alle] + s.seite[Schwarz].felder[0][Alle] -
                          s.seite[Weiss].felder[0][Bauer] - s.seite[Schwarz].felder[0][Bauer];
    if (nurBauern == 2 && p.freibauern) {
        wert += 253 * (BitAnzahl(p.freibauern & s.seite[Weiss].bb[Bauer]) - BitAnzahl(p.freibauern & s.seite[Schwarz].bb[Bauer]));
        wert += LaufSicht(w, p) - LaufSicht(b, p);
    }
    return wert;
}

int Koenigssicherheit(const BauernEintrag_t& p, const Stellung_t& s, const StellungsInfo_t& info, int weissMaterial,
                      int schwarzMaterial, int zaehlerWeiss, int zaehlerSchwarz)
{
    const Sicht w(Weiss, s, info), b(Schwarz, s, info);
    const int kw = SicherheitSicht(w, p, zaehlerWeiss), kb = SicherheitSicht(b, p, zaehlerSchwarz);
    int wert = ((weissMaterial - 5000) / 256 * kw - (schwarzMaterial - 5000) / 256 * kb) * 20 / 1024;
    return wert - EntwicklungSicht(w) + EntwicklungSicht(b);
}

int Bauernschild(int seite, int feld, Bitbrett schildBauern)
{
    return seite == Weiss ? Schild(feld, schildBauern) : Schild(feld ^ 56, Spiegel(schildBauern));
}

int Skalieren(const BauernEintrag_t& p, const Stellung_t& s, int v)
{
    const Seite_t& w = s.seite[Weiss];
    const Seite_t& b = s.seite[Schwarz];
    const int figuren = w.felder[0][Alle] + b.felder[0][Alle] - w.felder[0][Bauer] - b.felder[0][Bauer];
    int f = -1;
    if (UngleicheLaeufer(s) && figuren == 4) {
        f = 112;
        if (BitAnzahl(p.freibauern) >= 2)
            for (int seite = 0; seite < 2; ++seite) {
                Bitbrett eigene = p.freibauern & s.seite[seite].bb[Bauer];
                if (BitAnzahl(eigene) < 2)
                    continue;
                int links = TiefstesFeld(eigene) & 7, rechts = links;
                for (Bitbrett x = eigene; x;) {
                    int d = TiefstesBitEntfernen(x) & 7;
                    links = std::min(links, d);
                    rechts = std::max(rechts, d);
                }
                f -= rechts - links <= 2 ? 17 : 13;
            }
    } else if (UngleicheLaeufer(s) && figuren == 6 && w.felder[0][Turm] == 1 && b.felder[0][Turm] == 1) {
        f = 16;
    }
    if (f >= 0) {
        int x = v;
        if (x < -1000) {
            x = x / 4 - 750;
            if (x < -2000)
                x = x / 2 - 1000;
        }
        if (x > 1000) {
            x = x / 4 + 750;
            if (x > 2000)
                x = x / 2 + 1000;
        }
        return v - x * f / 256;
    }
    if (!b.bb[Bauer] && w.bb[Bauer] && v < 1)
        return std::min(v + 614, 1);
    if (!w.bb[Bauer] && b.bb[Bauer] && v >= 0)
        return std::max(v - 614, -1);
    return v;
}

int Runden(int v)
{
    if (v > 1)
        return (v & ~15) + 8;
    if (v < -1)
        return ((v - 1) | 15) - 7;
    return v;
}

int Stellungsbewertung(MaterialTabelle& mt, const Stellung_t& s, const StellungsInfo_t& info, BauernTabelle& bt)
{
    const MaterialEintrag_t& m = MaterialEintragHolen(info, s, mt);
    const BauernEintrag_t& p = BauernEintragHolen(info, bt, s);
    int zaehlerWeiss = 0, zaehlerSchwarz = 0;
    Wertpaar summe = m.bonus + p.wert;
    summe -= FigurenBewerten(Schwarz, s, info, zaehlerWeiss);
    summe += FigurenBewerten(Weiss, s, info, zaehlerSchwarz);
    summe += Positionsterme(info, s, p);
    if (m.endspielGewicht > 0)
        summe += std::uint32_t(EndspielKoenige(s, info, p)) * 65536u;
    if (m.mittelspielGewicht > 0)
        summe += std::uint32_t(Koenigssicherheit(p, s, info, m.weiss, m.schwarz, zaehlerWeiss, zaehlerSchwarz));
    if (s.amZug == Weiss)
        summe += WP(68, 35);
    else
        summe -= WP(68, 35);
    int v = (Mitte(summe) * m.mittelspielGewicht + Ende(summe) * m.endspielGewicht) / 256 + m.bilanz;
    v = Skalieren(p, s, v);
    if (s.amZug == Schwarz)
        v = -v;
    return Runden(v);
}

} // namespace pelgrave
