#include "book/book_computation.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "batch/work_queue.h"
#include "book/binary_fields.h"
#include "board/move_text.h"
#include "board/position.h"
#include "book/book_file.h"
#include "book/book_search.h"
#include "book/computation_weights.h"
#include "book/pgn.h"
#include "book/replace_file.h"
#include "moves/generate.h"
#include "moves/legal.h"

namespace pelgrave {
namespace {

constexpr std::int32_t MattWert = 500000;

// A save in progress holds off SIGINT and SIGTERM until the file is complete.
std::atomic<int> speichernLaeuft{0};
std::atomic<int> endeAngefordert{0};

extern "C" void BuchSignal(int)
{
    endeAngefordert.store(1);
    if (speichernLaeuft.load() == 0)
        _exit(0);
}

void PaarStart(Stellungspaar_t& paar, Zustandspaar_t& zustand)
{
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
}

// FEN of the White-to-move version of the pair's position.
std::string WeissFen(const Stellungspaar_t& paar, const Zustandspaar_t& zustand)
{
    char fen[FenPufferGroesse];
    return FenSchreiben(zustand.seite == Weiss ? paar.normal : paar.spiegel, fen);
}

std::string ZugText(Zug_t gespeichert, const Stellungspaar_t& paar, const Zustandspaar_t& zustand)
{
    char text[ZugTextGroesse];
    return ZugAlsText(ZugWeissSicht(gespeichert, zustand.seite), paar.normal, text);
}

// Makes a stored move (White-to-move frame) on the pair; `weiter` runs on the child, then the
// move is taken back. False when the move cannot be made here.
template <typename Weiter>
bool MitZug(Stellungspaar_t& paar, const Zustandspaar_t& zustand, Zug_t gespeichert, Weiter weiter)
{
    PaarRuecknahme_t r;
    PaarRuecknahmeVorbereiten(r, paar);
    Zustandspaar_t nach;
    if (!PaarZugZiehen(ZugWeissSicht(gespeichert, zustand.seite), r, zustand, paar, nach))
        return false;
    weiter(nach);
    PaarZugZuruecknehmen(r);
    return true;
}

// The legal moves of the pair's position in generation order (actual frame).
std::vector<Zug_t> LegaleZugliste(Stellungspaar_t& paar, const Zustandspaar_t& zustand)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, paar.normal, zustand.zustandNormal);
    std::vector<Zug_t> legal;
    for (Zug_t* m = liste; m < ende; ++m)
        if (ZugIstLegal(zustand.zustandNormal, paar.normal, *m))
            legal.push_back(*m);
    return legal;
}

bool IstLeererAuftrag(const Auftrag_t& a) { return a.schluessel == 0 && a.fen[0] == 0; }

} // namespace

void JobSuchen(const Stellung_t& s, const Zug_t* von, const Zug_t* bis, Zug_t& zug, std::int32_t& wert)
{
    Buchsuche_t vorgabe;
    vorgabe.hash = 2000; // the option's maximum makes it 1000 MB
    vorgabe.eigenesBuch = false;
    vorgabe.knotenZeit = 22500000000ll;
    vorgabe.zuegeBisKontrolle = 10;
    BuchstellungSuchen(vorgabe, s, von, bis, zug, wert);
}

Buchberechnung_t::Buchberechnung_t(std::string datei) : datei_(std::move(datei))
{
    ZufallStarten(zufall, 0);
    StartAufbauen();
    Laden();
    if (!Knoten(startSchluessel_)) // a file without the start position
        StartAufbauen();
    BaumPruefen();
}

void Buchberechnung_t::StartAufbauen()
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    startSchluessel_ = zustand.schluessel;
    auto [wurzel, neu] = baum.try_emplace(startSchluessel_);
    if (neu)
        wurzel->second.zugAnzahl = 20;
    Buchknoten_t& start = wurzel->second;
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, paar.normal, zustand.zustandNormal);
    for (Zug_t* m = liste; m < ende; ++m) {
        if (ZugVorhanden(startSchluessel_, *m))
            continue;
        MitZug(paar, zustand, *m, [&](const Zustandspaar_t& nach) {
            start.zuege.push_back({nach.schluessel, 0.0, *m});
            baum.try_emplace(nach.schluessel);
        });
    }
}

Buchknoten_t* Buchberechnung_t::Knoten(std::uint64_t schluessel)
{
    const auto it = baum.find(schluessel);
    return it == baum.end() ? nullptr : &it->second;
}

bool Buchberechnung_t::ZugVorhanden(std::uint64_t schluessel, Zug_t zug) const
{
    const auto it = baum.find(schluessel);
    if (it == baum.end())
        return false;
    for (const Buchzug_t& z : it->second.zuege)
        if (z.zug == zug)
            return true;
    return false;
}

bool Buchberechnung_t::Laden()
{
    std::ifstream ein(datei_, std::ios::binary);
    if (!ein)
        return false;
    std::int32_t zaehler = 0;
    std::uint32_t n = 0;
    if (!LesenLE(ein, zaehler) || !LesenLE(ein, n))
        return false;
    // A counter out of its range (a damaged file) would give no width; it starts again.
    breitenZaehler = zaehler >= 1 && zaehler <= 9000 ? zaehler : 1234;
    baum.clear();
    while (baum.size() < n) {
        std::uint64_t schluessel = 0;
        std::int32_t wert = 0, anzahl = 0;
        std::uint32_t status = 0, m = 0;
        if (!LesenLE(ein, schluessel) || !LesenLE(ein, wert) || !LesenLE(ein, anzahl) || !LesenLE(ein, status) ||
            !LesenLE(ein, m) || m > KnotenZuegeMax)
            return false;
        Buchknoten_t k;
        k.wert = wert;
        k.zugAnzahl = anzahl;
        k.status = std::uint8_t(status & 0xff);
        k.zuege.resize(m);
        for (Buchzug_t& z : k.zuege) {
            std::uint64_t anteil = 0;
            std::uint32_t rest = 0;
            if (!LesenLE(ein, z.ziel) || !LesenLE(ein, anteil) || !LesenLE(ein, z.zug) || !LesenLE(ein, rest))
                return false; // the incomplete record is dropped
            z.anteil = std::bit_cast<double>(anteil);
        }
        baum[schluessel] = std::move(k);
    }
    return true;
}

bool Buchberechnung_t::Speichern()
{
    speichernLaeuft.store(1);
    bool gut;
    {
        ErsatzDatei_t datei(datei_, true);
        std::ostream& aus = datei.Strom();
        if (datei.Offen()) {
            SchreibenLE(aus, breitenZaehler);
            SchreibenLE(aus, std::uint32_t(baum.size()));
            for (const auto& [schluessel, k] : baum) {
                if (!aus.good())
                    break;
                SchreibenLE(aus, schluessel);
                SchreibenLE(aus, k.wert);
                SchreibenLE(aus, k.zugAnzahl);
                SchreibenLE(aus, std::uint32_t(k.status));
                SchreibenLE(aus, std::uint32_t(k.zuege.size()));
                for (const Buchzug_t& z : k.zuege) {
                    SchreibenLE(aus, z.ziel);
                    SchreibenLE(aus, std::bit_cast<std::uint64_t>(z.anteil));
                    SchreibenLE(aus, z.zug);
                    SchreibenLE(aus, std::uint32_t(0));
                }
            }
        }
        gut = datei.Abschliessen();
    }
    speichernLaeuft.store(0);
    if (endeAngefordert.load()) {
        std::cout.flush();
        _exit(0);
    }
    return gut;
}

void Buchberechnung_t::BearbeitetLoeschen()
{
    for (auto& [schluessel, k] : baum)
        k.status &= std::uint8_t(~KnotenBearbeitet);
}

bool Buchberechnung_t::BaumPruefen()
{
    bool gut = true;
    for (auto& [schluessel, k] : baum) {
        if (k.status & KnotenBearbeitet) {
            std::cerr << "Bearbeitete Position gefunden\n";
            gut = false;
        }
        if (k.status & KnotenGesperrt) {
            std::cerr << "Gesperrte Position gefunden\n";
            k.status &= std::uint8_t(~KnotenGesperrt);
            std::cerr << "korrigiert\n";
            gut = false;
        }
    }
    if (!gut)
        BearbeitetLoeschen();
    std::map<std::uint64_t, std::string> fens;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    gut = StellungPruefen(paar, zustand, fens, true) && gut;
    BearbeitetLoeschen();
    std::cerr.flush();
    return gut;
}

bool Buchberechnung_t::StellungPruefen(Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                                       std::map<std::uint64_t, std::string>& fens, bool korrigieren)
{
    const std::string fen = WeissFen(paar, zustand);
    Buchknoten_t* k = Knoten(zustand.schluessel);
    if (!k) {
        std::cerr << "Stellung nicht gefunden " << fen << '\n';
        return false;
    }
    const auto [it, neu] = fens.try_emplace(zustand.schluessel, fen);
    if (!neu && it->second != fen) {
        std::cerr << "Verschiedene FENs zu gleichem Hash:\n\t" << fen << "\n\t" << it->second << '\n';
        return false;
    }
    if ((k->status & (KnotenBearbeitet | KnotenGesperrt)) || k->zuege.empty())
        return true;
    bool gut = true;
    const std::int64_t legal = std::int64_t(LegaleZugliste(paar, zustand).size());
    const std::int64_t m = std::int64_t(k->zuege.size());
    if (legal < m) {
        std::cerr << m - legal << " illegale oder doppelte Züge vorhanden in " << fen << '\n';
        gut = false;
    }
    if ((k->status & KnotenVollstaendig) && legal != m) {
        std::cerr << legal - m << " fehlende Züge in vollständiger Stellung " << fen << '\n';
        gut = false;
    }
    k->status |= KnotenGesperrt;
    for (std::size_t i = 0; i < k->zuege.size();) {
        const Buchzug_t z = k->zuege[i];
        bool fehler = false;
        if ((z.zug & 0xfffff000u) == 0) {
            std::cerr << "Nullzug in " << fen << '\n';
            fehler = true;
        } else {
            for (std::size_t j = 0; j < i; ++j) {
                const Buchzug_t& frueher = k->zuege[j];
                if (frueher.zug != z.zug && frueher.ziel != z.ziel)
                    continue;
                std::cerr << "In Stellung " << fen << "\n\t Zug[" << j << "] = " << ZugText(frueher.zug, paar, zustand)
                          << "; Ziel = " << frueher.ziel << "\n\t Zug[" << i << "] = " << ZugText(z.zug, paar, zustand)
                          << "; Ziel = " << z.ziel << '\n';
                fehler = true;
                break;
            }
        }
        if (fehler) {
            gut = false;
            if (korrigieren) {
                k->zuege.erase(k->zuege.begin() + std::ptrdiff_t(i));
                std::cerr << "korrigiert\n";
                continue;
            }
            ++i;
            continue;
        }
        const bool gezogen = MitZug(paar, zustand, z.zug, [&](const Zustandspaar_t& nach) {
            gut = StellungPruefen(paar, nach, fens, korrigieren) && gut;
        });
        gut = gut && gezogen;
        ++i;
    }
    k->status = std::uint8_t((k->status & ~KnotenGesperrt) | KnotenBearbeitet);
    return gut;
}

bool Buchberechnung_t::PartieHinzufuegen(const char* fen, const std::vector<Zug_t>& zuege, std::int32_t n)
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand[2];
    if (fen) {
        if (!PaarAusFen(paar, fen))
            return true; // an unreadable start position adds nothing
        PaarZustand(zustand[0], paar);
    } else {
        PaarStart(paar, zustand[0]);
    }
    int jetzt = 0;
    std::size_t i = 0;
    auto ziehen = [&](Zug_t zug) {
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        if (!PaarZugZiehen(zug, r, zustand[jetzt], paar, zustand[1 - jetzt]))
            return false;
        jetzt = 1 - jetzt;
        return true;
    };
    while (i < zuege.size() && ZugVorhanden(zustand[jetzt].schluessel, ZugWeissSicht(zuege[i], zustand[jetzt].seite))) {
        if (!ziehen(zuege[i]))
            return true;
        ++i;
    }
    for (std::int32_t neu = 0; neu < n && i < zuege.size(); ++neu, ++i) {
        const std::uint64_t eltern = zustand[jetzt].schluessel;
        const Zug_t zug = ZugWeissSicht(zuege[i], zustand[jetzt].seite);
        if (!Knoten(eltern) || !ziehen(zuege[i]))
            break; // nothing to attach to, or no move (a null move of the game)
        const std::uint64_t kind = zustand[jetzt].schluessel;
        auto [it, eingefuegt] = baum.try_emplace(kind);
        if (eingefuegt)
            it->second.zugAnzahl = ZugAnzahlUnbekannt;
        if (!ZugVorhanden(eltern, zug))
            Knoten(eltern)->zuege.push_back({kind, 0.0, zug});
    }
    return true;
}

void Buchberechnung_t::Neuberechnung()
{
    const double breite = FehlerbreiteZiehen(breitenZaehler);
    std::cout << FehlerbreiteZeile(breite) << std::flush;
    for (auto& [schluessel, k] : baum) {
        if (k.zuege.empty()) {
            if (k.status & KnotenBewertet)
                k.status &= std::uint8_t(~KnotenOffen);
            else
                k.status |= KnotenOffen;
        } else {
            k.status &= std::uint8_t(~(KnotenOffen | KnotenBewertet));
        }
    }
    Bewerten(Knoten(startSchluessel_), breite);
    for (auto& [schluessel, k] : baum)
        if (!k.zuege.empty())
            k.status &= std::uint8_t(~KnotenBewertet);
}

std::int32_t Buchberechnung_t::Bewerten(Buchknoten_t* k, double breite)
{
    if (!k || (k->status & KnotenGesperrt))
        return 0;
    if (k->status & KnotenBewertet)
        return k->wert;
    k->status |= KnotenGesperrt;
    k->wert = 0;
    const std::size_t m = k->zuege.size();
    if (m == 0) {
        k->status = std::uint8_t((k->status & ~(KnotenGesperrt | KnotenOffen)) | KnotenBewertet);
        return 0;
    }
    std::int32_t bester = -2147483647;
    bool offen = !(k->status & KnotenVollstaendig);
    std::vector<ZugAnteil_t> werte(m);
    for (std::size_t i = 0; i < m; ++i) {
        Buchknoten_t* ziel = Knoten(k->zuege[i].ziel);
        std::int32_t v = 0;
        bool blatt = false;
        if (ziel && (ziel->status & KnotenGesperrt)) {
            v = 0;
        } else if (ziel && !ziel->zuege.empty()) {
            v = -Bewerten(ziel, breite);
        } else {
            // A leaf (a missing target counts as a leaf without value).
            blatt = ziel != nullptr;
            if (m > 1)
                offen = false;
            v = ziel && (ziel->status & KnotenBewertet) ? -ziel->wert : 0;
        }
        k->zuege[i].anteil = v;
        bester = std::max(bester, v);
        werte[i] = {v, blatt, int(i), 0.0};
    }
    k->wert = bester;
    k->status = std::uint8_t((k->status & ~KnotenGesperrt) | KnotenBewertet);
    if (offen)
        k->status |= KnotenOffen;
    else
        k->status &= std::uint8_t(~KnotenOffen);
    AnteileBerechnen(werte, breite, std::uint32_t(k->zugAnzahl));
    std::vector<Buchzug_t> geordnet;
    geordnet.reserve(m);
    for (const ZugAnteil_t& w : werte) {
        geordnet.push_back(k->zuege[std::size_t(w.nummer)]);
        geordnet.back().anteil = w.anteil;
    }
    k->zuege = std::move(geordnet);
    return bester;
}

namespace {

struct Erreichbar_t {
    std::int32_t minTiefe = 0x7fffffff;
    std::int32_t eingaenge = 0;
    bool fertig = false;
};
using Erreichbarkeiten = std::map<std::uint64_t, Erreichbar_t>;

void Weitergeben(std::map<std::uint64_t, Buchknoten_t>& baum, Erreichbarkeiten& r, std::uint64_t schluessel,
                 std::int32_t tiefe, double anteil)
{
    const auto satz = r.find(schluessel);
    const auto knoten = baum.find(schluessel);
    if (satz == r.end() || knoten == baum.end() || satz->second.fertig)
        return;
    Erreichbar_t& e = satz->second;
    Buchknoten_t& k = knoten->second;
    e.minTiefe = std::min(e.minTiefe, tiefe);
    k.erreichbarkeit += anteil;
    if (--e.eingaenge > 0)
        return;
    e.fertig = true;
    for (const Buchzug_t& z : k.zuege)
        Weitergeben(baum, r, z.ziel, tiefe + 1, z.anteil * k.erreichbarkeit);
}

} // namespace

void Buchberechnung_t::ErreichbarkeitBerechnen(std::uint64_t wurzel)
{
    Erreichbarkeiten r;
    for (auto& [schluessel, k] : baum) {
        k.erreichbarkeit = 0.0;
        r.emplace_hint(r.end(), schluessel, Erreichbar_t{});
    }
    for (const auto& [schluessel, k] : baum)
        for (const Buchzug_t& z : k.zuege) {
            const auto ziel = r.find(z.ziel);
            if (ziel != r.end())
                ++ziel->second.eingaenge;
        }
    for (auto it = r.begin(); it != r.end();) {
        if (it->second.eingaenge == 0 && it->first != wurzel) {
            baum.erase(it->first);
            it = r.erase(it);
        } else {
            ++it;
        }
    }
    const auto start = r.find(wurzel);
    if (start == r.end())
        return;
    start->second.eingaenge = 1;
    Weitergeben(baum, r, wurzel, 0, 100.0);
    // Positions on cycles never lose all their inputs; they are finished ply by ply.
    for (;;) {
        std::int32_t d = 0x7fffffff;
        for (const auto& [schluessel, e] : r)
            if (!e.fertig)
                d = std::min(d, e.minTiefe);
        if (d == 0x7fffffff)
            break;
        std::vector<std::uint64_t> schicht;
        for (auto& [schluessel, e] : r)
            if (!e.fertig && e.minTiefe == d) {
                e.fertig = true;
                schicht.push_back(schluessel);
            }
        for (std::uint64_t schluessel : schicht) {
            const Buchknoten_t& k = baum.at(schluessel);
            for (const Buchzug_t& z : k.zuege)
                Weitergeben(baum, r, z.ziel, d + 1, z.anteil * k.erreichbarkeit);
        }
    }
}

Auftrag_t Buchberechnung_t::AuftragFuer(const Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                                        const Buchknoten_t& knoten) const
{
    Auftrag_t a;
    a.schluessel = zustand.schluessel;
    a.blatt = knoten.zuege.empty() ? 1 : 0;
    const std::string fen = WeissFen(paar, zustand);
    std::snprintf(a.fen, sizeof a.fen, "%s", fen.c_str());
    return a;
}

void Buchberechnung_t::Aufnehmen(const Auftrag_t& auftrag, bool vorn)
{
    if (vorn)
        auftraege.push_front(auftrag);
    else
        auftraege.push_back(auftrag);
    ++eingereiht_[auftrag.schluessel];
}

void Buchberechnung_t::AuftragEinreihen(const Auftrag_t& auftrag)
{
    const auto it = eingereiht_.find(auftrag.schluessel);
    if (it != eingereiht_.end() && it->second > 0)
        return;
    Aufnehmen(auftrag, !auftrag.blatt);
}

void Buchberechnung_t::OffeneSammeln(Stellungspaar_t& paar, const Zustandspaar_t& zustand)
{
    Buchknoten_t* k = Knoten(zustand.schluessel);
    if (!k || (k->status & KnotenBearbeitet))
        return;
    if (k->status & KnotenOffen)
        AuftragEinreihen(AuftragFuer(paar, zustand, *k));
    k->status |= KnotenBearbeitet;
    for (std::size_t i = 0; i < k->zuege.size(); ++i)
        MitZug(paar, zustand, k->zuege[i].zug, [&](const Zustandspaar_t& nach) { OffeneSammeln(paar, nach); });
}

void Buchberechnung_t::BlattWaehlen(Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::int32_t stufe)
{
    Buchknoten_t* k = Knoten(zustand.schluessel);
    if (!k || (k->status & KnotenGesperrt))
        return;
    double schwelle = 2.0;
    std::ptrdiff_t gewaehlt = -1;
    int angenommen = 0;
    const std::ptrdiff_t m = std::ptrdiff_t(k->zuege.size());
    for (std::int32_t runde = 0; runde < stufe; ++runde) {
        double u = double(ZufallWort(zufall)) / 4294967295.0;
        for (std::ptrdiff_t i = 0; i < m; ++i) {
            u -= k->zuege[std::size_t(i)].anteil;
            if (u > 0.0)
                continue;
            for (std::ptrdiff_t j = i; j < m; ++j)
                if (k->zuege[std::size_t(j)].anteil < schwelle) {
                    gewaehlt = j;
                    schwelle = k->zuege[std::size_t(j)].anteil;
                    ++angenommen;
                    break;
                }
            break;
        }
    }
    if (gewaehlt < 0) {
        if (k->status & (KnotenVollstaendig | KnotenOffen))
            return;
        k->status |= KnotenOffen;
        AuftragEinreihen(AuftragFuer(paar, zustand, *k));
        return;
    }
    k->status |= KnotenGesperrt;
    if (angenommen > 1)
        --stufe;
    MitZug(paar, zustand, k->zuege[std::size_t(gewaehlt)].zug,
           [&](const Zustandspaar_t& nach) { BlattWaehlen(paar, nach, stufe); });
    k->status &= std::uint8_t(~KnotenGesperrt);
}

void Buchberechnung_t::AuftraegeFuellen()
{
    auftraege.clear();
    eingereiht_.clear();
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    OffeneSammeln(paar, zustand);
    BearbeitetLoeschen();
    ErreichbarkeitBerechnen(startSchluessel_);
    int stillstand = 0, letzte = 0, b = 0, i = 0, w = 0;
    for (;;) {
        const int stufe = 1 + (stillstand >= 6 ? 1 : 0) + (stillstand >= 9 ? 1 : 0);
        for (int n = 0; n < 3; ++n)
            BlattWaehlen(paar, zustand, stufe);
        b = 0;
        i = 0;
        for (const Auftrag_t& a : auftraege)
            (a.blatt ? b : i) += 1;
        w = 2 * b + i;
        if (w >= 80 || auftraege.size() >= (baum.size() + 1) / 2)
            break;
        stillstand = w > letzte ? 0 : stillstand + 1;
        letzte = w;
        if (stillstand == 12)
            break;
    }
    std::cout << "Baumgröße: " << baum.size() << ", Neue Knoten: " << w << " = " << b << "*2 + " << i << std::endl;
}

bool Buchberechnung_t::NaechsterAuftrag(Auftragsfach_t& fach)
{
    std::lock_guard<std::mutex> lock(sperre);
    if (anhalten.load())
        return false;
    if (neueRunde && auftraege.empty()) {
        neueRunde = false;
        Neuberechnung();
        Speichern();
        AuftraegeFuellen();
    }
    fach = Auftragsfach_t{};
    fach.besitzer = this;
    if (!auftraege.empty()) {
        fach.auftrag = auftraege.back();
        auftraege.pop_back();
        --eingereiht_[fach.auftrag.schluessel];
        ++ausgegeben;
    }
    return true;
}

void Buchberechnung_t::AuftragAnalysieren(Auftragsfach_t& fach)
{
    if (IstLeererAuftrag(fach.auftrag)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return;
    }
    fach.zugAnzahl = 0;
    fach.entschieden = 0;
    fach.zug = 0;
    fach.wert = 0;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    if (!PaarAusFen(paar, fach.auftrag.fen))
        return;
    PaarZustand(zustand, paar);
    int ergebnis = 0;
    if (SpielEndeTest(&ergebnis, zustand.zustandNormal, paar.normal)) {
        fach.wert = ergebnis == 0 ? 0 : -MattWert; // the side to move is mated
        fach.entschieden = 1;
        return;
    }
    if (MaterialRemis(paar.normal) != 0) {
        fach.entschieden = 1;
        return;
    }
    std::vector<Zug_t> kandidaten;
    for (Zug_t zug : LegaleZugliste(paar, zustand)) {
        ++fach.zugAnzahl;
        bool vorhanden;
        {
            std::lock_guard<std::mutex> lock(sperre);
            vorhanden = ZugVorhanden(fach.auftrag.schluessel, ZugWeissSicht(zug, zustand.seite));
        }
        if (vorhanden)
            continue;
        MitZug(paar, zustand, ZugWeissSicht(zug, zustand.seite), [&](const Zustandspaar_t& nach) {
            std::lock_guard<std::mutex> lock(sperre);
            if (!Knoten(nach.schluessel))
                kandidaten.push_back(zug);
        });
    }
    if (kandidaten.empty())
        return;
    Zug_t zug = 0;
    std::int32_t wert = 0;
    suche(paar.normal, kandidaten.data(), kandidaten.data() + kandidaten.size(), zug, wert);
    fach.zug = ZugWeissSicht(zug, zustand.seite);
    fach.wert = wert;
}

void Buchberechnung_t::AuftragEinarbeiten(Auftragsfach_t& fach)
{
    if (IstLeererAuftrag(fach.auftrag))
        return;
    std::lock_guard<std::mutex> lock(sperre);
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    Buchknoten_t* k = Knoten(fach.auftrag.schluessel);
    if (k && PaarAusFen(paar, fach.auftrag.fen)) {
        PaarZustand(zustand, paar);
        k->zugAnzahl = fach.zugAnzahl;
        if (fach.zug) {
            MitZug(paar, zustand, fach.zug, [&](const Zustandspaar_t& nach) {
                auto [ziel, neu] = baum.try_emplace(nach.schluessel);
                if (neu) {
                    ziel->second.wert = -fach.wert;
                    ziel->second.status = KnotenBewertet;
                }
                if (!ZugVorhanden(fach.auftrag.schluessel, fach.zug))
                    k->zuege.push_back({nach.schluessel, 0.0, fach.zug});
            });
        } else {
            k->status |= KnotenVollstaendig;
            if (k->zuege.empty()) {
                k->wert = fach.wert;
                k->status |= KnotenBewertet;
            }
        }
        if (!fach.entschieden) {
            // Transpositions are linked without a search.
            for (Zug_t zug : LegaleZugliste(paar, zustand)) {
                const Zug_t gespeichert = ZugWeissSicht(zug, zustand.seite);
                if (ZugVorhanden(fach.auftrag.schluessel, gespeichert))
                    continue;
                MitZug(paar, zustand, gespeichert, [&](const Zustandspaar_t& nach) {
                    if (Knoten(nach.schluessel))
                        k->zuege.push_back({nach.schluessel, 0.0, gespeichert});
                });
            }
        }
        if (fach.auftrag.blatt && !(k->status & KnotenVollstaendig)) {
            Auftrag_t wieder = fach.auftrag;
            wieder.blatt = 0;
            Aufnehmen(wieder, true); // without the duplicate test
        }
    }
    if (--ausgegeben <= 0 && auftraege.empty()) {
        ausgegeben = 0;
        neueRunde = true;
    }
}

void Buchberechnung_t::Rechnen(int arbeiter)
{
    AuftragsQueue_t<Auftragsfach_t, Buchberechnung_t> verteiler(
        arbeiter, [](Auftragsfach_t& f, Buchberechnung_t& b) { b.AuftragAnalysieren(f); },
        [](Auftragsfach_t& f, Buchberechnung_t& b) { b.AuftragEinarbeiten(f); });
    verteiler.Run(*this, [](Auftragsfach_t& f, Buchberechnung_t& b) { return b.NaechsterAuftrag(f); });
}

void Buchberechnung_t::BaumAusgeben()
{
    std::string zeile;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    ZeilenAusgeben(paar, zustand, zeile);
    BearbeitetLoeschen();
    std::cout.flush();
}

void Buchberechnung_t::ZeilenAusgeben(Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::string& zeile)
{
    Buchknoten_t* k = Knoten(zustand.schluessel);
    if (!k)
        return;
    if (k->status & KnotenGesperrt) {
        std::cout << zeile << " -->WDH\n";
        return;
    }
    if (k->zuege.empty()) {
        std::cout << zeile << " (Ende) " << -k->wert << '\n';
        return;
    }
    if (k->status & KnotenBearbeitet) {
        std::cout << zeile << " --> " << -k->wert << '\n';
        return;
    }
    k->status |= KnotenGesperrt;
    if (k->status & KnotenOffen)
        std::cout << zeile << "*\n";
    const std::size_t p = zeile.size();
    for (std::size_t i = 0; i < k->zuege.size(); ++i) {
        const Buchzug_t z = k->zuege[i];
        zeile.resize(p);
        zeile += ZugText(z.zug, paar, zustand);
        MitZug(paar, zustand, z.zug, [&](const Zustandspaar_t& nach) {
            const Buchknoten_t* ziel = Knoten(nach.schluessel);
            if (!ziel || ziel->zuege.empty()) {
                char rest[96];
                std::snprintf(rest, sizeof rest, "%s (%d;%f%%)", ziel && (ziel->status & KnotenOffen) ? "*" : "",
                              ziel ? -ziel->wert : 0, ziel ? ziel->erreichbarkeit : 0.0);
                std::cout << zeile << rest << '\n';
            } else {
                zeile += ' ';
                ZeilenAusgeben(paar, nach, zeile);
            }
        });
    }
    k->status = std::uint8_t((k->status & ~KnotenGesperrt) | KnotenBearbeitet);
    zeile.resize(p);
}

bool Buchberechnung_t::TextSchreiben(const std::string& datei, double breite)
{
    Neuberechnung();
    BearbeitetLoeschen();
    ErsatzDatei_t aus(datei, false);
    if (!aus.Offen()) {
        std::cerr << "info string error opening the output file " << datei << std::endl;
        return false;
    }
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    const bool gut = VarianteSchreiben(aus.Strom(), paar, zustand, 0, breite);
    BuchdateiSchliessen(aus.Strom());
    const bool geschrieben = aus.Abschliessen();
    BearbeitetLoeschen();
    if (!geschrieben)
        std::cerr << "info string error writing the output file " << datei << std::endl;
    return gut && geschrieben;
}

bool Buchberechnung_t::VarianteSchreiben(std::ostream& aus, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                                         std::int32_t tiefe, double breite)
{
    Buchknoten_t* k = Knoten(zustand.schluessel);
    if (!k)
        return false;
    if ((k->status & (KnotenGesperrt | KnotenBearbeitet)) || k->zuege.empty())
        return true;
    k->status |= KnotenGesperrt;
    bool erster = true;
    for (std::size_t i = 0; i < k->zuege.size(); ++i) {
        const Buchzug_t z = k->zuege[i];
        const Buchknoten_t* ziel = Knoten(z.ziel);
        const double v = !ziel || (ziel->status & KnotenGesperrt) ? 0.0 : -double(ziel->wert);
        const double y = v + breite - double(k->wert);
        const double roh = 99.0 * y / breite;
        const int gewicht = !(roh > 0.0) ? 0 : roh >= 99.0 ? 99 : int(roh);
        const std::string text = ZugText(z.zug, paar, zustand);
        BuchzugSchreiben(aus, tiefe, erster, text.c_str(), gewicht);
        erster = false;
        MitZug(paar, zustand, z.zug, [&](const Zustandspaar_t& nach) {
            VarianteSchreiben(aus, paar, nach, tiefe + 1, std::max(0.1, std::min(y, breite)));
        });
        BuchzugSchliessen(aus);
    }
    k->status = std::uint8_t((k->status & ~KnotenGesperrt) | KnotenBearbeitet);
    return true;
}

bool Buchberechnung_t::PgnEinlesen(const std::string& datei, std::int32_t n)
{
    PgnLeser_t leser(datei);
    if (!leser.Offen())
        return false;
    std::vector<Zug_t> zuege;
    PgnTags tags;
    std::string fen;
    while (NaechstePartie(leser, zuege, &tags, nullptr, &fen, nullptr, nullptr)) {
        const auto ende = tags.find("Termination");
        if (ende != tags.end() && ende->second == "time")
            continue;
        PartieHinzufuegen(fen.empty() ? nullptr : fen.c_str(), zuege, n);
    }
    return true;
}

void BuchSignaleEinrichten()
{
    struct sigaction aktion {};
    aktion.sa_handler = BuchSignal;
    sigemptyset(&aktion.sa_mask);
    sigaction(SIGINT, &aktion, nullptr);
    sigaction(SIGTERM, &aktion, nullptr);
}

int BuchBerechnen(int argc, const char* const argv[])
{
    enum { Rechnen, Drucken, Schreiben, Pgn, Fehler } modus = Fehler;
    int arbeiter = 8;
    if (argc == 2) {
        modus = Rechnen;
    } else if (argc == 3 && std::strncmp(argv[2], "Threads=", 8) == 0) {
        modus = Rechnen;
        arbeiter = std::atoi(argv[2] + 8);
    } else if (argc == 3 && std::strcmp(argv[2], "print") == 0) {
        modus = Drucken;
    } else if ((argc == 4 || argc == 5) && std::strcmp(argv[2], "write") == 0) {
        modus = Schreiben;
    } else if ((argc == 4 || argc == 5) && std::strcmp(argv[2], "pgn") == 0) {
        modus = Pgn;
    }
    if (modus == Fehler) {
        std::cerr << "Parameter error" << std::endl;
        return -1;
    }
    Buchberechnung_t b;
    switch (modus) {
    case Rechnen:
        BuchSignaleEinrichten();
        b.Rechnen(std::clamp(arbeiter, 1, 32));
        break;
    case Drucken:
        b.breitenZaehler = BreitenZaehlerZurueck(b.breitenZaehler);
        b.Neuberechnung();
        b.AuftraegeFuellen();
        b.BaumAusgeben();
        break;
    case Schreiben:
        b.TextSchreiben(argv[3], argc == 5 ? std::atof(argv[4]) : 50.0);
        break;
    case Pgn: {
        b.PgnEinlesen(argv[3], argc == 5 ? std::atoi(argv[4]) : 1);
        const std::string bak = b.Datei() + ".bak";
        std::error_code fehler;
        if (!std::filesystem::exists(bak, fehler))
            std::filesystem::rename(b.Datei(), bak, fehler); // an existing copy is kept
        b.Speichern();
        break;
    }
    case Fehler:
        break;
    }
    return 0;
}

} // namespace pelgrave
