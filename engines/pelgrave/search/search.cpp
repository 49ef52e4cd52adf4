#include "search/search.h"

#include <algorithm>
#include <thread>

#include "board/position.h"
#include "board/queries.h"
#include "eval/endgame.h"
#include "eval/evaluation.h"
#include "moves/generate.h"
#include "moves/legal.h"

namespace pelgrave {
namespace {

constexpr int MaxTabellenTiefe = 0x1fff;

bool ImSchachNach(const Stellung_t& s, const StellungsInfo_t& info)
{
    return (s.seite[s.amZug].bb[Koenig] & info.angriffeGegen[s.amZug].angriffe) != 0;
}

bool NurKoenigeUndBauern(const Stellung_t& s)
{
    return s.seite[Weiss].felder[0][Alle] + s.seite[Schwarz].felder[0][Alle] ==
           s.seite[Weiss].felder[0][Bauer] + s.seite[Schwarz].felder[0][Bauer] + 2;
}

bool IstUmwandlung(Zug_t z) { return ZugArt(z) >= UmwandlungSpringer && ZugArt(z) <= UmwandlungDame; }

int RandMarginal(const Seite_t& seite, int art)
{
    const int n = seite.felder[0][art];
    return n > 0 ? Materialwerte[art][n] - Materialwerte[art][n - 1] : 0;
}

void ListeEinrichten(PlyEintrag_t& r, Zug_t* anfang, Zug_t* ende, Historie_t* historie)
{
    r.listeAnfang = r.listeNaechster = anfang;
    r.listeEnde = ende;
    r.stufe = 0;
    r.historie = historie;
}

} // namespace

Suchkern_t::Suchkern_t()
{
    for (int i = 0; i < PlyAnzahl; ++i)
        plies[i].ply = i - WurzelIndex;
}

bool Suchkern_t::Abgebrochen() const
{
    for (const Teilungspunkt_t* p = arbeit; p; p = p->eltern)
        if (p->gestoppt.load(std::memory_order_relaxed))
            return true;
    return false;
}

void Suchkern_t::WurzelSetzen(const Stellung_t& s, const StellungsInfo_t& info)
{
    brett = s;
    for (PlyEintrag_t& p : plies) {
        const int ply = p.ply;
        p = PlyEintrag_t{};
        p.ply = ply;
    }
    plies[WurzelIndex - 1].info = info;
    plies[WurzelIndex - 2].info = info;
    wiederholungsBoden = 0;
    selTiefe = -1;
}

int Suchkern_t::StatischeBewertung(const StellungsInfo_t& info)
{
    EndspielErgebnis_t e{0, 0};
    if (brett.seite[Weiss].felder[0][Alle] + brett.seite[Schwarz].felder[0][Alle] <= 6)
        EndspielRegeln(brett, e);
    if (e.art == 2)
        return e.wert;
    const int wert = Stellungsbewertung(*materialTabelle, brett, info, *bauernTabelle);
    return e.art == 1 ? wert + e.wert : wert;
}

bool Suchkern_t::Wiederholung(const PlyEintrag_t& r) const
{
    const std::uint64_t schluessel = (&r)[-1].info.schluessel;
    for (int k = 4; k + 1 <= r.ply && r.ply - k - 1 >= wiederholungsBoden; k += 2)
        if ((&r)[-1 - k].info.schluessel == schluessel)
            return true;
    return false;
}

int Suchkern_t::SchachVerlaengerung(const PlyEintrag_t& r, Zug_t zug, bool imSchach) const
{
    const int zieher = 1 - int(brett.amZug), gegner = int(brett.amZug); // the move is made
    const Bitbrett ziel = FeldBit(int(ZugNach(zug)));
    const Angriffe_t& gegenZieher = r.info.angriffeGegen[zieher];
    const bool sicher = (!(gegenZieher.angriffe & ziel) || (r.info.angriffeGegen[gegner].angriffe & ziel)) &&
                        !(gegenZieher.drohungen & ziel);
    const unsigned geschlagen = r.info.geschlagenArt;
    const bool schach = (brett.seite[gegner].bb[Koenig] & r.info.angriffeGegen[gegner].angriffe) != 0;
    if (imSchach && (ZugArt(zug) == KoenigZug || geschlagen || sicher))
        return 1;
    return schach && (geschlagen || sicher) ? 1 : 0;
}

int Suchkern_t::Verlaengerung(const PlyEintrag_t& r, Zug_t zug, int tiefe, bool imSchach) const
{
    const PlyEintrag_t& p = (&r)[-1];
    const unsigned geschlagen = r.info.geschlagenArt;
    int e = SchachVerlaengerung(r, zug, imSchach);
    if (geschlagen >= Springer && geschlagen <= Dame && p.info.geschlagenArt) {
        if (e == 0 && geschlagen == Dame && p.info.geschlagenArt == Dame)
            e = 1;
        if (NurKoenigeUndBauern(brett))
            e += (tiefe + 4) / 4;
    }
    return e;
}

int Suchkern_t::Reduktion(const PlyEintrag_t& r, int tiefe, int nichtPv) const
{
    const PlyEintrag_t& p = (&r)[-1];
    const int x = (nichtPv > 4 ? 1 : 0) + (p.info.geschlagenArt ? 2 : 0) + nichtPv % 2;
    return ReduktionAus(r.zugZaehler, r.schlagZaehler, x, tiefe);
}

int Suchkern_t::ReduktionAus(int zuege, int schlaege, int x, int tiefe)
{
    const int k = zuege + schlaege + (schlaege >= 3 ? 3 : 0) + x;
    int red = 2;
    if (k > 7)
        red = std::max(2, 2 * ((tiefe + 6) / 8));
    if (k > 13)
        red = std::max(red, 5 * tiefe / 16);
    return red;
}

bool BitbaseProbe(BitbaseCache_t& cache, const Stellung_t& brett, bool nurImCache, int& wert)
{
    const int steine = brett.seite[Weiss].felder[0][Alle] + brett.seite[Schwarz].felder[0][Alle];
    if (brett.rochade || steine > cache.MaxSteine())
        return false;
    int arten[2][8], felder[2][8];
    for (int seite = 0; seite < 2; ++seite) {
        const Seite_t& s = brett.seite[seite];
        int n = 0;
        for (int art = Koenig; art >= Bauer && n < 7; --art)
            for (int i = 0; i < s.felder[0][art] && n < 7; ++i) {
                arten[seite][n] = art;
                felder[seite][n++] = s.felder[art][i];
            }
        arten[seite][n] = 0;
    }
    return cache.Abfragen(arten[Weiss], arten[Schwarz], felder[Weiss], felder[Schwarz], int(brett.amZug),
                          int(brett.epFeld), nurImCache, wert);
}

bool Suchkern_t::BitbaseSchritt(PlyEintrag_t& r, bool flach, int alpha, int beta, int& wert)
{
    const PlyEintrag_t& p = (&r)[-1];
    int ergebnis = 0;
    r.bitbaseFlag = BitbaseProbe(bitbase, brett, flach, ergebnis) ? 1 : 0;
    if (!r.bitbaseFlag)
        return false;
    r.bitbaseWert = ergebnis;
    const int vorzeichen = brett.amZug == Weiss ? 1 : -1;
    if (p.bitbaseFlag) {
        if (p.bitbaseWert == ergebnis)
            return false;
        wert = vorzeichen * ergebnis * MattGrenzeWert;
        return true;
    }
    const int w = vorzeichen * ergebnis * 1500;
    if ((w < 0 && alpha > -MattGrenzeWert) || (w > 0 && beta < MattGrenzeWert) || (w == 0 && (alpha > 0 || beta < 0))) {
        wert = w < 0 ? alpha : w > 0 ? beta : 0;
        return true;
    }
    r.bitbaseScore = w;
    return false;
}

int Suchkern_t::Suchen(int alpha, int beta, PlyEintrag_t* rp, int d, int n)
{
    PlyEintrag_t& r = *rp;
    PlyEintrag_t& p = rp[-1];
    r.ply = p.ply + 1;
    if (r.ply > MaxPly)
        return 0;
    const StellungsInfo_t& info = p.info;
    if (p.zug != 0) {
        if (!p.info.geschlagenArt && ZugArt(p.zug) != BauernZug && Wiederholung(r))
            return 0;
        if (RemisTest(brett, info.schluessel, false))
            return 0;
    }
    if (d < 0)
        return Ruhesuche(alpha, beta, rp, -1);

    r.bitbaseScore = 0;
    r.tabellenZug = 0;
    r.drohFlag = 0;
    r.bitbaseFlag = 0;
    TabellenSatz_t satz{};
    const bool treffer = tabelle && tabelle->Lesen(info.schluessel, r.ply, satz);
    if (treffer) {
        r.tabellenZug = Zug_t(satz.zug);
        if (satz.tiefe >= d && alpha + 1 == beta &&
            (satz.grenze == GrenzeExakt || (satz.grenze == GrenzeUnten && satz.wert >= beta) ||
             (satz.grenze == GrenzeOben && satz.wert <= alpha))) {
            r.besterZug = Zug_t(satz.zug);
            return satz.wert;
        }
        r.drohFlag = (satz.kennbits & 0x800) ? 1 : 0;
    }
    if (Abgebrochen())
        return 0;
    if (plies[WurzelIndex].besterZug && grenzen && grenzen->SofortStoppen(std::int64_t(knoten.load(std::memory_order_relaxed)))) {
        stopFlag->store(1, std::memory_order_relaxed);
        return 0;
    }
    const int seite = int(brett.amZug);
    const bool imSchach = ImSchachNach(brett, info);
    const bool nullErlaubt = d >= 2 && !imSchach && !r.drohFlag;
    if (bitbase.HatDaten()) {
        const int grenze = n >= 2 ? 12 : 4 * n + 4;
        if (d >= grenze && (p.bitbaseFlag || p.info.geschlagenArt || ZugArt(p.zug) == Rochade)) {
            int wert;
            if (BitbaseSchritt(r, d < grenze + 6, alpha, beta, wert))
                return wert;
        }
    }

    r.statisch = StatischeBewertung(info);
    r.besterZug = 0;
    r.zugZaehler = 0;
    r.schlagZaehler = 0;
    r.drohFelder = 0;

    if (nullErlaubt) {
        bool versuchen = false;
        if (p.zug == 0) {
            versuchen = rp[-2].zug != 0;
        } else if (r.statisch > beta) {
            const Seite_t& eigene = brett.seite[seite];
            const Bitbrett figuren = eigene.bb[Springer] | eigene.bb[Laeufer] | eigene.bb[Turm] | eigene.bb[Dame];
            const Bitbrett gefesselt = info.angriffeGegen[seite].gefesselt;
            const int anzahl = BitAnzahl(figuren), fest = BitAnzahl(figuren & gefesselt);
            const int k = BitAnzahl(eigene.bb[Springer] & ~gefesselt) == 1 ? 1 : 0;
            versuchen = anzahl > 0 && anzahl - fest - k > 0;
        }
        if (versuchen) {
            r.zug = 0;
            const int boden = wiederholungsBoden;
            wiederholungsBoden = r.ply;
            const std::uint8_t ep = brett.epFeld;
            NullZugZiehen(info, brett, r.info);
            const int reduziert = d - 2 * (4 + (d >= 20 ? 1 : 0) + (d >= 36 ? 1 : 0));
            const int v = -Suchen(-beta, -alpha, rp + 1, reduziert, n + 1);
            brett.amZug ^= 1;
            brett.epFeld = ep;
            wiederholungsBoden = boden;
            if (v >= beta && n > 0)
                return v;
            if (v < -MattGrenzeWert && alpha > -MattGrenzeWert)
                r.drohFlag = 1;
            if (rp[1].besterZug)
                r.drohFelder = FeldBit(int(ZugNach(rp[1].besterZug)));
        }
    }

    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, brett, info);
    ListeEinrichten(r, liste, ende, &historie[seite]);
    int a = alpha, b = beta;
    int bester = r.ply - Matt;
    int gesucht = 0;
    bool beschnitten = false;
    r.grenze = GrenzeOben;
    if (d >= 10) {
        TabellenVorschau(r, d, beta);
    } else if (!imSchach && r.tabellenZug == 0) {
        r.tabellenZug = DamenProbe(r);
    }
    Zug_t schnittZug = 0;
    bool teilenErlaubt = teilungspunkte && d >= 4, geteilt = false;
    for (Zug_t zug; !stopFlag->load(std::memory_order_relaxed) && !Abgebrochen() && (zug = NaechsterZugWaehlen(r, brett)) != 0;) {
        if (!ZugMitZustand(info, r.rueck, zug, brett, r.info))
            continue;
        ++r.zugZaehler;
        r.zug = zug;
        const bool schlag = r.info.geschlagenArt != 0;
        if (schlag)
            ++r.schlagZaehler;
        knoten.fetch_add(1, std::memory_order_relaxed);

        const int e = Verlaengerung(r, zug, d, imSchach);
        int red = 0;
        const unsigned art = ZugArt(zug);
        const int zielReihe = FeldReihe(int(ZugNach(zug)));
        if (e == 0 && !IstUmwandlung(zug) && art != Rochade && art != EnPassant &&
            !(art == BauernZug && (zielReihe == 2 || zielReihe == 7))) {
            if (d < 4 && !schlag && a > -MattGrenzeWert && b < MattGrenzeWert && (r.statisch != 0 || gesucht > 0) &&
                ((d < 2 && r.statisch + 1000 < a) || r.statisch + 5000 < a)) {
                Zuruecknehmen(r.rueck);
                beschnitten = true;
                continue;
            }
            if (d >= 2 && r.zugZaehler > 1 && zug != r.killer1 && zug != r.killer2) {
                const int zieher = seite;
                const Angriffe_t& vor = info.angriffeGegen[zieher];
                const Angriffe_t& nach = r.info.angriffeGegen[zieher];
                const Bitbrett frei = (vor.angriffe & ~nach.angriffe) | (vor.doppelt & ~nach.doppelt) |
                                      (vor.bauernAngriffe & ~nach.bauernAngriffe) | (vor.drohungen & ~nach.drohungen);
                const Bitbrett ziel = FeldBit(int(ZugNach(zug)));
                const bool schlechterTausch = schlag && !p.info.geschlagenArt && (vor.angriffe & ziel) &&
                                              Tauschwert[ZieherArt(zug)] > Tauschwert[r.info.geschlagenArt];
                if (!(frei & r.drohFelder) && (!schlag || schlechterTausch))
                    red = Reduktion(r, d, n);
            }
        }
        ++gesucht;
        const std::uint64_t knotenVorher = knoten.load(std::memory_order_relaxed);
        int v = -Suchen(-b, -a, rp + 1, d + e - red - 2, a + 1 < b ? 0 : n + 1);
        if (v > a && (red > 0 || (b != beta && v < beta)))
            v = -Suchen(-beta, -a, rp + 1, d + e - 2, a + 1 < beta ? 0 : n + 1);
        Zuruecknehmen(r.rueck);
        if (v >= -449999 && v <= 449999)
            v += r.bitbaseScore;
        if (v > bester) {
            bester = v;
            r.besterZug = zug;
            if (v > a) {
                a = v;
                if (v >= beta) {
                    schnittZug = zug;
                    break;
                }
                r.grenze = GrenzeExakt;
            }
            b = a + 1;
        }
        if (gesucht == 1 && knoten.load(std::memory_order_relaxed) - knotenVorher < 18)
            teilenErlaubt = false;
        else if (teilenErlaubt && TeilungspunktAnbieten(r, d, alpha, beta, a, b, n, bester)) {
            geteilt = true;
            break;
        }
    }
    if (geteilt) {
        // The split point merged the moves; its cutoff already set the killers and the bound.
    } else if (schnittZug) {
        const unsigned ziel = ZugNach(schnittZug);
        const bool ecke = ziel == 0 || ziel == 7 || ziel == 56 || ziel == 63;
        if (ziel != ZugNach(p.zug) && schnittZug != r.killer1 && ZugArt(schnittZug) != EnPassant && !ecke) {
            r.killer2 = r.killer1;
            r.killer1 = schnittZug;
        }
        if (r.zugZaehler > 1)
            historie[seite].Aktualisieren(HistorieIndex(schnittZug), d / 2 + 2);
        r.grenze = GrenzeUnten;
    } else {
        if (gesucht == 0 && !imSchach)
            return beschnitten ? r.statisch : 0;
        if (beschnitten && r.statisch > bester) {
            bester = r.statisch;
            r.besterZug = 0;
        }
    }
    if (!stopFlag->load(std::memory_order_relaxed) && !Abgebrochen() && tabelle) {
        TabellenSatz_t neu{bester, std::min(d, MaxTabellenTiefe), n, r.grenze, std::int32_t(r.besterZug),
                           r.drohFlag ? 0x800 : 0};
        tabelle->Schreiben(info.schluessel, r.ply, neu);
    }
    return bester;
}

bool Suchkern_t::TeilungspunktAnbieten(PlyEintrag_t& r, int d, int alpha, int beta, int a, int b, int n, int& bester)
{
    if (!teilungspunkte || (!istArbeiter && arbeiterAnzahl == 0) || stopFlag->load(std::memory_order_relaxed))
        return false;
    Teilungspunkt_t* vorher = arbeit;
    Teilungspunkt_t* x = TeilungspunktWaehlen(*teilungspunkte, d);
    if (!x)
        return false;
    if (r.stufe != 2) {
        // Score the rest here, so joining threads never touch this thread's history table.
        ZuegeBewerten(r, brett);
        r.stufe = 2;
    }
    geteilt.fetch_add(1, std::memory_order_relaxed);
    x->boden = wiederholungsBoden;
    TeilungspunktOeffnen(*x, *this, alpha, beta, a, b, bester, &r, d, n, vorher);
    WartendeWecken(*teilungspunkte);
    arbeit = x;
    TeilungspunktSuche(&r, nullptr);
    if (&r + 1 < &plies[103]) {
        while (!stopFlag->load(std::memory_order_relaxed) && x->threads.load(std::memory_order_relaxed) > 0)
            if (!Helfen(&r + 1, x))
                std::this_thread::yield();
    }
    if (stopFlag->load(std::memory_order_relaxed))
        TeilungspunktStoppen(*x);
    TeilungspunktAbwarten(*x); // every thread has left
    knoten.fetch_add(x->knoten, std::memory_order_relaxed);
    bester = x->besterWert;
    selTiefe = std::max(selTiefe, x->selTiefe);
    TeilungspunktRaeumen(*x);
    arbeit = vorher;
    return true;
}

void Suchkern_t::TeilungspunktSuche(PlyEintrag_t* rp, Teilungspunkt_t* warten)
{
    PlyEintrag_t& r = *rp;
    Teilungspunkt_t& x = *arbeit;
    const std::uint64_t knotenVorher = knoten.exchange(0, std::memory_order_relaxed);
    const int selVorher = selTiefe;
    selTiefe = 0;
    const int d = x.tiefe.load(std::memory_order_relaxed), n = x.knotenTyp, beta = x.beta;
    const int xKontext = (n > 4 ? 1 : 0) + (rp[-1].info.geschlagenArt ? 2 : 0) + n % 2;
    const int seite = int(brett.amZug);
    while (!stopFlag->load(std::memory_order_relaxed) && (!warten || warten->threads.load(std::memory_order_relaxed) > 0)) {
        int a, b, zuege, schlaege;
        Zug_t killer1, killer2;
        {
            std::lock_guard<std::mutex> lock(x.sperre);
            killer1 = x.besitzerEintrag->killer1;
            killer2 = x.besitzerEintrag->killer2;
        }
        const Zug_t zug = NaechsterZug(*teilungspunkte, x, brett, r, a, b, zuege, schlaege);
        if (zug == 0)
            break;
        knoten.fetch_add(1, std::memory_order_relaxed);
        const bool schlag = r.info.geschlagenArt != 0;
        const int e = Verlaengerung(r, zug, d, false);
        int red = 0;
        const unsigned art = ZugArt(zug);
        const int zielReihe = FeldReihe(int(ZugNach(zug)));
        if (e == 0 && !schlag && !IstUmwandlung(zug) && art != Rochade && art != EnPassant &&
            !(art == BauernZug && (zielReihe == 2 || zielReihe == 7)) && zug != killer1 && zug != killer2) {
            const Angriffe_t& vor = rp[-1].info.angriffeGegen[seite];
            const Angriffe_t& nach = r.info.angriffeGegen[seite];
            const Bitbrett frei = (vor.angriffe & ~nach.angriffe) | (vor.doppelt & ~nach.doppelt) |
                                  (vor.bauernAngriffe & ~nach.bauernAngriffe) | (vor.drohungen & ~nach.drohungen);
            if (!(frei & r.drohFelder))
                red = ReduktionAus(zuege, schlaege, xKontext, d);
        }
        int v = -Suchen(-b, -a, rp + 1, d + e - red - 2, a + 1 < b ? 0 : n + 1);
        if (v > a && (red > 0 || (b != beta && v < beta)))
            v = -Suchen(-beta, -a, rp + 1, d + e - 2, a + 1 < beta ? 0 : n + 1);
        if (v >= -449999 && v <= 449999)
            v += r.bitbaseScore;
        if (v > a)
            WertMelden(x, v, zug, *this);
        Zuruecknehmen(r.rueck);
    }
    const std::uint64_t hier = knoten.exchange(knotenVorher, std::memory_order_relaxed);
    const int selHier = selTiefe;
    selTiefe = selVorher;
    TeilungspunktVerlassen(x, *this, hier, selHier);
}

bool Suchkern_t::Helfen(PlyEintrag_t* r, Teilungspunkt_t* warten)
{
    Teilungspunkt_t* p = TeilungspunktFuerThread(*teilungspunkte, *this);
    if (!p)
        return false;
    const Stellung_t gesichert = brett;
    const int boden = wiederholungsBoden;
    PlyEintrag_t* split = nullptr;
    bool beigetreten = TeilungspunktBeitreten(*p, *this, r, split);
    if (beigetreten) {
        wiederholungsBoden = p->boden;
        arbeit = p;
        TeilungspunktSuche(split, warten);
    }
    brett = gesichert;
    wiederholungsBoden = boden;
    arbeit = warten;
    return beigetreten;
}

void Suchkern_t::ArbeiterLaufen()
{
    while (!ende.load(std::memory_order_relaxed)) {
        Teilungspunkt_t* p = ArbeitSuchen(*teilungspunkte, *this);
        if (ende.load(std::memory_order_relaxed))
            break;
        if (!p)
            continue;
        PlyEintrag_t* split = nullptr;
        if (TeilungspunktBeitreten(*p, *this, plies, split)) {
            wiederholungsBoden = p->boden;
            arbeit = p;
            TeilungspunktSuche(split, nullptr);
            arbeit = nullptr;
        } else {
            std::this_thread::yield();
        }
    }
}

int Suchkern_t::Ruhesuche(int alpha, int beta, PlyEintrag_t* rp, int q)
{
    PlyEintrag_t& r = *rp;
    PlyEintrag_t& p = rp[-1];
    r.ply = p.ply + 1;
    if (r.ply > MaxPly)
        return 0;
    selTiefe = std::max(selTiefe, r.ply);
    r.besterZug = 0;
    const StellungsInfo_t& info = p.info;
    const int seite = int(brett.amZug), gegner = 1 - seite;
    const bool imSchach = ImSchachNach(brett, info);
    int bester, standpat = 0;
    if (imSchach) {
        if (r.ply >= 4 && rp[-5].info.schluessel == info.schluessel)
            return 0;
        if (MaterialRemis(brett))
            return 0;
        bester = r.ply - Matt;
    } else {
        if (p.zug != 0 && MaterialRemis(brett))
            return 0;
        bester = standpat = StatischeBewertung(info);
    }
    if (bester > alpha) {
        if (bester >= beta)
            return bester;
        alpha = bester;
    }
    const Bitbrett ziele = imSchach ? 0 : RuheZiele(info, alpha, standpat, q);
    const int modus = q == -1 ? (standpat + 770 > alpha ? 2 : 1) : 0;
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeRuhezuege(brett, info, ziele, modus, liste);
    if (ende == liste)
        return bester;
    ListeEinrichten(r, liste, ende, &historie[seite]);
    r.zugZaehler = 0;
    r.besterZug = 0;
    r.tabellenZug = 0;
    for (Zug_t zug; !stopFlag->load(std::memory_order_relaxed) && !Abgebrochen() && (zug = NaechsterZugWaehlen(r, brett)) != 0;) {
        if (!ZugMitZustand(info, r.rueck, zug, brett, r.info))
            continue;
        ++r.zugZaehler;
        r.zug = zug;
        knoten.fetch_add(1, std::memory_order_relaxed);
        const unsigned art = ZugArt(zug);
        if (!imSchach && !IstUmwandlung(zug) && art != Rochade && art != EnPassant) {
            const Bitbrett ziel = FeldBit(int(ZugNach(zug)));
            const bool haengt = (r.info.angriffeGegen[seite].angriffe & ziel) && !(r.info.angriffeGegen[gegner].angriffe & ziel);
            const bool schach = (brett.seite[gegner].bb[Koenig] & r.info.angriffeGegen[gegner].angriffe) != 0;
            if (haengt && Tauschwert[ZieherArt(zug)] > Tauschwert[r.info.geschlagenArt] && !schach) {
                Zuruecknehmen(r.rueck);
                continue;
            }
        }
        const int v = -Ruhesuche(-beta, -alpha, rp + 1, q - 1);
        Zuruecknehmen(r.rueck);
        if (v > bester) {
            bester = v;
            r.besterZug = zug;
            if (v > alpha) {
                alpha = v;
                if (v >= beta)
                    return bester;
            }
        }
    }
    return bester;
}

Bitbrett Suchkern_t::RuheZiele(const StellungsInfo_t& info, int alpha, int standpat, int q) const
{
    const int seite = int(brett.amZug), gegner = 1 - seite;
    const Seite_t& g = brett.seite[gegner];
    const Angriffe_t& wir = info.angriffeGegen[gegner]; // what the side to move does
    const Bitbrett s = (wir.angriffe & ~info.angriffeGegen[seite].angriffe) | wir.drohungen;
    const int m = 750 + 65 * q + (g.felder[0][Bauer] == 1 ? 500 : 0);
    Bitbrett ziele = 0;
    auto hinzu = [&](Bitbrett kandidaten, int grenze) { ziele |= grenze > 530 ? kandidaten : kandidaten & s; };
    if (g.felder[0][Bauer]) {
        const int gw = RandMarginal(g, Bauer) - alpha + standpat + m;
        const Bitbrett siebte = gegner == Weiss ? 0x000000000000ff00ULL : 0x00ff000000000000ULL;
        const Bitbrett sechste = gegner == Weiss ? 0x0000000000ff0000ULL : 0x0000ff0000000000ULL;
        const Bitbrett zweiteOderSiebte = 0x00ff00000000ff00ULL;
        const Bitbrett bauernAngriffe = BauernAngriffe(seite, brett.seite[seite].bb[Bauer]);
        if (gw + 680 > 0)
            hinzu(g.bb[Bauer] & (siebte | (zweiteOderSiebte & bauernAngriffe)), gw + 680);
        if (gw + 135 > 0)
            hinzu(g.bb[Bauer] & sechste, gw + 135);
        if (gw > 0) {
            if (brett.epFeld)
                ziele |= FeldBit(brett.epFeld);
            hinzu(g.bb[Bauer], gw);
        }
    }
    for (int art = Springer; art <= Dame; ++art)
        if (g.felder[0][art]) {
            const int gw = RandMarginal(g, art) - alpha + standpat + m;
            if (gw > 0)
                hinzu(g.bb[art], gw);
        }
    return ziele;
}

int Suchkern_t::RuheBewertung(const Stellung_t& s, const StellungsInfo_t& info)
{
    WurzelSetzen(s, info);
    plies[WurzelIndex - 1].ply = -1;
    knoten.store(0, std::memory_order_relaxed);
    return Ruhesuche(-Matt, Matt, Wurzel(), -1);
}

Zug_t Suchkern_t::TabellenVorschau(PlyEintrag_t& r, int d, int beta)
{
    const StellungsInfo_t& info = (&r)[-1].info;
    const int seite = int(brett.amZug), gegner = 1 - seite;
    int bester = beta - 1;
    Zug_t gewaehlt = 0;
    for (Zug_t zug; !stopFlag->load(std::memory_order_relaxed) && !Abgebrochen() && (zug = NaechsterZugWaehlen(r, brett)) != 0;) {
        if (!ZugMitZustand(info, r.rueck, zug, brett, r.info))
            continue;
        bool ende = false;
        TabellenSatz_t satz{};
        const bool treffer = tabelle && tabelle->Lesen(r.info.schluessel, r.ply + 1, satz);
        if (treffer && satz.grenze != GrenzeUnten) {
            const int v = -satz.wert;
            if (v > bester && (satz.tiefe + 2 >= d || v >= MattGrenzeWert)) {
                bester = v;
                gewaehlt = zug;
            }
        } else {
            const int k = brett.seite[gegner].felder[Koenig][0];
            if ((KoenigAngriffe[k] & ~r.info.angriffeGegen[gegner].angriffe) == 0 && SpielEndeTest(nullptr, r.info, brett)) {
                if (brett.seite[gegner].bb[Koenig] & r.info.angriffeGegen[gegner].angriffe) {
                    gewaehlt = zug;
                    ende = true;
                } else if (bester < 0) {
                    gewaehlt = zug;
                    bester = 0;
                }
            }
        }
        if (!ende && bester < 0 && r.ply >= 4 && (&r)[-4].info.schluessel == r.info.schluessel) {
            gewaehlt = zug;
            bester = 0;
        }
        Zuruecknehmen(r.rueck);
        if (ende)
            break;
    }
    r.listeNaechster = r.listeAnfang;
    if (gewaehlt) {
        r.stufe = 2;
        for (Zug_t* z = r.listeAnfang; z < r.listeEnde; ++z)
            if ((*z & 0xffffu) == gewaehlt) {
                std::swap(*z, *r.listeAnfang);
                break;
            }
    } else {
        r.stufe = 0;
        for (Zug_t* z = r.listeAnfang; z < r.listeEnde; ++z)
            *z &= 0xffffu;
    }
    (void)seite;
    return gewaehlt;
}

Zug_t Suchkern_t::DamenProbe(PlyEintrag_t& r)
{
    const StellungsInfo_t& info = (&r)[-1].info;
    const int seite = int(brett.amZug), gegner = 1 - seite;
    const Seite_t& eigene = brett.seite[seite];
    const int k = brett.seite[gegner].felder[Koenig][0];
    const Bitbrett umKoenig = KoenigAngriffe[k];
    const Bitbrett kandidaten = umKoenig & ~eigene.bb[Alle] & info.angriffeGegen[gegner].doppelt &
                                ~info.angriffeGegen[seite].doppelt;
    if (!kandidaten)
        return 0;
    auto gedeckt = [&](int feld, const StellungsInfo_t& zustand) {
        const Bitbrett sprung = SpringerAngriffe[feld] & umKoenig;
        return (sprung & ~(zustand.angriffeGegen[gegner].angriffe | brett.seite[gegner].bb[Alle])) == 0;
    };
    for (int i = 0; i < eigene.felder[0][Dame]; ++i) {
        const int dame = eigene.felder[Dame][i];
        for (Bitbrett b = kandidaten & DameAngriffe(dame, info.belegt); b;) {
            const int feld = TiefstesBitEntfernen(b);
            if (!gedeckt(feld, info))
                continue;
            const Zug_t zug = ZugBauen(unsigned(dame), unsigned(feld), DameZug);
            if (!ZugMitZustand(info, r.rueck, zug, brett, r.info))
                continue;
            const bool gut = gedeckt(feld, r.info) && !(r.info.angriffeGegen[gegner].doppelt & FeldBit(feld));
            Zuruecknehmen(r.rueck);
            if (gut)
                return zug;
        }
    }
    return 0;
}

} // namespace pelgrave
