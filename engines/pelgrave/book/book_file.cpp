#include "book/book_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>

#include "board/move_text.h"
#include "board/position.h"
#include "moves/legal.h"
#include "search/random.h"

namespace pelgrave {
namespace {

// Squares of the ranks 3 to 6.
constexpr Bitbrett MittlereReihen = 0x0000ffffffff0000ull;
// Deeper subtrees are refused (a crafted file must not exhaust the stack).
constexpr int TiefeMax = 1000;

std::mutex zufallSperre;
Zufall_t zufall;
bool zufallBereit = false;

std::uint32_t BuchZufall()
{
    std::lock_guard<std::mutex> lock(zufallSperre);
    if (!zufallBereit) {
        ZufallStarten(zufall, 0);
        zufallBereit = true;
    }
    return ZufallWort(zufall);
}

std::uint64_t Summe(std::pair<const Bucheintrag_t*, const Bucheintrag_t*> bereich)
{
    std::uint64_t summe = 0;
    for (const Bucheintrag_t* e = bereich.first; e < bereich.second; ++e)
        summe += e->anzahl;
    return summe;
}

void PaarVonStellung(Stellungspaar_t& paar, Zustandspaar_t& zustand, const Stellung_t& s)
{
    paar.normal = s;
    StellungSpiegeln(paar.spiegel, paar.normal);
    PaarZustand(zustand, paar);
}

} // namespace

void BuchZufallStarten(std::uint32_t saat)
{
    std::lock_guard<std::mutex> lock(zufallSperre);
    ZufallStarten(zufall, saat);
    zufallBereit = true;
}

std::pair<const Bucheintrag_t*, const Bucheintrag_t*> Buchdatei_t::Eintraege(std::uint64_t schluessel) const
{
    auto von = std::lower_bound(eintraege.begin(), eintraege.end(), schluessel,
                                [](const Bucheintrag_t& e, std::uint64_t k) { return e.schluessel < k; });
    auto bis = von;
    while (bis != eintraege.end() && bis->schluessel == schluessel)
        ++bis;
    return {eintraege.data() + (von - eintraege.begin()), eintraege.data() + (bis - eintraege.begin())};
}

bool TeilbaumLesen(std::istream& ein, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                   std::vector<Bucheintrag_t>& eintraege, int tiefe)
{
    if (tiefe > TiefeMax)
        return false;
    Zustandspaar_t jetzt = zustand;
    for (;;) {
        char wort[10] = {};
        if (!(ein >> std::setw(10) >> wort) || !wort[0])
            return false;
        if (wort[0] == '*')
            return true;
        if (!std::strcmp(wort, "startpos")) {
            if ((jetzt.zustandNormal.belegt & MittlereReihen) != 0)
                return false;
            unsigned long nummer = 0;
            if (!(ein >> nummer) || !Chess960Stellung(unsigned(nummer), paar.normal) ||
                !StellungSpiegeln(paar.spiegel, paar.normal))
                return false;
            PaarZustand(jetzt, paar);
            continue;
        }
        std::int64_t anzahl = -1;
        if (!(ein >> anzahl))
            anzahl = -1;
        if (anzahl == -1 || anzahl > 0xffffffffll)
            return false;
        const Zug_t zug = ZugVonText(wort, paar.normal);
        if (ZugArt(zug) == 0)
            return false;
        if (anzahl > 0)
            eintraege.push_back({jetzt.schluessel, std::uint32_t(anzahl), ZugWeissSicht(zug, jetzt.seite)});
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        Zustandspaar_t nach;
        if (!PaarZugZiehen(zug, r, jetzt, paar, nach)) // a move that is not legal here
            return false;
        const bool gut = TeilbaumLesen(ein, paar, nach, eintraege, tiefe + 1);
        PaarZugZuruecknehmen(r);
        if (!gut)
            return false;
    }
}

bool BuchdateiLaden(Buchdatei_t& buch)
{
    buch.eintraege.clear();
    std::ifstream ein(buch.dateiname);
    if (!ein)
        return false;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
    if (!TeilbaumLesen(ein, paar, zustand, buch.eintraege)) {
        buch.eintraege.clear();
        std::fprintf(stderr, "info string book file %s is damaged; no book\n", buch.dateiname.c_str());
        return false;
    }
    std::stable_sort(buch.eintraege.begin(), buch.eintraege.end(), [](const Bucheintrag_t& a, const Bucheintrag_t& b) {
        return a.schluessel != b.schluessel ? a.schluessel < b.schluessel : a.anzahl > b.anzahl;
    });
    return true;
}

bool BuchzugWaehlen(const std::string& dateiname, Buchdatei_t& buch, const Stellung_t& s, Zug_t& zug, Zug_t* ponder)
{
    if (dateiname != buch.dateiname) {
        buch.dateiname = dateiname;
        if (!BuchdateiLaden(buch))
            return false;
    }
    if (buch.eintraege.empty())
        return false;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarVonStellung(paar, zustand, s);
    const auto bereich = buch.Eintraege(zustand.schluessel);
    const std::uint64_t summe = Summe(bereich);
    if (summe == 0)
        return false;
    const std::uint64_t r = BuchZufall() % summe;
    std::uint64_t laufend = 0;
    const Bucheintrag_t* gewaehlt = bereich.first;
    for (const Bucheintrag_t* e = bereich.first; e < bereich.second; ++e) {
        laufend += e->anzahl;
        if (laufend > r) {
            gewaehlt = e;
            break;
        }
    }
    zug = ZugWeissSicht(gewaehlt->zug, zustand.seite);
    // A key shared by another position must not give an illegal move.
    if (ZugArt(zug) == 0 || !ZugIstLegal(zustand.zustandNormal, paar.normal, zug))
        return false;
    if (ponder) {
        *ponder = 0;
        PaarRuecknahme_t rueck;
        PaarRuecknahmeVorbereiten(rueck, paar);
        Zustandspaar_t nach;
        if (PaarZugZiehen(zug, rueck, zustand, paar, nach)) {
            const auto antworten = buch.Eintraege(nach.schluessel);
            if (antworten.first < antworten.second && antworten.first->anzahl > 0) {
                const Zug_t antwort = ZugWeissSicht(antworten.first->zug, nach.seite);
                if (ZugArt(antwort) != 0 && ZugIstLegal(nach.zustandNormal, paar.normal, antwort))
                    *ponder = antwort;
            }
        }
    }
    return true;
}

namespace {

// Calls `schritt(eintrag, nach)` for each usable book move of the pair's position, with the move
// made on the pair; `schritt` answers whether to go on.
template <typename Schritt>
void BuchzuegeDurchlaufen(const Buchdatei_t& buch, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                          Schritt schritt)
{
    const auto bereich = buch.Eintraege(zustand.schluessel);
    if (Summe(bereich) == 0)
        return;
    for (const Bucheintrag_t* e = bereich.first; e < bereich.second; ++e) {
        if (e->anzahl == 0 || ZugArt(e->zug) == 0)
            continue;
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        Zustandspaar_t nach;
        if (!PaarZugZiehen(ZugWeissSicht(e->zug, zustand.seite), r, zustand, paar, nach))
            continue;
        const bool weiter = schritt(*e, nach);
        PaarZugZuruecknehmen(r);
        if (!weiter)
            return;
    }
}

struct Kante {
    std::uint64_t ziel;
    double anteil; // weight / total of the move
};

// The graph of the book positions reachable from the start position; false when it has a cycle.
bool GraphAufbauen(const Buchdatei_t& buch, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                   std::unordered_map<std::uint64_t, std::vector<Kante>>& kanten,
                   std::unordered_map<std::uint64_t, int>& farbe, std::vector<std::uint64_t>& nachOrdnung)
{
    const std::uint64_t k = zustand.schluessel;
    auto [it, neu] = farbe.emplace(k, 1);
    if (!neu)
        return it->second == 2; // 1: on the current path, a cycle
    const std::uint64_t summe = Summe(buch.Eintraege(k));
    bool azyklisch = true;
    BuchzuegeDurchlaufen(buch, paar, zustand, [&](const Bucheintrag_t& e, const Zustandspaar_t& nach) {
        kanten[k].push_back({nach.schluessel, double(e.anzahl) / double(summe)});
        azyklisch = GraphAufbauen(buch, paar, nach, kanten, farbe, nachOrdnung);
        return azyklisch;
    });
    farbe[k] = 2;
    nachOrdnung.push_back(k);
    return azyklisch;
}

// Every path separately, guarded against cycles on the current path only.
void PfadeVerteilen(const Buchdatei_t& buch, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                    std::set<std::uint64_t>& pfad, Buchgewichte& gewichte, double w)
{
    const std::uint64_t k = zustand.schluessel;
    if (!pfad.insert(k).second)
        return;
    gewichte[k] += w;
    const std::uint64_t summe = Summe(buch.Eintraege(k));
    BuchzuegeDurchlaufen(buch, paar, zustand, [&](const Bucheintrag_t& e, const Zustandspaar_t& nach) {
        PfadeVerteilen(buch, paar, nach, pfad, gewichte, w * double(e.anzahl) / double(summe));
        return true;
    });
    pfad.erase(k);
}

} // namespace

Buchgewichte GewichteVerteilen(const Buchdatei_t& buch)
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
    std::unordered_map<std::uint64_t, std::vector<Kante>> kanten;
    std::unordered_map<std::uint64_t, int> farbe;
    std::vector<std::uint64_t> nachOrdnung;
    Buchgewichte gewichte;
    if (!GraphAufbauen(buch, paar, zustand, kanten, farbe, nachOrdnung)) {
        // A cycle: walk the paths one by one (exponential only for such rare books).
        std::set<std::uint64_t> pfad;
        PfadeVerteilen(buch, paar, zustand, pfad, gewichte, 1.0);
        return gewichte;
    }
    // Without cycles the sum over all paths is one pass in topological order.
    gewichte[zustand.schluessel] = 1.0;
    for (auto k = nachOrdnung.rbegin(); k != nachOrdnung.rend(); ++k) {
        const double w = gewichte[*k];
        for (const Kante& kante : kanten[*k])
            gewichte[kante.ziel] += w * kante.anteil;
    }
    return gewichte;
}

double BuchEntropie(const std::string& dateiname, Buchdatei_t& buch)
{
    buch.dateiname = dateiname;
    if (!BuchdateiLaden(buch))
        return 0.0;
    double summe = 0.0;
    for (const auto& [k, p] : GewichteVerteilen(buch))
        if (p > 0.0)
            summe += p * std::log(p);
    // A book without choices has no entropy (not -0).
    return summe < 0.0 ? -summe / std::log(2.0) : 0.0;
}

bool EndstellungenSchreiben(const Buchdatei_t& buch, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                            std::ostream& aus, std::set<std::uint64_t>& besucht, Buchgewichte& gewichte)
{
    const std::uint64_t k = zustand.schluessel;
    if (!besucht.insert(k).second)
        return true;
    const auto bereich = buch.Eintraege(k);
    if (bereich.first == bereich.second || Summe(bereich) == 0)
        return true;
    bool gut = true;
    BuchzuegeDurchlaufen(buch, paar, zustand, [&](const Bucheintrag_t&, const Zustandspaar_t& nach) {
        gut = EndstellungenSchreiben(buch, paar, nach, aus, besucht, gewichte) && gut;
        return true;
    });
    if (gut && gewichte[k] > 0.0) {
        char fen[FenPufferGroesse];
        aus << gewichte[k] << ' ' << FenSchreiben(zustand.seite == Weiss ? paar.normal : paar.spiegel, fen) << '\n';
        aus.flush();
        gewichte[k] = 0.0;
    }
    return false;
}

void BuchPositionenAusgeben(Buchdatei_t& buch, const std::string& buchdatei, const std::string& ausgabedatei)
{
    buch.dateiname = buchdatei;
    if (!BuchdateiLaden(buch))
        return;
    Buchgewichte gewichte = GewichteVerteilen(buch);
    std::ofstream aus(ausgabedatei);
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
    std::set<std::uint64_t> besucht;
    EndstellungenSchreiben(buch, paar, zustand, aus, besucht, gewichte);
}

void BuchzugSchreiben(std::ostream& aus, int tiefe, bool erster, const char* zugText, int gewicht)
{
    if (!erster) {
        aus << '\n';
        if (tiefe > 0)
            aus << std::string(std::size_t(10 * tiefe), ' ');
    }
    char feld[32];
    std::snprintf(feld, sizeof feld, "%6s%3d ", zugText, gewicht);
    aus << feld;
}

void BuchzugSchliessen(std::ostream& aus) { aus << " *"; }

void BuchdateiSchliessen(std::ostream& aus) { aus << " * -1\n"; }

} // namespace pelgrave
