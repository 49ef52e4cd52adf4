#include "search/split_points.h"

#include <algorithm>
#include <cstring>

#include "board/position.h"

namespace pelgrave {
namespace {

constexpr int PrioritaetA[17] = {1, 20, 13, 8, 6, 4, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
constexpr int PrioritaetB[15] = {1, 1, 2, 7, 12, 16, 19, 21, 23, 25, 27, 29, 31, 32, 33};

bool Beanspruchen(Teilungspunkt_t& p)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    if (!p.frei.load(std::memory_order_acquire))
        return false;
    p.threads.store(0, std::memory_order_relaxed);
    p.frei.store(0, std::memory_order_relaxed);
    p.offen.store(0, std::memory_order_relaxed);
    p.gestoppt.store(0, std::memory_order_relaxed);
    return true;
}

bool Beitretbar(const Teilungspunkt_t& p)
{
    return p.offen.load(std::memory_order_relaxed) && !p.gestoppt.load(std::memory_order_relaxed) &&
           p.threads.load(std::memory_order_relaxed) < p.maxThreads.load(std::memory_order_relaxed);
}

int GenommeneZuege(const Teilungspunkt_t& p) { return p.besitzerEintrag ? p.besitzerEintrag->zugZaehler : 0; }

bool ListeHatZuege(const PlyEintrag_t& e)
{
    return e.stufe < 2 || (e.listeNaechster && e.listeNaechster < e.listeEnde);
}

} // namespace

void TeilungspunktAnlegen(Teilungspunkt_t& p)
{
    Grundstellung(p.kontext);
    p.threads = 0;
    p.frei = 1;
    p.offen = 0;
    p.gestoppt = 0;
    p.eltern = nullptr;
}

void TeilungspunkteAnlegen(Teilungspunkte_t& t, ErsterZug_t ersterZug, RestErzeugen_t restErzeugen)
{
    for (Teilungspunkt_t& p : t.punkte)
        TeilungspunktAnlegen(p);
    std::fill(std::begin(t.wartende), std::end(t.wartende), nullptr);
    t.wartendeAnzahl = 0;
    t.ersterZug = ersterZug;
    t.restErzeugen = restErzeugen;
}

Teilungspunkt_t* TeilungspunktWaehlen(Teilungspunkte_t& t, int tiefe)
{
    int f = 0, s = 0, p = 0;
    const int w = t.wartendeAnzahl.load(std::memory_order_relaxed);
    for (Teilungspunkt_t& punkt : t.punkte) {
        if (punkt.frei.load(std::memory_order_relaxed)) {
            if ((w > 0 || s >= 5) && Beanspruchen(punkt))
                return &punkt;
            ++f;
            if (f >= 15 && s >= 1 && Beanspruchen(punkt))
                return &punkt;
        } else if (punkt.offen.load(std::memory_order_relaxed) && !punkt.gestoppt.load(std::memory_order_relaxed) &&
                   punkt.threads.load(std::memory_order_relaxed) < punkt.maxThreads.load(std::memory_order_relaxed)) {
            const int d = punkt.tiefe.load(std::memory_order_relaxed);
            if (d < tiefe)
                s += d < tiefe - 4 ? 2 : 1;
            if (d > tiefe)
                p += d > tiefe + 4 ? 2 : 1;
        }
    }
    if (f < 1)
        return nullptr;
    if (s < 5 && p >= 2 && (p >= 4 || f < 5) && (s <= p || f < 10))
        return nullptr;
    for (Teilungspunkt_t& punkt : t.punkte)
        if (punkt.frei.load(std::memory_order_relaxed) && Beanspruchen(punkt))
            return &punkt;
    return nullptr;
}

void TeilungspunktOeffnen(Teilungspunkt_t& p, SuchThread_t& besitzer, int alpha, int beta, int aktuellesAlpha,
                          int alphaPlusEins, int besterWert, PlyEintrag_t* besitzerEintrag, int tiefe, int knotenTyp,
                          Teilungspunkt_t* eltern)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    p.semaphor.Warten();
    p.threads.store(1, std::memory_order_relaxed);
    p.frei.store(0, std::memory_order_relaxed);
    p.gestoppt.store(0, std::memory_order_relaxed);
    for (int i = 0; i < 3; ++i) {
        p.killer[2 * i] = besitzerEintrag[1 + i].killer1;
        p.killer[2 * i + 1] = besitzerEintrag[1 + i].killer2;
    }
    p.kontext = besitzer.brett;
    p.alpha = alpha;
    p.beta = beta;
    p.aktuellesAlpha = aktuellesAlpha;
    p.alphaPlusEins = alphaPlusEins;
    p.besterWert = besterWert;
    p.besitzerEintrag = besitzerEintrag;
    p.tiefe.store(tiefe, std::memory_order_relaxed);
    p.knotenTyp = knotenTyp;
    p.eltern = eltern;
    p.knoten = 0;
    p.selTiefe = 0;
    std::fill(std::begin(p.plaetze), std::end(p.plaetze), nullptr);
    p.plaetze[0] = &besitzer;
    p.tiefenGrenze = besitzer.tiefenGrenze;
    p.maxThreads = tiefe > 12 ? 3 : tiefe > 8 ? 4 : 32;
    int gewicht = knotenTyp == 0 ? 8 : (knotenTyp % 2 == 0 ? 14 : 2);
    if (!eltern)
        gewicht = gewicht * 5 / 2;
    else if (!eltern->eltern)
        gewicht = gewicht * 3 / 2;
    p.gewicht = gewicht;
    p.offen.store(1, std::memory_order_relaxed);
}

void WartendeWecken(Teilungspunkte_t& t)
{
    std::lock_guard<std::mutex> lock(t.sperre);
    for (SuchThread_t*& w : t.wartende)
        if (w) {
            w->wecker.Freigeben();
            w = nullptr;
        }
    t.wartendeAnzahl = 0;
}

void WartendenEntfernen(Teilungspunkte_t& t, SuchThread_t& thread)
{
    std::lock_guard<std::mutex> lock(t.sperre);
    for (SuchThread_t*& w : t.wartende)
        if (w == &thread) {
            w = nullptr;
            --t.wartendeAnzahl;
            return;
        }
}

Teilungspunkt_t* BesterTeilungspunkt(Teilungspunkte_t& t)
{
    Teilungspunkt_t* bester = nullptr;
    long besteWertung = -1;
    for (Teilungspunkt_t& p : t.punkte) {
        if (!Beitretbar(p))
            continue;
        long wertung = -1;
        {
            std::lock_guard<std::mutex> lock(p.sperre);
            if (Beitretbar(p)) {
                const int n = p.threads.load(std::memory_order_relaxed);
                const int genommen = std::clamp(GenommeneZuege(p) - n, 0, 14);
                wertung = long(PrioritaetA[std::min(n, 16)]) * PrioritaetB[genommen] * p.gewicht;
            }
        }
        if (wertung > besteWertung) {
            besteWertung = wertung;
            bester = &p;
        }
    }
    return bester;
}

Teilungspunkt_t* TeilungspunktFuerThread(Teilungspunkte_t& t, const SuchThread_t& thread)
{
    std::lock_guard<std::mutex> tabelle(t.sperre);
    Teilungspunkt_t* bester = nullptr;
    long besteWertung = -1;
    for (Teilungspunkt_t& p : t.punkte) {
        if (!Beitretbar(p))
            continue;
        std::lock_guard<std::mutex> lock(p.sperre);
        if (!Beitretbar(p))
            continue;
        if (p.plaetze[0] == &thread)
            return &p;
        const int n = p.threads.load(std::memory_order_relaxed);
        const int e = GenommeneZuege(p) <= 3 ? 1 : 0;
        const long wertung = 1000000 - std::min<long>(long(p.tiefe.load(std::memory_order_relaxed)) * (n + 3 + e), 999999);
        if (wertung > besteWertung) {
            besteWertung = wertung;
            bester = &p;
        }
    }
    return bester;
}

Teilungspunkt_t* ArbeitSuchen(Teilungspunkte_t& t, SuchThread_t& thread)
{
    {
        std::lock_guard<std::mutex> lock(t.sperre);
        if (Teilungspunkt_t* p = BesterTeilungspunkt(t))
            return p;
        SuchThread_t** platz = std::find(std::begin(t.wartende), std::end(t.wartende), nullptr);
        if (platz == std::end(t.wartende))
            return nullptr; // no room to wait: never sleep unregistered
        *platz = &thread;
        ++t.wartendeAnzahl;
    }
    thread.wecker.Warten();
    std::lock_guard<std::mutex> lock(t.sperre);
    return BesterTeilungspunkt(t);
}

bool TeilungspunktBeitreten(Teilungspunkt_t& p, SuchThread_t& thread, PlyEintrag_t* stapel, PlyEintrag_t*& split)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    if (p.threads.load(std::memory_order_relaxed) <= 0 || p.gestoppt.load(std::memory_order_relaxed) ||
        !p.offen.load(std::memory_order_relaxed) || !p.besitzerEintrag || !ListeHatZuege(*p.besitzerEintrag))
        return false;
    int platz = 1;
    while (platz < ThreadPlaetze && p.plaetze[platz])
        ++platz;
    if (platz == ThreadPlaetze)
        return false;
    p.plaetze[platz] = &thread;
    p.threads.fetch_add(1, std::memory_order_relaxed);
    thread.brett = p.kontext;
    thread.tiefenGrenze = p.tiefenGrenze;
    const PlyEintrag_t* besitzer = p.besitzerEintrag;
    const int vorher = besitzer->ply + 2;
    // Records above the split node may be the owner's records of other split points, whose
    // move lists, counters, killers and bounds other threads change under those locks: only the
    // path itself (moves, states, flags) is copied from them.
    for (int i = 0; i < vorher; ++i) {
        const PlyEintrag_t& q = besitzer[i - vorher];
        PlyEintrag_t& z = stapel[i];
        z = PlyEintrag_t{};
        z.zug = q.zug;
        z.ply = q.ply;
        z.info = q.info;
        z.rueck = q.rueck;
        z.statisch = q.statisch;
        z.drohFlag = q.drohFlag;
        z.bitbaseFlag = q.bitbaseFlag;
        z.bitbaseScore = q.bitbaseScore;
        z.bitbaseWert = q.bitbaseWert;
        z.drohFelder = q.drohFelder;
        z.tabellenZug = q.tabellenZug;
        z.historie = q.historie;
    }
    stapel[vorher] = *besitzer;
    split = stapel + vorher;
    for (int i = 0; i < 3; ++i) {
        split[1 + i].killer1 = p.killer[2 * i];
        split[1 + i].killer2 = p.killer[2 * i + 1];
    }
    return true;
}

Zug_t NaechsterZug(Teilungspunkte_t& t, Teilungspunkt_t& p, Stellung_t& brett, PlyEintrag_t& eintrag, int& alpha,
                   int& alphaPlusEins, int& zugNummer, int& spaetZaehler)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    if (p.gestoppt.load(std::memory_order_relaxed))
        return 0;
    PlyEintrag_t& besitzer = *p.besitzerEintrag;
    auto naechstesWort = [&]() -> Zug_t {
        if (!besitzer.listeNaechster || besitzer.listeNaechster >= besitzer.listeEnde)
            return 0;
        return *besitzer.listeNaechster++ & 0xffffu;
    };
    for (;;) {
        if (!ListeHatZuege(besitzer))
            break;
        Zug_t zug = 0;
        switch (besitzer.stufe) {
        case 0:
            besitzer.stufe = 1;
            zug = t.ersterZug ? t.ersterZug(besitzer, p.kontext) : 0;
            if (zug)
                break;
            [[fallthrough]];
        case 1:
            if (t.restErzeugen)
                t.restErzeugen(besitzer, p.kontext);
            besitzer.stufe = 2;
            zug = naechstesWort();
            break;
        case 3:
            besitzer.stufe = 1;
            zug = naechstesWort();
            break;
        default:
            zug = naechstesWort();
            break;
        }
        if (zug == 0)
            break;
        const PlyEintrag_t& vorher = (&eintrag)[-1];
        if (!ZugMitZustand(vorher.info, eintrag.rueck, zug, brett, eintrag.info))
            continue;
        eintrag.zug = zug;
        alpha = p.aktuellesAlpha;
        alphaPlusEins = p.alphaPlusEins;
        ++besitzer.zugZaehler;
        if (eintrag.info.geschlagenArt != 0)
            ++besitzer.schlagZaehler;
        zugNummer = besitzer.zugZaehler;
        spaetZaehler = besitzer.schlagZaehler;
        return zug;
    }
    p.offen.store(0, std::memory_order_relaxed);
    return 0;
}

void WertMelden(Teilungspunkt_t& p, int wert, Zug_t zug, const SuchThread_t& thread)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    if (thread.stopFlag->load(std::memory_order_relaxed) || p.gestoppt.load(std::memory_order_relaxed))
        return;
    if (wert <= p.besterWert)
        return;
    PlyEintrag_t& besitzer = *p.besitzerEintrag;
    p.besterWert = wert;
    besitzer.besterZug = zug;
    if (wert > p.aktuellesAlpha) {
        p.aktuellesAlpha = wert;
        besitzer.grenze = GrenzeExakt;
    }
    if (wert >= p.beta) {
        p.gestoppt.store(1, std::memory_order_relaxed);
        p.offen.store(0, std::memory_order_relaxed);
        besitzer.grenze = GrenzeUnten;
        const unsigned ziel = ZugNach(zug);
        const bool ecke = ziel == 0 || ziel == 7 || ziel == 56 || ziel == 63;
        if (ziel != ZugNach((&besitzer)[-1].zug) && zug != besitzer.killer1 && ZugArt(zug) != EnPassant && !ecke) {
            besitzer.killer2 = besitzer.killer1;
            besitzer.killer1 = zug;
        }
    }
    p.alphaPlusEins = p.aktuellesAlpha + 1;
}

void TeilungspunktVerlassen(Teilungspunkt_t& p, const SuchThread_t& thread, std::uint64_t knoten, int selTiefe)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    p.knoten += knoten;
    p.selTiefe = std::max(p.selTiefe, selTiefe);
    for (SuchThread_t*& platz : p.plaetze)
        if (platz == &thread) {
            platz = nullptr;
            if (p.threads.fetch_sub(1, std::memory_order_relaxed) == 1)
                p.semaphor.Freigeben();
            return;
        }
}

void TeilungspunktStoppen(Teilungspunkt_t& p)
{
    std::lock_guard<std::mutex> lock(p.sperre);
    p.gestoppt.store(1, std::memory_order_relaxed);
    p.offen.store(0, std::memory_order_relaxed);
}

void KillerUebernehmen(const Teilungspunkt_t& p, PlyEintrag_t* besitzerEintrag)
{
    for (int i = 0; i < 3; ++i) {
        besitzerEintrag[1 + i].killer1 = p.killer[2 * i];
        besitzerEintrag[1 + i].killer2 = p.killer[2 * i + 1];
    }
}

void TeilungspunktAbwarten(Teilungspunkt_t& p)
{
    p.semaphor.Warten();
    p.semaphor.Freigeben();
}

void TeilungspunktRaeumen(Teilungspunkt_t& p)
{
    p.offen.store(0, std::memory_order_relaxed);
    p.frei.store(1, std::memory_order_release);
}

void TeilungspunktFreigeben(Teilungspunkt_t& p)
{
    TeilungspunktAbwarten(p);
    TeilungspunktRaeumen(p);
}

} // namespace pelgrave
