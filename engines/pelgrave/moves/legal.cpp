#include "moves/legal.h"

#include "board/move_text.h"

namespace pelgrave {

int LegaleZuege(const StellungsInfo_t& info, Stellung_t& s)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, s, info);
    int anzahl = 0;
    for (Zug_t* z = liste; z < ende; ++z) {
        Ruecknahme_t r;
        StellungsInfo_t nach;
        if (ZugLegalZiehen(info, r, *z, s, nach)) {
            Zuruecknehmen(r);
            ++anzahl;
        }
    }
    return anzahl;
}

bool SpielEndeTest(int* ergebnis, const StellungsInfo_t& info, Stellung_t& s)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, s, info);
    for (Zug_t* z = liste; z < ende; ++z) {
        Ruecknahme_t r;
        StellungsInfo_t nach;
        if (ZugLegalZiehen(info, r, *z, s, nach)) {
            Zuruecknehmen(r);
            return false;
        }
    }
    if (ergebnis)
        *ergebnis = !ImSchach(s, info) ? 0 : (s.amZug == Weiss ? -1 : 1);
    return true;
}

bool ZugIstErzeugt(const StellungsInfo_t& info, const Stellung_t& s, Zug_t zug)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, s, info);
    for (Zug_t* z = liste; z < ende; ++z)
        if (*z == zug)
            return true;
    return false;
}

bool ZugIstLegal(const StellungsInfo_t& info, Stellung_t& s, Zug_t zug)
{
    if (!ZugIstErzeugt(info, s, zug))
        return false;
    Ruecknahme_t r;
    StellungsInfo_t nach;
    if (!ZugLegalZiehen(info, r, zug, s, nach))
        return false;
    Zuruecknehmen(r);
    return true;
}

PerftCache::PerftCache(std::size_t bytes)
{
    std::size_t n = bytes / sizeof(PerftEintrag);
    std::size_t laenge = 0;
    if (n > 0) {
        laenge = 1;
        while (laenge * 2 <= n)
            laenge *= 2;
    }
    eintraege_.assign(laenge, PerftEintrag{0, 0, 0});
}

std::uint64_t PerftZaehlen(PerftCache& cache, const StellungsInfo_t& info, Stellung_t& s, int tiefe)
{
    if (tiefe <= 0)
        return 0;
    PerftEintrag* eintrag = cache.Eintrag(info.schluessel);
    if (eintrag && eintrag->schluessel == info.schluessel && eintrag->tiefe == tiefe)
        return eintrag->anzahl;
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, s, info);
    std::uint64_t anzahl = 0;
    for (Zug_t* z = liste; z < ende; ++z) {
        Ruecknahme_t r;
        StellungsInfo_t nach;
        if (tiefe == 1) {
            if (ZugLegalZiehen(info, r, *z, s, nach)) {
                Zuruecknehmen(r);
                ++anzahl;
            }
        } else if (ZugMitZustand(info, r, *z, s, nach)) {
            anzahl += PerftZaehlen(cache, nach, s, tiefe - 1);
            Zuruecknehmen(r);
        }
    }
    if (eintrag && !(eintrag->tiefe >= tiefe && eintrag->anzahl > 2 * anzahl))
        *eintrag = PerftEintrag{info.schluessel, anzahl, tiefe};
    return anzahl;
}

namespace {

// Next white-space separated word of `text` as a move, advancing `text`; 0 at the end or for a non-move.
Zug_t NaechsterZug(const char*& text, const Stellung_t& s)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    if (*text == 0)
        return 0;
    Zug_t zug = ZugVonText(text, s);
    while (*text && *text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
        ++text;
    return zug;
}

} // namespace

Zug_t* WurzelZuege(const char* text, Stellung_t& s, Zug_t* ausgabe, bool ausschliessen)
{
    StellungsInfo_t info;
    ZustandBerechnen(s, info);
    Zug_t erzeugt[MaxZuege];
    Zug_t* erzeugtEnde = ErzeugeZuege(erzeugt, s, info);
    Zug_t kandidaten[MaxZuege];
    Zug_t* kandidatenEnde = kandidaten;
    if (text && !ausschliessen) {
        for (const char* p = text; kandidatenEnde < kandidaten + MaxZuege;) {
            Zug_t zug = NaechsterZug(p, s);
            if (zug == 0)
                break;
            *kandidatenEnde++ = zug;
        }
    } else {
        for (Zug_t* z = erzeugt; z < erzeugtEnde; ++z)
            *kandidatenEnde++ = *z;
    }
    Zug_t* ende = ausgabe;
    for (Zug_t* k = kandidaten; k < kandidatenEnde; ++k) {
        bool drin = false;
        for (Zug_t* z = erzeugt; z < erzeugtEnde && !drin; ++z)
            drin = *z == *k;
        // A move named twice is kept once: the list never outgrows the legal moves.
        for (Zug_t* z = ausgabe; z < ende && drin; ++z)
            drin = *z != *k;
        Ruecknahme_t r;
        StellungsInfo_t nach;
        if (drin && ZugLegalZiehen(info, r, *k, s, nach)) {
            Zuruecknehmen(r);
            *ende++ = *k;
        }
    }
    if (text && ausschliessen) {
        for (const char* p = text;;) {
            Zug_t zug = NaechsterZug(p, s);
            if (zug == 0)
                break;
            for (Zug_t* z = ausgabe; z < ende; ++z)
                if (*z == zug) {
                    *z = *--ende;
                    break;
                }
        }
    }
    return ende;
}

} // namespace pelgrave
