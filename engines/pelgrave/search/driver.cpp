#include "search/driver.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>

#include "board/queries.h"
#include "moves/legal.h"
#include "platform/sync.h"

namespace pelgrave {
namespace {

bool IstUmwandlung(Zug_t z) { return ZugArt(z) >= UmwandlungSpringer && ZugArt(z) <= UmwandlungDame; }

bool KeineDatei(const std::string& name) { return name.empty() || name == "nul:" || name == "/dev/null"; }

} // namespace

bool WurzelVorher(const WurzelZug_t& a, const WurzelZug_t& b)
{
    const bool ea = a.grenze == GrenzeExakt, eb = b.grenze == GrenzeExakt;
    if (ea != eb)
        return ea;
    if (ea && a.wert != b.wert)
        return a.wert > b.wert;
    if (a.tiefe != b.tiefe)
        return a.tiefe > b.tiefe;
    if (a.knoten != b.knoten)
        return a.knoten > b.knoten;
    return a.zug < b.zug;
}

Suche_t::Suche_t()
{
    TeilungspunkteAnlegen(teilungspunkte, nullptr, nullptr);
    kern.tabelle = &tabelle;
    kern.teilungspunkte = &teilungspunkte;
    kern.stopFlag = &stop;
    kern.bitbase.lader = &bitbaseGemeinsam;
    ThreadStarten();
}

Suche_t::~Suche_t()
{
    Beenden(*this);
    ArbeiterAnpassen(0);
}

void Suche_t::ArbeiterAnpassen(int anzahl)
{
    anzahl = std::clamp(anzahl, 0, 31);
    while (int(arbeiter_.size()) > anzahl) {
        Arbeiter_t& a = *arbeiter_.back();
        a.kern.ende.store(1, std::memory_order_relaxed);
        WartendenEntfernen(teilungspunkte, a.kern);
        a.kern.wecker.Freigeben();
        a.thread.join();
        arbeiter_.pop_back();
    }
    while (int(arbeiter_.size()) < anzahl) {
        auto a = std::make_unique<Arbeiter_t>();
        a->kern.tabelle = &tabelle;
        a->kern.teilungspunkte = &teilungspunkte;
        a->kern.istArbeiter = true;
        a->kern.bitbase.lader = &bitbaseGemeinsam;
        Suchkern_t* k = &a->kern;
        a->thread = std::thread([k] { k->ArbeiterLaufen(); });
        arbeiter_.push_back(std::move(a));
    }
    kern.arbeiterAnzahl = int(arbeiter_.size());
}

void Suche_t::TabellenEinrichten(Optionen_t& optionen)
{
    if (optionen.Anzahl() <= OptTimeLogfile)
        return;
    if (optionen.ClearHashNehmen())
        tabelle.Leeren();
    tabelle.Groesse(std::uint32_t(optionen.Wert(OptHash)) * 1048576u);
    ArbeiterAnpassen(optionen.Wert(OptProzessoren) - 1);
    BitbaseEinrichten(std::uint64_t(optionen.Wert(OptBitbaseCache)) * 1048576u, optionen.Wert(OptProzessoren),
                      optionen.Text(OptBitbasePath));
}

void Suche_t::BitbaseEinrichten(std::uint64_t bytes, int prozessoren, const std::string& pfad)
{
    const CacheTeile_t teile = CacheAufteilung(bytes, prozessoren);
    bitbaseGemeinsam.pfad = pfad;
    bitbaseGemeinsam.Groesse(std::uint32_t(teile.gemeinsam));
    bitbaseGemeinsam.trefferZaehler.store(0);
    auto einrichten = [&](BitbaseCache_t& c) {
        c.pfad = pfad;
        c.Groesse(std::uint32_t(teile.jeThread));
        c.trefferZaehler.store(0);
    };
    einrichten(kern.bitbase);
    for (auto& a : arbeiter_)
        einrichten(a->kern.bitbase);
}

std::uint32_t Suche_t::BitbaseTreffer() const
{
    std::uint32_t n = kern.bitbase.trefferZaehler.load(std::memory_order_relaxed);
    for (const auto& a : arbeiter_)
        n += a->kern.bitbase.trefferZaehler.load(std::memory_order_relaxed);
    return n;
}

std::int64_t Suche_t::Vergangen() const { return auftragB ? JetztMs() - auftragB->start : 0; }

bool Suche_t::BuchzugWaehlen(const std::string& datei, Zug_t& zug, Zug_t& ponder)
{
    return pelgrave::BuchzugWaehlen(datei, buch, kern.brett, zug, &ponder);
}

void Suche_t::Freigeben()
{
    warten.store(0, std::memory_order_relaxed);
    if (wurzelZug.load(std::memory_order_relaxed) == 0)
        return;
    if (!weiter.load(std::memory_order_relaxed))
        stop.store(1, std::memory_order_relaxed);
    else if (auftragB && auftragB->IterationVorbei(std::int64_t(kern.knoten.load(std::memory_order_relaxed))))
        stop.store(1, std::memory_order_relaxed);
}

int Suche_t::Hauptvariante(Zug_t m, Zug_t* zuege)
{
    Stellung_t s = kern.brett;
    StellungsInfo_t info;
    ZustandBerechnen(s, info);
    std::vector<std::uint64_t> gesehen{info.schluessel};
    int anzahl = 0;
    zuege[anzahl++] = m;
    int vorher = 0;
    for (Zug_t zug = m; anzahl < 100;) {
        StellungsInfo_t nach;
        if (!ZugIstLegal(info, s, zug))
            break;
        Ruecknahme_t r;
        ZugMitZustand(info, r, zug, s, nach);
        info = nach;
        TabellenSatz_t satz;
        if (!tabelle.Lesen(info.schluessel, 0, satz) || satz.zug == 0)
            break;
        if (anzahl > 1 && satz.wert != -vorher && satz.grenze != GrenzeExakt)
            break;
        if (std::find(gesehen.begin(), gesehen.end(), info.schluessel) != gesehen.end())
            break;
        gesehen.push_back(info.schluessel);
        vorher = satz.wert;
        zug = Zug_t(satz.zug);
        if (!ZugIstLegal(info, s, zug))
            break;
        zuege[anzahl++] = zug;
    }
    return anzahl;
}

Zug_t Suche_t::Ponderzug(Zug_t m)
{
    Stellung_t s = kern.brett;
    StellungsInfo_t info, nach;
    ZustandBerechnen(s, info);
    if (!m || !ZugIstLegal(info, s, m))
        return 0;
    Ruecknahme_t r;
    ZugMitZustand(info, r, m, s, nach);
    TabellenSatz_t satz;
    if (!tabelle.Lesen(nach.schluessel, 1, satz) || !ZugIstLegal(nach, s, Zug_t(satz.zug)))
        return 0;
    return Zug_t(satz.zug);
}

void Suche_t::HauptvarianteMelden(Zug_t m, int wert, int tiefe, bool unterdruecken)
{
    Zug_t zuege[100];
    const int n = Hauptvariante(m, zuege);
    if (ausgabe)
        ausgabe->Hauptvariante(kern.brett, zuege, n, wert, -Matt, Matt, tiefe, kern.selTiefe, Vergangen(),
                               std::int64_t(kern.knoten.load()), tabelle.Fuellung(), int(BitbaseTreffer()), unterdruecken);
    if (!unterdruecken) {
        gezeigterZug = zuege[0];
        letzterWert = wert;
        letzterZug = zuege[0];
        letzterPonder = n > 1 ? zuege[1] : 0;
    }
}

int Suche_t::MultiPvMelden(int d, bool ende, bool& offen)
{
    std::stable_sort(wurzelListe.begin(), wurzelListe.end(), WurzelVorher);
    int naechster = int(wurzelListe.size());
    for (std::size_t i = 0; i < wurzelListe.size(); ++i)
        if (wurzelListe[i].tiefe < d) {
            naechster = int(i);
            break;
        }
    const auto exakt = std::count_if(wurzelListe.begin(), wurzelListe.end(),
                                     [](const WurzelZug_t& w) { return w.grenze == GrenzeExakt; });
    const auto gewuenscht = std::min<std::ptrdiff_t>(multiPv, std::ptrdiff_t(wurzelListe.size()));
    // While moves are left to search, the rows wait for as many lines as are wanted (the first
    // iteration fills them one by one), and a mated best line waits: a later move may escape.
    offen = !ende && naechster < int(wurzelListe.size()) &&
            (exakt < gewuenscht || (exakt > 0 && wurzelListe[0].wert < -MattGrenzeWert));
    if (offen)
        return naechster;
    int nummer = 0;
    for (const WurzelZug_t& w : wurzelListe) {
        if (nummer >= multiPv)
            break;
        if (w.grenze != GrenzeExakt)
            continue;
        Zug_t zuege[100];
        const int n = Hauptvariante(w.zug, zuege);
        // Each line shows the depth of its own result: a move not yet
        // searched again in this iteration holds the last one's.
        if (ausgabe)
            ausgabe->MultiPv(kern.brett, zuege, n, ++nummer, w.wert, w.tiefe / 2, Vergangen(),
                             std::int64_t(kern.knoten.load()), tabelle.Fuellung());
        if (nummer == 1)
            gezeigterZug = zuege[0];
    }
    return naechster;
}

int Suche_t::WurzelVerlaengerung(Zug_t zug, int tiefe, bool imSchach) const
{
    // As in the node search, but a capture needs no capture before it, and a queen capture
    // that leaves no queen on the board extends by one.
    const PlyEintrag_t& r = kern.plies[WurzelIndex];
    const Stellung_t& brett = kern.brett;
    const unsigned geschlagen = r.info.geschlagenArt;
    int e = kern.SchachVerlaengerung(r, zug, imSchach);
    if (geschlagen >= Springer && geschlagen <= Dame) {
        if (e == 0 && geschlagen == Dame && !(brett.seite[Weiss].bb[Dame] | brett.seite[Schwarz].bb[Dame]))
            e = 1;
        const int steine = brett.seite[Weiss].felder[0][Alle] + brett.seite[Schwarz].felder[0][Alle];
        if (steine == brett.seite[Weiss].felder[0][Bauer] + brett.seite[Schwarz].felder[0][Bauer] + 2)
            e += (tiefe + 4) / 4;
    }
    return e;
}

int Suche_t::Wurzelsuche(int d, int g)
{
    PlyEintrag_t& w = kern.plies[WurzelIndex];
    const StellungsInfo_t& info = kern.plies[WurzelIndex - 1].info;
    w.ply = 0;
    kern.selTiefe = 0;
    TabellenSatz_t satz;
    if (multiPv == 1 && !wurzelListe.empty() && tabelle.Lesen(info.schluessel, 0, satz) && satz.tiefe >= d &&
        satz.grenze == GrenzeExakt) {
        auto eintrag = std::find_if(wurzelListe.begin(), wurzelListe.end(),
                                    [&](const WurzelZug_t& z) { return z.zug == Zug_t(satz.zug); });
        if (eintrag != wurzelListe.end()) {
            eintrag->tiefe = d;
            eintrag->grenze = GrenzeExakt;
            eintrag->wert = satz.wert;
            w.besterZug = eintrag->zug;
            wurzelZug.store(w.besterZug, std::memory_order_relaxed);
            if (satz.tiefe < d + 2 || wurzelListe.size() == 1)
                HauptvarianteMelden(eintrag->zug, satz.wert, d / 2, false);
            return satz.wert;
        }
    }
    w.statisch = kern.StatischeBewertung(info);
    int bitbaseWert = 0;
    w.bitbaseFlag = BitbaseProbe(kern.bitbase, kern.brett, false, bitbaseWert) ? 1 : 0;
    w.bitbaseWert = bitbaseWert;
    w.bitbaseScore = 0;
    const bool imSchach = ImSchach(kern.brett, info);
    int bester = -Matt, alpha = -Matt, beta = Matt, breite = 500;
    if (d > 2 && multiPv == 1) {
        alpha = g - 500;
        beta = g + 500;
    }
    w.besterZug = wurzelListe.empty() ? 0 : wurzelListe[0].zug;
    int versucht = 0;
    bool mattZeileOffen = false, zeilenOffen = false;
    for (std::size_t i = 0; i < wurzelListe.size() && !stop.load(std::memory_order_relaxed); ++i) {
        WurzelZug_t& rz = wurzelListe[i];
        const Zug_t zug = rz.zug;
        if (Vergangen() > 4000 || modus2.load(std::memory_order_relaxed))
            if (ausgabe)
                ausgabe->AktuellerZug(kern.brett, zug, int(i) + 1, tabelle.Fuellung());
        if (!ZugMitZustand(info, w.rueck, zug, kern.brett, w.info))
            continue;
        w.zug = zug;
        ++versucht;
        if (rz.tiefe == d && rz.grenze == GrenzeExakt) {
            Zuruecknehmen(w.rueck);
            continue;
        }
        kern.knoten.fetch_add(1, std::memory_order_relaxed);
        const std::uint64_t knotenVorher = kern.knoten.load(std::memory_order_relaxed);
        const int e = WurzelVerlaengerung(zug, d, imSchach);
        int red = 0;
        const unsigned art = ZugArt(zug);
        const int zielReihe = FeldReihe(int(ZugNach(zug)));
        if (versucht > multiPv && e == 0 && !w.info.geschlagenArt && !IstUmwandlung(zug) && art != Rochade &&
            art != EnPassant && !(art == BauernZug && (zielReihe == 2 || zielReihe == 7)))
            red = 2;
        auto kind = [&](int a, int b, int tiefe) {
            return -kern.Suchen(-b, -a, &w + 1, tiefe, b == a + 1 ? 1 : 0);
        };
        int v = kind(alpha, beta, d + e - red - 2);
        if (multiPv == 1) {
            while (!stop.load(std::memory_order_relaxed) && (v >= beta || (v <= alpha && bester == -Matt))) {
                if (v >= beta)
                    beta = std::min(v + breite, Matt);
                else
                    alpha = std::max(v - breite, -Matt);
                v = kind(alpha, beta, d + e - 2);
                breite += breite * 192 / 1024;
            }
        } else if (v >= beta) {
            v = -kern.Suchen(-Matt, -alpha, &w + 1, d + e - 2, 0);
        }
        Zuruecknehmen(w.rueck);
        if (stop.load(std::memory_order_relaxed))
            continue;
        const bool warExakt = rz.grenze == GrenzeExakt;
        rz.grenze = 0;
        rz.knoten = kern.knoten.load(std::memory_order_relaxed) - knotenVorher;
        rz.tiefe = d;
        rz.wert = v;
        if (v > bester) {
            w.besterZug = zug;
            wurzelZug.store(zug, std::memory_order_relaxed);
            w.grenze = GrenzeExakt;
            bester = v;
            bool zeigen = d > 2 && (versucht > 1 || std::abs(v - letzterWert) > 100 || zug != letzterZug);
            if (Vergangen() > 1000 || modus1.load() || modus2.load() || v > MattGrenzeWert || v < -MattGrenzeWert)
                zeigen = true;
            // Being mated is the root's score only once no later move escapes:
            // that line waits for the end of the list.
            const bool warten = zeigen && v < -MattGrenzeWert && i + 1 < wurzelListe.size();
            HauptvarianteMelden(zug, v, d / 2, !zeigen || warten);
            mattZeileOffen = warten;
        }
        if (v > alpha) {
            rz.grenze = GrenzeExakt;
            if (multiPv == 1) {
                alpha = v;
                beta = v + 1;
            } else {
                const int naechster = MultiPvMelden(d, false, zeilenOffen);
                if (naechster < versucht) {
                    i = std::size_t(naechster) - 1;
                    continue;
                }
                if (naechster >= multiPv) {
                    alpha = wurzelListe[std::size_t(multiPv - 1)].wert;
                    if (multiPvRand > 0 && alpha < bester - multiPvRand)
                        alpha = bester - multiPvRand;
                    beta = alpha + 1;
                }
            }
        } else if (multiPv > 1 && warExakt) {
            const int naechster = MultiPvMelden(d, false, zeilenOffen);
            if (std::size_t(naechster) < i) {
                i = std::size_t(naechster) - 1;
                continue;
            }
        }
        if (i + 1 < wurzelListe.size() && !warten.load(std::memory_order_relaxed) && auftragB &&
            auftragB->IterationVorbei(std::int64_t(kern.knoten.load(std::memory_order_relaxed)))) {
            if (w.grenze == GrenzeExakt)
                w.grenze = GrenzeUnten;
            return bester;
        }
    }
    if (mattZeileOffen && !stop.load(std::memory_order_relaxed))
        HauptvarianteMelden(w.besterZug, bester, d / 2, false);
    if (zeilenOffen && !stop.load(std::memory_order_relaxed))
        MultiPvMelden(d, true, zeilenOffen);
    return bester;
}

void Suche_t::Suche()
{
    // Root position and its state in the root's parent record.
    StellungsInfo_t info;
    Stellung_t s = *stellung;
    ZustandBerechnen(s, info);
    kern.WurzelSetzen(s, info);
    kern.plies[WurzelIndex - 1].ply = -1;
    kern.grenzen = auftragB;
    if (kern.brett.seite[Weiss].felder[0][Alle] + kern.brett.seite[Schwarz].felder[0][Alle] >= 31)
        eroeffnung = 1;
    std::string zeitLog;
    if (auftragA && auftragA->Anzahl() > OptTimeLogfile) {
        TabellenEinrichten(*auftragA);
        multiPv = std::max(1, auftragA->Wert(OptMultiPv));
        multiPvRand = auftragA->Wert(OptMultiPvScore) * 10;
        zeitLog = auftragA->Text(OptTimeLogfile);
        if (!modus1.load() && auftragA->An(OptOwnBook)) {
            Zug_t buchzug = 0, ponder = 0;
            if (BuchzugWaehlen(auftragA->Text(OptBookFile), buchzug, ponder)) {
                eroeffnung = 1;
                AufFreigabeWarten(*this);
                if (ausgabe)
                    ausgabe->BesterZug(kern.brett, buchzug, ponder);
                return;
            }
        }
    } else {
        tabelle.Groesse(3u * 1048576u);
        multiPv = 1;
        multiPvRand = 0;
        ArbeiterAnpassen(0);
        BitbaseEinrichten(0, 1, ".");
    }
    wurzelListe.clear();
    for (Zug_t* z = wurzelAnfang; z < wurzelEnde; ++z) {
        WurzelZug_t w;
        w.zug = *z;
        wurzelListe.push_back(w);
    }
    kern.knoten.store(0);
    double gewicht = 0.08, letzteAusgabe = 0.08;
    letzterWert = 0;
    letzterZug = letzterPonder = 0;
    gezeigterZug = 0;
    weiter.store(1);
    kern.Wurzel()->besterZug = 0;
    wurzelZug.store(0, std::memory_order_relaxed);
    tabelle.NeueSuche();

    IterationsBericht_t vorher;
    std::string offen;
    std::vector<std::string> proben;
    unsigned wechsel = 0;
    Zug_t vorigerBester = 0;
    int wert = 0;
    iterationen = 0;
    for (int i = 0; i < 100; ++i) {
        if (i >= 1) {
            bool fortsetzen = false;
            if ((wurzelListe.size() > 1 || modus1.load() || wurzelVorgegeben) && (!auftragB || i <= auftragB->maxTiefe))
                fortsetzen = !auftragB || auftragB->NaechsteIteration(std::int64_t(kern.knoten.load()), gewicht * 100.0);
            weiter.store(fortsetzen ? 1 : 0);
            if (!fortsetzen && !warten.load())
                break;
        }
        if (wurzelListe.empty())
            break;
        const int s0 = wurzelListe[0].wert;
        if (s0 - i + 2 < -Matt || s0 + i - 2 > Matt)
            break;
        wert = Wurzelsuche(2 * i + 1, wert);
        ++iterationen;
        if (stop.load())
            break;
        if (i >= 1 && (Vergangen() > 2000 || modus2.load() || modus1.load()) && ausgabe)
            ausgabe->Statistik(i, kern.selTiefe, Vergangen(), std::int64_t(kern.knoten.load()), tabelle.Fuellung(),
                               int(BitbaseTreffer()));
        std::stable_sort(wurzelListe.begin(), wurzelListe.end(), WurzelVorher);
        const Zug_t bester = kern.Wurzel()->besterZug;
        const unsigned bit = (bester != vorigerBester && i > 1) ? 1u : 0u;
        wechsel = ((wechsel << 1) | bit) & 7u;
        vorigerBester = bester;

        IterationsBericht_t bericht;
        bericht.geaendertJetzt = wechsel & 1;
        bericht.geaendertVorher = (wechsel >> 1) & 1;
        bericht.geaendertVorVorher = (wechsel >> 2) & 1;
        const StellungsInfo_t& wurzelInfo = kern.plies[WurzelIndex - 1].info;
        const int seite = int(kern.brett.amZug), gegner = 1 - seite;
        bericht.imSchach = ImSchach(kern.brett, wurzelInfo) ? 1 : 0;
        Zug_t pv[100];
        const int n = bester ? Hauptvariante(bester, pv) : 0;
        for (int k = 0; k < 4; ++k)
            bericht.pv[k] = k < n ? pv[k] : 0;
        const Zug_t erster = bericht.pv[0];
        bericht.taktisch = (erster && (IstUmwandlung(erster) || ZugArt(erster) == EnPassant ||
                                       (kern.brett.seite[gegner].bb[Alle] & FeldBit(int(ZugNach(erster)))))) ||
                                   kern.Wurzel()->info.geschlagenArt
                               ? 1
                               : 0;
        bericht.wurzelZuege = std::int32_t(wurzelListe.size());
        const Angriffe_t& gegenGegner = wurzelInfo.angriffeGegen[gegner];
        bericht.bedroht = BitAnzahl((kern.brett.seite[gegner].bb[Alle] & gegenGegner.angriffe &
                                     ~wurzelInfo.angriffeGegen[seite].angriffe) |
                                    (kern.brett.seite[gegner].bb[Koenig] & gegenGegner.angriffe) | gegenGegner.drohungen);
        std::vector<std::uint64_t> andere;
        for (const WurzelZug_t& z : wurzelListe) {
            bericht.knotenGesamt += z.knoten;
            if (z.zug == bester)
                bericht.knotenBester = z.knoten;
            else
                andere.push_back(z.knoten);
        }
        std::sort(andere.rbegin(), andere.rend());
        bericht.knotenAndere1 = andere.size() > 0 ? andere[0] : 0;
        bericht.knotenAndere2 = andere.size() > 1 ? andere[1] : 0;
        bericht.wert = wert;

        if (!offen.empty() && !KeineDatei(zeitLog)) {
            std::ostringstream probe;
            probe << offen << letzteAusgabe << ' ' << (wechsel & 1);
            proben.push_back(probe.str());
            if (proben.size() > 3)
                proben.erase(proben.begin());
        }
        offen.clear();
        const std::uint64_t knoten = kern.knoten.load();
        if (i >= 2 && knoten > 5000) {
            std::ostringstream zeile;
            MerkmalsZeileSchreiben(bericht, vorher, zeile);
            std::istringstream lesen(zeile.str());
            double merkmale[ZeitnetzEingaben] = {};
            for (double& m : merkmale)
                lesen >> m;
            gewicht = zeitnetz.Bewerten(merkmale);
            letzteAusgabe = gewicht;
            if (knoten >= 30000)
                offen = zeile.str();
        } else {
            gewicht = 0.08;
        }
        vorher = bericht;
        gewicht = std::max(gewicht + (eroeffnung ? 0.07 : 0.0), 0.02);
    }
    if (!proben.empty() && !KeineDatei(zeitLog)) {
        std::string text;
        for (const std::string& p : proben)
            text += p + "\n";
        if (std::FILE* datei = std::fopen(zeitLog.c_str(), "a")) {
            std::fwrite(text.data(), 1, text.size(), datei); // whole lines in one write
            std::fclose(datei);
        }
    }
    eroeffnung = 0;
    AufFreigabeWarten(*this);
    while (auftragB && auftragB->unendlich && !stop.load())
        platform::sleepMs(20);
    // With several lines the rows rank ties by their nodes and keep a move's last result while
    // it is searched again, so row 1 may name another move than the best the iteration found
    // first; the move played is the one of the last line 1 shown.
    Zug_t bester = kern.Wurzel()->besterZug;
    if (multiPv > 1 && gezeigterZug)
        bester = gezeigterZug;
    if (ausgabe)
        ausgabe->BesterZug(kern.brett, bester, Ponderzug(bester));
}

} // namespace pelgrave
