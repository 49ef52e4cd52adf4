// Transposition table, random generator, searcher threads, output base and split points.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "moves/legal.h"
#include "platform/sync.h"
#include "search/hash_table.h"
#include "search/random.h"
#include "search/searcher.h"
#include "search/split_points.h"
#include "test_util.h"

namespace pelgrave {
namespace {

TabellenSatz_t Satz(int wert, int tiefe, int zug = 0)
{
    return TabellenSatz_t{wert, tiefe, 3, GrenzeExakt, zug, 0x800};
}

TEST(HashTable, Sizing)
{
    Hashtabelle_t t;
    EXPECT_EQ(t.Anzahl(), 0u);
    EXPECT_FALSE(t.Lesen(1, 0, *std::make_unique<TabellenSatz_t>()));
    t.Groesse(0);
    EXPECT_EQ(t.Anzahl(), 96u);
    EXPECT_EQ(t.Generation(), 1u);
    const auto* vorher = t.Eintraege();
    t.Groesse(0);
    EXPECT_EQ(t.Eintraege(), vorher);
    EXPECT_EQ(Hashtabelle_t::AnzahlFuer(1000u * 1048576u), 65535996u);
    EXPECT_EQ(Hashtabelle_t::AnzahlFuer(3u * 1048576u), 3u * 65536u - 4u);
    t.Groesse(1 << 20);
    EXPECT_EQ(t.Anzahl(), 65532u);
}

// A new table is empty and all its pages are mapped before any search writes to it.
TEST(HashTable, NewTableIsEmptyAndMapped)
{
    Hashtabelle_t t;
    t.Groesse(64u << 20);
    const auto* eintraege = t.Eintraege();
    const std::size_t bytes = std::size_t(t.Anzahl() + 4) * sizeof(Hashtabelle_t::Eintrag);
    const std::size_t seite = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto anfang = reinterpret_cast<std::uintptr_t>(eintraege) / seite * seite;
    const std::size_t laenge = reinterpret_cast<std::uintptr_t>(eintraege) + bytes - anfang;
    std::vector<unsigned char> gemappt((laenge + seite - 1) / seite);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(anfang), laenge, gemappt.data()), 0);
    EXPECT_EQ(std::count_if(gemappt.begin(), gemappt.end(), [](unsigned char f) { return (f & 1) != 0; }),
              std::ptrdiff_t(gemappt.size()));
    for (std::uint32_t i : {0u, t.Anzahl() / 2, t.Anzahl() + 3})
        EXPECT_EQ(eintraege[i].schluessel | eintraege[i].daten, 0u) << i;
    EXPECT_EQ(t.Fuellung(), 0);
}

TEST(HashTable, PackingAndMateScores)
{
    const TabellenSatz_t s{-12345, 4711 & 0x1fff, 100, 0x6000, 0xabcd, 0x1800};
    TabellenSatz_t u = Hashtabelle_t::Entpacken(Hashtabelle_t::Packen(s, 7));
    EXPECT_EQ(u.wert, s.wert);
    EXPECT_EQ(u.tiefe, s.tiefe);
    EXPECT_EQ(u.zusatz, s.zusatz);
    EXPECT_EQ(u.grenze, s.grenze);
    EXPECT_EQ(u.zug, s.zug);
    EXPECT_EQ(u.kennbits, s.kennbits);
    EXPECT_EQ(Hashtabelle_t::Packen(s, 7) & 15, 7u);

    Hashtabelle_t t;
    t.Groesse(1 << 16);
    TabellenSatz_t gelesen;
    t.Schreiben(0x1111222233334444ULL, 7, Satz(-499990, 10));
    ASSERT_TRUE(t.Lesen(0x1111222233334444ULL, 3, gelesen));
    EXPECT_EQ(gelesen.wert, -499994);
    t.Schreiben(0x1111222233334445ULL, 7, Satz(499990, 10));
    ASSERT_TRUE(t.Lesen(0x1111222233334445ULL, 3, gelesen));
    EXPECT_EQ(gelesen.wert, 499994);
    t.Schreiben(0x1111222233334446ULL, 7, Satz(1234, 10, 0x1234));
    ASSERT_TRUE(t.Lesen(0x1111222233334446ULL, 3, gelesen));
    EXPECT_EQ(gelesen.wert, 1234);
    EXPECT_EQ(gelesen.zug, 0x1234);
    EXPECT_FALSE(t.Lesen(0x1111222233334447ULL, 3, gelesen));
}

TEST(HashTable, ReplacementOrder)
{
    Hashtabelle_t t;
    t.Groesse(0);
    const std::uint64_t hoch = 0x5555555500000000ULL; // one bucket for every key below
    TabellenSatz_t s;
    for (int i = 0; i < 4; ++i)
        t.Schreiben(hoch | (i + 1), 0, Satz(0, (int[]){5, 3, 7, 3}[i]));
    // All current: the smallest value, searched from the fourth entry back, strictly smaller only.
    t.Schreiben(hoch | 5, 0, Satz(0, 9));
    EXPECT_FALSE(t.Lesen(hoch | 4, 0, s));
    EXPECT_TRUE(t.Lesen(hoch | 2, 0, s));
    // A new search: entries of the older generation go first, in bucket order; a hit refreshes one.
    t.NeueSuche();
    ASSERT_TRUE(t.Lesen(hoch | 1, 0, s));
    t.Schreiben(hoch | 6, 0, Satz(0, 1));
    EXPECT_FALSE(t.Lesen(hoch | 2, 0, s));
    EXPECT_TRUE(t.Lesen(hoch | 1, 0, s));
    // The same key only replaces its data word.
    t.Schreiben(hoch | 6, 0, Satz(77, 2));
    ASSERT_TRUE(t.Lesen(hoch | 6, 0, s));
    EXPECT_EQ(s.wert, 77);
    EXPECT_TRUE(ErsetztSpaeter(0x00008000u, 0x00000010u));
    EXPECT_FALSE(ErsetztSpaeter(0x0000080fu, 0x00000000u)); // generation and bit 11 do not count
}

TEST(HashTable, FillAndGenerationWrap)
{
    Hashtabelle_t t;
    t.Groesse(1 << 16);
    EXPECT_EQ(t.Fuellung(), 0);
    for (std::uint64_t k = 0; k < 4000; ++k)
        t.Schreiben(k * 0x9e3779b97f4a7c15ULL, 0, Satz(0, 1));
    EXPECT_GT(t.Fuellung(), 0);
    t.Leeren();
    EXPECT_EQ(t.Fuellung(), 0);
    EXPECT_EQ(t.Generation(), 1u);
    for (int i = 0; i < 15; ++i)
        t.NeueSuche();
    EXPECT_EQ(t.Generation(), 0u);
    EXPECT_EQ(t.Fuellung(), 1000); // zero-filled entries now count as current
}

TEST(RandomGenerator, SequencesFromTheirSeeds)
{
    Zufall_t a, b;
    ZufallStarten(a, 1);
    ZufallStarten(b, 1);
    const std::uint32_t eins[] = {3570789704u, 9503907u, 3207498800u, 915119047u};
    for (std::uint32_t erwartet : eins) {
        EXPECT_EQ(ZufallWort(a), erwartet);
        EXPECT_EQ(ZufallWort(b), erwartet);
    }
    ZufallStarten(a, 12345);
    const std::uint32_t zwoelf[] = {3989512928u, 2783700955u, 1350282480u, 664157574u};
    for (std::uint32_t erwartet : zwoelf)
        EXPECT_EQ(ZufallWort(a), erwartet);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(ZufallGanz(a, 7, 7), 7);
        double r = ZufallReell(a, -2.0, 3.0);
        EXPECT_GE(r, -2.0);
        EXPECT_LE(r, 3.0);
        std::int32_t g = ZufallGanz(a, -3, 3);
        EXPECT_GE(g, -3);
        EXPECT_LE(g, 3);
    }
}

class StummeAusgabe : public Ausgabe_t {
public:
    using Ausgabe_t::Ausgabe_t;
    void Fehler(const char*, const char*) override {}
    void InternerFehler(const char*, const char*) override {}
    void BesterZug(const Stellung_t&, Zug_t zug, Zug_t) override { besterZug = zug; }
    void Hauptvariante(const Stellung_t&, const Zug_t*, int, int, int, int, int, int, std::int64_t, std::int64_t, int,
                       std::int64_t, bool) override
    {
    }
    std::atomic<Zug_t> besterZug{0};
};

TEST(OutputBase, LinesNeverInterleave)
{
    std::FILE* datei = std::tmpfile();
    ASSERT_NE(datei, nullptr);
    StummeAusgabe ausgabe(datei);
    constexpr int Threads = 8, Zeilen = 10000;
    std::vector<std::thread> schreiber;
    for (int t = 0; t < Threads; ++t)
        schreiber.emplace_back([&, t] {
            std::string zeile(300, char('a' + t));
            for (int i = 0; i < Zeilen; ++i)
                ausgabe.Zeile(zeile.c_str());
        });
    for (std::thread& t : schreiber)
        t.join();
    std::rewind(datei);
    std::vector<int> anzahl(Threads, 0);
    char puffer[400];
    int zeilen = 0;
    while (std::fgets(puffer, sizeof puffer, datei)) {
        std::string z(puffer);
        ASSERT_EQ(z.size(), 301u);
        ASSERT_EQ(z.back(), '\n');
        z.pop_back();
        ASSERT_EQ(z, std::string(300, z[0]));
        ++anzahl[z[0] - 'a'];
        ++zeilen;
    }
    EXPECT_EQ(zeilen, Threads * Zeilen);
    for (int n : anzahl)
        EXPECT_EQ(n, Zeilen);
    std::fclose(datei);
}

TEST(OutputBase, MutedPrintsNothing)
{
    std::FILE* datei = std::tmpfile();
    ASSERT_NE(datei, nullptr);
    StummeAusgabe ausgabe(datei);
    ausgabe.stumm = 1;
    ausgabe.Zeile("bestmove e2e4");
    EXPECT_EQ(std::ftell(datei), 0);
    std::fclose(datei);
}

// A search that waits until it is stopped or let go, then reports.
class Probesucher : public Sucher_t {
public:
    ~Probesucher() override { Beenden(*this); }
    void Suche() override
    {
        suchThread = std::this_thread::get_id();
        ++laeufe;
        wurzelAnzahl = int(wurzelEnde - wurzelAnfang);
        while (blockieren && !stop.load())
            platform::sleepMs(1);
        AufFreigabeWarten(*this);
        berichtet = true;
        if (ausgabe)
            ausgabe->BesterZug(*stellung, wurzelEnde > wurzelAnfang ? *wurzelAnfang : 0, 0);
    }
    std::atomic<bool> blockieren{false};
    std::atomic<bool> berichtet{false};
    std::atomic<int> laeufe{0};
    std::atomic<int> wurzelAnzahl{-1};
    std::atomic<std::thread::id> suchThread{};
};

TEST(Searcher, SynchronousJobRunsInTheCaller)
{
    test::AusFen(test::StartFen);
    Stellung_t s{};
    Grundstellung(s);
    Probesucher sucher;
    StummeAusgabe ausgabe;
    EXPECT_TRUE(Starten(sucher, &s, nullptr, nullptr, &ausgabe, nullptr, nullptr, ModusSynchron));
    EXPECT_EQ(sucher.suchThread.load(), std::this_thread::get_id());
    EXPECT_EQ(sucher.wurzelAnzahl, 20);
    EXPECT_EQ(sucher.wurzelVorgegeben, 0);
    const Zug_t liste[] = {ZugBauen(52, 36, BauernZug)};
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, liste, liste + 1, ModusSynchron);
    EXPECT_EQ(sucher.wurzelAnzahl, 1);
    EXPECT_EQ(ausgabe.besterZug, liste[0]);
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, liste, liste, ModusSynchron);
    EXPECT_EQ(sucher.wurzelAnzahl, 0);
    EXPECT_FALSE(Beenden(sucher)); // no thread was started
}

TEST(Searcher, JobsQueueBehindARunningSearch)
{
    test::AusFen(test::StartFen);
    Stellung_t s{};
    Grundstellung(s);
    Probesucher sucher;
    sucher.ThreadStarten();
    StummeAusgabe ausgabe;
    Abbrechen(sucher); // idle: returns at once
    sucher.blockieren = true;
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, nullptr, nullptr, 0);
    while (sucher.laeufe.load() == 0)
        platform::sleepMs(1);
    EXPECT_NE(sucher.suchThread.load(), std::this_thread::get_id());
    std::atomic<bool> zweiterGestartet{false};
    std::thread zweiter([&] {
        Starten(sucher, &s, nullptr, nullptr, &ausgabe, nullptr, nullptr, 0);
        zweiterGestartet = true;
    });
    platform::sleepMs(100);
    EXPECT_FALSE(zweiterGestartet); // the first search still holds the searcher
    EXPECT_EQ(sucher.laeufe, 1);
    sucher.blockieren = false;
    zweiter.join();
    Abbrechen(sucher);
    EXPECT_EQ(sucher.laeufe, 2);
    EXPECT_TRUE(Beenden(sucher));
}

TEST(Searcher, PonderJobReportsOnlyAfterRelease)
{
    test::AusFen(test::StartFen);
    Stellung_t s{};
    Grundstellung(s);
    Probesucher sucher;
    sucher.ThreadStarten();
    StummeAusgabe ausgabe;
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, nullptr, nullptr, ModusPonder | ModusDebug);
    EXPECT_EQ(sucher.modus2, 1);
    platform::sleepMs(60);
    EXPECT_FALSE(sucher.berichtet);
    sucher.Freigeben();
    sucher.frei.Warten();
    sucher.frei.Freigeben();
    EXPECT_TRUE(sucher.berichtet);
    EXPECT_EQ(ausgabe.besterZug, ZugBauen(48, 32, BauernZug)); // first generated move, a2a4
    // "stop" during ponder releases it too.
    sucher.berichtet = false;
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, nullptr, nullptr, ModusPonder);
    Abbrechen(sucher);
    EXPECT_TRUE(sucher.berichtet);
}

// Split points over a small ply stack.
struct Geteilt {
    Teilungspunkte_t tabelle;
    SuchThread_t besitzer;
    PlyEintrag_t stapel[12]{};
    Zug_t liste[MaxZuege];
    int anzahl = 0;

    explicit Geteilt(const char* fen)
    {
        StartInit();
        TeilungspunkteAnlegen(tabelle, nullptr, nullptr);
        StellungsInfo_t info;
        StellungSetzen(fen, info, besitzer.brett);
        stapel[1].info = info;
        PlyEintrag_t& r = stapel[2];
        r.ply = 0;
        Zug_t* ende = ErzeugeZuege(liste, besitzer.brett, info);
        anzahl = int(ende - liste);
        r.listeAnfang = r.listeNaechster = liste;
        r.listeEnde = ende;
        r.stufe = 2;
        r.killer1 = 11;
        stapel[3].killer1 = 21;
        stapel[3].killer2 = 22;
    }
    Teilungspunkt_t* Oeffnen(int beta = 1000)
    {
        Teilungspunkt_t* p = TeilungspunktWaehlen(tabelle, 6);
        if (p)
            TeilungspunktOeffnen(*p, besitzer, 0, beta, 0, 1, -1000, &stapel[2], 6, 0, nullptr);
        return p;
    }
};

TEST(SplitPoints, NoneWhenAllAreInUse)
{
    Geteilt g(nullptr);
    std::set<Teilungspunkt_t*> gesehen;
    for (int i = 0; i < TeilungspunktAnzahl; ++i) {
        Teilungspunkt_t* p = TeilungspunktWaehlen(g.tabelle, 6);
        ASSERT_NE(p, nullptr);
        gesehen.insert(p);
    }
    EXPECT_EQ(gesehen.size(), std::size_t(TeilungspunktAnzahl));
    EXPECT_EQ(TeilungspunktWaehlen(g.tabelle, 6), nullptr);
}

TEST(SplitPoints, OpeningSetsLimitsAndWeights)
{
    Geteilt g(nullptr);
    Teilungspunkt_t* p = g.Oeffnen();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->threads, 1);
    EXPECT_EQ(p->maxThreads, 32);
    EXPECT_EQ(p->gewicht, 20); // node type 0, no parent: 8 * 5 / 2
    EXPECT_EQ(p->killer[0], 21u);
    EXPECT_EQ(p->killer[1], 22u);
    EXPECT_EQ(BesterTeilungspunkt(g.tabelle), p);
    TeilungspunktVerlassen(*p, g.besitzer, 0, 0);
    TeilungspunktFreigeben(*p);
    // The token is back: the same split point opens again without waiting.
    Teilungspunkt_t* q = g.Oeffnen();
    ASSERT_EQ(q, p);
    TeilungspunktVerlassen(*q, g.besitzer, 0, 0);
    TeilungspunktFreigeben(*q);
}

TEST(SplitPoints, FailHighStopsThePoint)
{
    Geteilt g(nullptr);
    Teilungspunkt_t* p = g.Oeffnen(50);
    ASSERT_NE(p, nullptr);
    SuchThread_t helfer;
    PlyEintrag_t stapel[12]{};
    PlyEintrag_t* split = nullptr;
    ASSERT_TRUE(TeilungspunktBeitreten(*p, helfer, stapel, split));
    EXPECT_EQ(split, stapel + 2);
    EXPECT_EQ(split[1].killer1, 21u);
    EXPECT_EQ(std::memcmp(&helfer.brett, &g.besitzer.brett, sizeof helfer.brett), 0);
    WertMelden(*p, 10, 100, helfer);
    EXPECT_EQ(p->besterWert, 10);
    EXPECT_EQ(g.stapel[2].grenze, GrenzeExakt);
    const Zug_t schnitt = ZugBauen(52, 36, BauernZug);
    WertMelden(*p, 60, schnitt, helfer);
    EXPECT_TRUE(p->gestoppt);
    EXPECT_FALSE(p->offen);
    EXPECT_EQ(g.stapel[2].grenze, GrenzeUnten);
    EXPECT_EQ(g.stapel[2].besterZug, schnitt);
    EXPECT_EQ(g.stapel[2].killer1, schnitt);
    EXPECT_EQ(g.stapel[2].killer2, 11u);
    WertMelden(*p, 90, 101, helfer); // ignored after the cutoff
    EXPECT_EQ(p->besterWert, 60);
    int a, a1, n, s;
    EXPECT_EQ(NaechsterZug(g.tabelle, *p, helfer.brett, *split, a, a1, n, s), 0u);
    TeilungspunktVerlassen(*p, helfer, 5, 3);
    TeilungspunktVerlassen(*p, g.besitzer, 0, 0);
    TeilungspunktFreigeben(*p);
    EXPECT_EQ(p->knoten, 5u);
    EXPECT_EQ(p->selTiefe, 3);
}

TEST(SplitPoints, WokenWorkerWithoutOpenPointGetsNone)
{
    Geteilt g(nullptr);
    SuchThread_t arbeiter;
    std::atomic<bool> fertig{false};
    Teilungspunkt_t* gefunden = reinterpret_cast<Teilungspunkt_t*>(1);
    std::thread t([&] {
        gefunden = ArbeitSuchen(g.tabelle, arbeiter);
        fertig = true;
    });
    while (true) {
        {
            std::lock_guard<std::mutex> lock(g.tabelle.sperre);
            if (g.tabelle.wartendeAnzahl == 1)
                break;
        }
        platform::sleepMs(1);
    }
    WartendeWecken(g.tabelle);
    t.join();
    EXPECT_TRUE(fertig);
    EXPECT_EQ(gefunden, nullptr);
    EXPECT_EQ(g.tabelle.wartendeAnzahl, 0);
}

// Two helpers and the owner take the moves of one node; each legal move goes out once.
TEST(SplitPoints, EveryMoveIsHandedOutOnce)
{
    Geteilt g("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Teilungspunkt_t* p = g.Oeffnen();
    ASSERT_NE(p, nullptr);
    std::mutex ergebnisSperre;
    std::vector<Zug_t> ausgegeben;
    auto arbeiten = [&](SuchThread_t& thread, bool beitreten) {
        PlyEintrag_t stapel[12]{};
        PlyEintrag_t* split = &g.stapel[2];
        if (beitreten && !TeilungspunktBeitreten(*p, thread, stapel, split))
            return;
        int a, a1, n, s;
        for (Zug_t zug; (zug = NaechsterZug(g.tabelle, *p, thread.brett, *split, a, a1, n, s)) != 0;) {
            Zuruecknehmen(split->rueck);
            std::lock_guard<std::mutex> lock(ergebnisSperre);
            ausgegeben.push_back(zug);
        }
        TeilungspunktVerlassen(*p, thread, 1, 1);
    };
    SuchThread_t h1, h2;
    std::thread t1(arbeiten, std::ref(h1), true), t2(arbeiten, std::ref(h2), true);
    arbeiten(g.besitzer, false);
    t1.join();
    t2.join();
    TeilungspunktFreigeben(*p);
    std::sort(ausgegeben.begin(), ausgegeben.end());
    EXPECT_EQ(std::adjacent_find(ausgegeben.begin(), ausgegeben.end()), ausgegeben.end());
    EXPECT_EQ(int(ausgegeben.size()), 48);
    EXPECT_EQ(g.stapel[2].zugZaehler, 48);
    EXPECT_EQ(g.stapel[2].schlagZaehler, 8);
    EXPECT_TRUE(p->frei);
}

} // namespace
} // namespace pelgrave
