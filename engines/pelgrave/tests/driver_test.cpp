// The search object: whole searches through the searcher thread, their reports and the time log.
#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/options.h"
#include "app/uci.h"
#include "bitbase/bitbase.h"
#include "board/move_text.h"
#include "moves/legal.h"
#include "platform/sync.h"
#include "search/driver.h"
#include "test_util.h"

namespace pelgrave {
namespace {

class Aufzeichnung : public Ausgabe_t {
public:
    void Fehler(const char*, const char*) override {}
    void InternerFehler(const char*, const char*) override {}
    void BesterZug(const Stellung_t&, Zug_t zug, Zug_t ponder) override
    {
        std::lock_guard<std::mutex> lock(m);
        ++berichte;
        besterZug = zug;
        ponderZug = ponder;
    }
    void Hauptvariante(const Stellung_t&, const Zug_t*, int, int wert, int, int, int, int, std::int64_t, std::int64_t,
                       int, std::int64_t treffer, bool unterdruecken) override
    {
        std::lock_guard<std::mutex> lock(m);
        tbTreffer = treffer;
        if (!unterdruecken)
            ++linien;
        letzterWert = wert;
    }
    void MultiPv(const Stellung_t&, const Zug_t*, int, int nummer, int wert, int tiefe, std::int64_t, std::int64_t,
                 int) override
    {
        std::lock_guard<std::mutex> lock(m);
        multi.push_back({tiefe, nummer, wert});
    }
    std::mutex m;
    std::atomic<int> berichte{0};
    int linien = 0, letzterWert = 0;
    std::int64_t tbTreffer = 0;
    Zug_t besterZug = 0, ponderZug = 0;
    struct Zeile {
        int tiefe, nummer, wert;
    };
    std::vector<Zeile> multi;
};

struct Lauf {
    Suche_t suche;
    Optionen_t optionen{EngineOptionen};
    Zeitvorgabe_t grenzen;
    Aufzeichnung ausgabe;
    Stellung_t stellung{};

    explicit Lauf(const char* fen)
    {
        StartInit();
        StellungsInfo_t info;
        EXPECT_TRUE(StellungSetzen(fen, info, stellung));
        optionen.OptionSetzen("setoption name Hash value 1");
    }
    void Starten(unsigned modus = 0) { pelgrave::Starten(suche, &stellung, &optionen, &grenzen, &ausgabe, nullptr, nullptr, modus); }
    void Warten()
    {
        suche.frei.Warten();
        suche.frei.Freigeben();
    }
    void Tiefe(int tiefe)
    {
        grenzen.Setzen(0, 0, 0, 0, 0, false, false, 0, tiefe);
        Starten();
        Warten();
    }
    std::string Bester()
    {
        char puffer[ZugTextGroesse];
        return ZugAlsText(ausgabe.besterZug, stellung, puffer);
    }
};

TEST(Driver, MateAndOneReport)
{
    Lauf l("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    l.Tiefe(3);
    EXPECT_EQ(l.ausgabe.berichte, 1);
    EXPECT_EQ(l.Bester(), "d1d8");
    EXPECT_EQ(l.ausgabe.letzterWert, Matt - 1);
    Lauf zwei("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1");
    zwei.Tiefe(5);
    EXPECT_EQ(zwei.Bester(), "a1a6");
}

TEST(Driver, FixedDepthIsDeterministic)
{
    const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    Lauf a(fen), b(fen);
    a.Tiefe(5);
    b.Tiefe(5);
    EXPECT_EQ(a.ausgabe.besterZug, b.ausgabe.besterZug);
    EXPECT_EQ(a.suche.kern.knoten.load(), b.suche.kern.knoten.load());
    EXPECT_EQ(a.suche.iterationen, 5);
}

TEST(Driver, MoveTimeIsSearchedToItsEnd)
{
    // A move time is the hard limit only: with the node clock (the node count stands
    // for the elapsed time) the search must run until the count reaches it.
    Lauf l(nullptr);
    l.grenzen.Setzen(0, 0, 0, 0, 300000, false, true, 0, 0);
    l.Starten();
    l.Warten();
    EXPECT_EQ(l.ausgabe.berichte, 1);
    EXPECT_NE(l.ausgabe.besterZug, 0u);
    EXPECT_GE(l.suche.kern.knoten.load(), 300000u);
}

TEST(Driver, SingleMoveAndNoMove)
{
    Lauf eins("k7/8/8/8/8/8/6q1/7K w - - 0 1");
    eins.grenzen.Setzen(60000, 0, 0, 0, 0, false, false, 0, 0);
    eins.Starten();
    eins.Warten();
    EXPECT_EQ(eins.suche.iterationen, 1);
    EXPECT_EQ(eins.Bester(), "h1g2");
    Lauf keiner("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    keiner.Tiefe(4);
    EXPECT_EQ(keiner.ausgabe.berichte, 1);
    EXPECT_EQ(keiner.ausgabe.besterZug, 0u);
}

TEST(Driver, PonderAndInfiniteReportOnlyWhenReleased)
{
    Lauf p("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    p.grenzen.Setzen(0, 0, 0, 0, 0, false, false, 0, 2);
    p.Starten(ModusPonder);
    platform::sleepMs(100);
    EXPECT_EQ(p.ausgabe.berichte, 0);
    p.suche.Freigeben();
    p.Warten();
    EXPECT_EQ(p.ausgabe.berichte, 1);
    Lauf u(nullptr);
    u.grenzen.Setzen(0, 0, 0, 0, 0, true, false, 0, 0);
    u.Starten();
    platform::sleepMs(100);
    EXPECT_EQ(u.ausgabe.berichte, 0);
    Abbrechen(u.suche);
    EXPECT_EQ(u.ausgabe.berichte, 1);
    EXPECT_NE(u.ausgabe.besterZug, 0u);
}

// Bitbase files whose every position has one value: 3 won, 1 not won.
void KonstanteBitbase(const std::string& ordner, const char* name, std::uint8_t byte)
{
    BitbaseStellung_t st;
    ASSERT_TRUE(AusName(st, name));
    std::vector<std::uint8_t> t(st.groesse / 4, byte);
    ASSERT_TRUE(BitbaseSchreiben(ordner + "/" + name + ".abb", t.data(), t.size()));
}

TEST(Driver, BitbasesTakeEffectAtSearchStart)
{
    // Queen against rook called a draw, queen alone a win: taking the rook changes the result.
    test::TempOrdner ordner;
    const std::string pfad = ordner.Datei("");
    KonstanteBitbase(pfad, "KDKT", 0x55);
    KonstanteBitbase(pfad, "KTKD", 0x55);
    KonstanteBitbase(pfad, "KDK", 0xff);
    const char* fen = "8/8/3k4/8/8/2r5/8/2Q1K3 w - - 0 1";
    Lauf ohne(fen);
    ohne.optionen.OptionSetzen(("setoption name BitbasePath value " + pfad).c_str());
    ohne.Tiefe(6);
    EXPECT_EQ(ohne.ausgabe.tbTreffer, 0) << "no cache memory: no probes";
    EXPECT_LT(ohne.ausgabe.letzterWert, MattGrenzeWert);

    Lauf mit(fen);
    mit.optionen.OptionSetzen("setoption name BitbaseCache value 1");
    mit.optionen.OptionSetzen("setoption name BitbasePath value /nonexistent");
    mit.Tiefe(6);
    EXPECT_EQ(mit.ausgabe.tbTreffer, 0) << "no files there";
    Lauf gefunden(fen);
    gefunden.optionen.OptionSetzen("setoption name BitbaseCache value 1");
    gefunden.optionen.OptionSetzen(("setoption name BitbasePath value /nonexistent;" + pfad).c_str());
    gefunden.Tiefe(9);
    EXPECT_GT(gefunden.ausgabe.tbTreffer, 0);
    EXPECT_EQ(gefunden.Bester(), "c1c3");
    EXPECT_GE(gefunden.ausgabe.letzterWert, MattGrenzeWert);
}

TEST(Driver, OptionsAtSearchStart)
{
    Lauf l(nullptr);
    l.optionen.OptionSetzen("setoption name Clear Hash");
    l.Tiefe(2);
    EXPECT_EQ(l.optionen.Text(OptClearHash), "false");
    EXPECT_EQ(l.suche.tabelle.Anzahl(), Hashtabelle_t::AnzahlFuer(1u << 20));
    // An exact root entry deeper than d + 1 ends the iteration without a line.
    const Zug_t zug = ZugBauen(52, 36, BauernZug);
    StellungsInfo_t info;
    ZustandBerechnen(l.stellung, info);
    l.suche.tabelle.Schreiben(info.schluessel, 0, TabellenSatz_t{77, 40, 0, GrenzeExakt, std::int32_t(zug), 0});
    l.ausgabe.linien = 0;
    l.Tiefe(1);
    EXPECT_EQ(l.ausgabe.linien, 0);
    EXPECT_EQ(l.ausgabe.besterZug, zug);
}

TEST(Driver, UciOptionsSizeAndClearTheTablesAtOnce)
{
    StartInit();
    Suche_t suche;
    Zeitvorgabe_t grenzen;
    Aufzeichnung ausgabe;
    UciInterface_t uci(&suche, EngineOptionen, &grenzen, &ausgabe);
    EXPECT_EQ(suche.tabelle.GroesseBytes(), 3u << 20) << "made when the interpreter starts";
    uci.HandleLine("setoption name Hash value 8");
    EXPECT_EQ(suche.tabelle.GroesseBytes(), 8u << 20) << "made on the option, not at the next go";
    suche.tabelle.Schreiben(12345, 0, TabellenSatz_t{77, 40, 0, GrenzeExakt, 0, 0});
    TabellenSatz_t satz{};
    ASSERT_TRUE(suche.tabelle.Lesen(12345, 0, satz));
    uci.HandleLine("setoption name Clear Hash");
    EXPECT_FALSE(suche.tabelle.Lesen(12345, 0, satz));
    EXPECT_EQ(uci.Optionen().Text(OptClearHash), "false") << "the button is taken";
    uci.HandleLine("setoption name NumberOfProcessors value 3");
    EXPECT_EQ(suche.ArbeiterAnzahl(), 2);
    uci.HandleLine("setoption name NumberOfProcessors value 1");
    EXPECT_EQ(suche.ArbeiterAnzahl(), 0);
}

TEST(Driver, MultiPvLines)
{
    Lauf l("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    l.optionen.OptionSetzen("setoption name MultiPV value 3");
    l.optionen.OptionSetzen("setoption name MultiPV_Score value 20");
    l.Tiefe(6);
    std::vector<Aufzeichnung::Zeile> letzte;
    for (const auto& z : l.ausgabe.multi)
        if (z.tiefe == 5)
            letzte.push_back(z);
    ASSERT_GE(letzte.size(), 3u);
    const std::size_t n = letzte.size();
    EXPECT_EQ(letzte[n - 3].nummer, 1);
    EXPECT_EQ(letzte[n - 2].nummer, 2);
    EXPECT_EQ(letzte[n - 1].nummer, 3);
    EXPECT_GE(letzte[n - 3].wert, letzte[n - 2].wert);
    EXPECT_GE(letzte[n - 2].wert, letzte[n - 1].wert);
}

// A MultiPV line shows the depth its result was found at: a move that the
// iteration has not searched again keeps the depth before, so the first table
// that shows an iteration's depth shows it on one line, the move just searched.
TEST(Driver, MultiPvLinesShowTheDepthOfTheirOwnResult)
{
    Lauf l("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    l.optionen.OptionSetzen("setoption name MultiPV value 3");
    l.Tiefe(7);
    std::vector<std::vector<Aufzeichnung::Zeile>> tafeln;
    for (const auto& z : l.ausgabe.multi) {
        if (z.nummer == 1 || tafeln.empty())
            tafeln.emplace_back();
        tafeln.back().push_back(z);
    }
    int gesehen = 0, iterationen = 0;
    for (const auto& tafel : tafeln) {
        int tiefste = 0;
        for (const auto& z : tafel)
            tiefste = std::max(tiefste, z.tiefe);
        if (tiefste <= gesehen)
            continue;
        gesehen = tiefste;
        ++iterationen;
        int neue = 0;
        for (const auto& z : tafel)
            neue += z.tiefe == tiefste;
        EXPECT_EQ(neue, 1) << "the first table at depth " << tiefste + 1;
        EXPECT_EQ(tafel.size(), 3u) << "the first table at depth " << tiefste + 1;
    }
    EXPECT_GE(iterationen, 2);
}

TEST(Driver, TimeLogLines)
{
    test::TempOrdner ordner;
    const std::string datei = ordner.Datei("time.log");
    Lauf l("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    l.optionen.OptionSetzen(("setoption name TimeLogfile value " + datei).c_str());
    l.Tiefe(9);
    ASSERT_GT(l.suche.kern.knoten.load(), 30000u);
    std::ifstream ein(datei);
    std::string zeile;
    int zeilen = 0;
    while (std::getline(ein, zeile)) {
        std::istringstream zahlen(zeile);
        double x;
        int n = 0;
        while (zahlen >> x)
            ++n;
        EXPECT_EQ(n, 18) << zeile;
        ++zeilen;
    }
    EXPECT_GE(zeilen, 1);
    EXPECT_LE(zeilen, 3);
}

TEST(Driver, WorkerThreads)
{
    Lauf l("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    l.Tiefe(4);
    EXPECT_EQ(l.suche.ArbeiterAnzahl(), 0);
    EXPECT_EQ(l.suche.kern.geteilt.load(), 0u); // one thread never splits
    l.optionen.OptionSetzen("setoption name NumberOfProcessors value 4");
    l.Tiefe(7);
    EXPECT_EQ(l.suche.ArbeiterAnzahl(), 3);
    EXPECT_GT(l.suche.kern.geteilt.load(), 0u);
    EXPECT_EQ(l.ausgabe.berichte, 2);
    StellungsInfo_t info;
    ZustandBerechnen(l.stellung, info);
    EXPECT_TRUE(ZugIstLegal(info, l.stellung, l.ausgabe.besterZug));
    l.optionen.OptionSetzen("setoption name NumberOfProcessors value 2");
    l.Tiefe(3);
    EXPECT_EQ(l.suche.ArbeiterAnzahl(), 1);
}

TEST(Driver, MatesWithEightThreads)
{
    for (auto [fen, zug] : {std::pair{"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
                            std::pair{"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6"}}) {
        Lauf l(fen);
        l.optionen.OptionSetzen("setoption name NumberOfProcessors value 8");
        l.Tiefe(6);
        EXPECT_EQ(l.Bester(), zug) << fen;
    }
}

TEST(Driver, StopDuringSplits)
{
    Lauf l("r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
    l.optionen.OptionSetzen("setoption name NumberOfProcessors value 8");
    l.grenzen.Setzen(0, 0, 0, 0, 0, true, false, 0, 0);
    l.Starten();
    platform::sleepMs(400);
    Abbrechen(l.suche);
    EXPECT_EQ(l.ausgabe.berichte, 1);
    StellungsInfo_t info;
    ZustandBerechnen(l.stellung, info);
    EXPECT_TRUE(ZugIstLegal(info, l.stellung, l.ausgabe.besterZug));
    for (const Teilungspunkt_t& p : l.suche.teilungspunkte.punkte)
        EXPECT_TRUE(p.frei.load());
}

} // namespace
} // namespace pelgrave
