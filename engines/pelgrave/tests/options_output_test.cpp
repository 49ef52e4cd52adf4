// Time allotment, the option store and the output classes.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/uci_output.h"
#include "search/time_control.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Aufnahme;

TEST(TimeAllotment, ClockCases)
{
    struct Fall {
        std::int64_t zeit, inkrement;
        int zuege;
        std::int64_t soll, iter, hart;
    };
    const Fall faelle[] = {
        {60000, 0, 0, 1127, 4508, 8542},
        {60000, 1000, 0, 2027, 8108, 12142},
        {10000, 0, 1, 3285, 6571, 7886},
        {100, 0, 0, 0, 0, 7},
        {60000, 0, 150, 1127, 4508, 8542}, // outside 1..99 counts as 99
        {60000, 0, 99, 1127, 4508, 8542},
        {22500000000LL, 0, 10, 1222692006, 2445384013LL, 3400365717LL},
    };
    for (const Fall& f : faelle) {
        Zeitvorgabe_t z;
        z.Setzen(f.zeit, f.inkrement, f.zuege, 0, 0, false, false, 0, 0);
        EXPECT_EQ(z.soll, f.soll) << f.zeit << " " << f.zuege;
        EXPECT_EQ(z.iterGrenze, f.iter) << f.zeit << " " << f.zuege;
        EXPECT_EQ(z.hart, f.hart) << f.zeit << " " << f.zuege;
        EXPECT_EQ(z.maxTiefe, 1000);
        EXPECT_EQ(z.knotenHart, KeinKnotenlimit);
    }
}

TEST(TimeAllotment, OtherLimits)
{
    Zeitvorgabe_t z;
    z.Setzen(0, 0, 0, 0, 0, false, false, 0, 1);
    EXPECT_EQ(z.maxTiefe, 0);
    EXPECT_EQ(z.hart, KeinZeitlimit);
    z.Setzen(0, 0, 0, 0, 0, false, false, 2, 5);
    EXPECT_EQ(z.maxTiefe, 7); // mate wins over depth
    z.Setzen(0, 0, 0, 50, 0, false, false, 0, 0);
    EXPECT_EQ(z.knotenWeich, 200);
    EXPECT_EQ(z.knotenHart, 2000);
    EXPECT_EQ(z.hart, KeinZeitlimit);
    z.Setzen(60000, 0, 0, 0, 0, false, false, 0, 0); // a clock after a node search: no node limits
    EXPECT_EQ(z.knotenWeich, KeinKnotenlimit);
    z.Setzen(60000, 0, 0, 0, 2500, false, false, 0, 0);
    EXPECT_EQ(z.hart, 2500);
    EXPECT_EQ(z.soll, KeinZeitlimit);
    z.Setzen(60000, 0, 0, 1000, 2500, true, false, 0, 3);
    EXPECT_EQ(z.hart, KeinZeitlimit);
    EXPECT_EQ(z.maxTiefe, 1000);
    EXPECT_EQ(KeinZeitlimit, 35747326337155072LL);
    EXPECT_EQ(KeinKnotenlimit, 9223090566172966912LL);
    EXPECT_EQ(ZeitFaktor, 1.2 + 2.220446049250313e-16);
}

TEST(TimeAllotment, SmallClocksStayInsideTheClock)
{
    for (std::int64_t zeit : {0, 1, 10, 49, 50, 100, 199, 200, 249, 250, 300, 1000})
        for (int zuege : {0, 1, 2, 5, 40}) {
            Zeitvorgabe_t z;
            z.Setzen(zeit, 0, zuege, 0, 0, false, false, 0, 0);
            if (zeit > 0)
                EXPECT_LT(z.hart, zeit) << zeit << " " << zuege;
            else
                EXPECT_EQ(z.hart, 0);
            EXPECT_LE(z.iterGrenze, z.hart);
            EXPECT_LE(z.soll, z.iterGrenze);
        }
    Zeitvorgabe_t negativ;
    negativ.Setzen(-5000, -100, 0, 0, 0, false, false, 0, 0);
    EXPECT_EQ(negativ.hart, 0);
}

TEST(TimeAllotment, QuestionsOfTheSearch)
{
    Zeitvorgabe_t z;
    z.Setzen(60000, 0, 0, 0, 0, false, true, 0, 0); // node clock: the node count is the time
    EXPECT_TRUE(z.NaechsteIteration(100, 8));
    EXPECT_FALSE(z.NaechsteIteration(1000, 8));
    EXPECT_TRUE(z.NaechsteIteration(1000, 100));
    EXPECT_FALSE(z.NaechsteIteration(2100, 1000)); // more than iterGrenze / 2.2
    EXPECT_FALSE(z.IterationVorbei(4507));
    EXPECT_TRUE(z.IterationVorbei(4508));
    EXPECT_FALSE(z.SofortStoppen(8541));
    EXPECT_TRUE(z.SofortStoppen(8542));
    Zeitvorgabe_t k;
    k.Setzen(0, 0, 0, 300, 0, false, false, 0, 0);
    EXPECT_FALSE(k.NaechsteIteration(300, 8));
    EXPECT_TRUE(k.SofortStoppen(3000));
    Zeitvorgabe_t m;
    m.Setzen(60000, 0, 0, 0, 1000, false, true, 0, 0); // a move time: iterations go on until the hard limit
    EXPECT_TRUE(m.NaechsteIteration(999, 0));
    EXPECT_FALSE(m.IterationVorbei(999));
    EXPECT_FALSE(m.SofortStoppen(999));
    EXPECT_TRUE(m.SofortStoppen(1000));
}

TEST(Options, SettingValues)
{
    Optionen_t o(EngineOptionen);
    EXPECT_EQ(o.Anzahl(), 15);
    EXPECT_EQ(o.Wert(OptHash), 3);
    EXPECT_TRUE(o.An(OptOwnBook));
    EXPECT_EQ(o.Text(OptBookFile), "Pelgrave.opn");
    EXPECT_EQ(o.Wert(OptResign), 700);
    struct Fall {
        const char* zeile;
        bool geaendert;
        int index;
        int wert;
        const char* text;
    };
    const Fall faelle[] = {
        {"setoption name Hash value 5000", true, OptHash, 1000, "1000"},
        {"setoption name Hash value 0", true, OptHash, 1, "1"},
        {"setoption name Hash value x", true, OptHash, 1, "1"},
        {"setoption name Hashvalue 5", true, OptHash, 5, "5"},
        {"setoption  name   Hash   value   64", true, OptHash, 64, "64"},
        {"setoption name MultiPV_Score value 20", true, OptMultiPvScore, 20, "20"},
        {"setoption name multipv_score value 30", true, OptMultiPvScore, 30, "30"},
        {"setoption name MultiPv value 3", true, OptMultiPv, 3, "3"},
        {"setoption name Ponder value yes", false, OptPonder, 1, "true"},
        {"setoption name Ponder value false", true, OptPonder, 0, "false"},
        {"setoption name ponder value TRUE", true, OptPonder, 1, "true"},
        {"setoption name PONDER value False", true, OptPonder, 0, "false"},
        {"setoption name Clear Hash", true, OptClearHash, 1, "true"},
        {"setoption name BitbaseCache value 50", true, OptBitbaseCache, 50, "50"},
        {"setoption name NoOutput value true", true, OptNoOutput, 1, "true"},
        {"setoption name BookFile value my book.opn", true, OptBookFile, 0, "my book.opn"},
        {"setoption name Hash 5", false, OptHash, 64, "64"},
        {"setoption name hash value 32", true, OptHash, 32, "32"},
        {"setoption name HASH value 64", true, OptHash, 64, "64"},
        {"setoption Hash value 5", false, OptHash, 64, "64"},
        {"setoptions name Hash value 5", false, OptHash, 64, "64"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(o.OptionSetzen(f.zeile), f.geaendert) << f.zeile;
        EXPECT_EQ(o.Wert(f.index), f.wert) << f.zeile;
        EXPECT_EQ(o.Text(f.index), f.text) << f.zeile;
    }
    EXPECT_EQ(o.Wert(OptMultiPv), 3); // the longer name won above
    const std::string lang(300, 'x');
    EXPECT_TRUE(o.OptionSetzen(("setoption name BitbasePath value " + lang).c_str()));
    EXPECT_EQ(o.Text(OptBitbasePath), std::string(256, 'x'));
    EXPECT_TRUE(o.ClearHashNehmen());
    EXPECT_FALSE(o.ClearHashNehmen());
    EXPECT_EQ(o.Text(OptClearHash), "false");
    o.HashSetzen(2000);
    EXPECT_EQ(o.Wert(OptHash), 1000);
    o.EigenesBuchAus();
    EXPECT_FALSE(o.An(OptOwnBook));
    EXPECT_EQ(o.Text(OptOwnBook), "false");
    EXPECT_EQ(o.OptionFinden("NoOutput"), OptNoOutput);
    EXPECT_EQ(o.OptionFinden("nooutput"), -1);
    EXPECT_EQ(o.OptionFinden("Hash "), -1);
}

TEST(Options, RandomPlayerHasNone)
{
    Optionen_t o(ZufallOptionen);
    EXPECT_EQ(o.Anzahl(), 0);
    EXPECT_FALSE(o.OptionSetzen("setoption name Hash value 5"));
    EXPECT_EQ(o.OptionFinden("Hash"), -1);
    EXPECT_FALSE(o.ClearHashNehmen());
    Aufnahme a;
    UciAusgabe_t ausgabe(ZufallOptionen, a.Datei());
    EXPECT_EQ(a.Zeilen(), (std::vector<std::string>{"id name Pelgrave 2017-01-01", "id author the Pelgrave developers", "uciok"}));
}

TEST(Output, IdentificationAndOptionBlock)
{
    Aufnahme a;
    UciAusgabe_t ausgabe(EngineOptionen, a.Datei());
    const std::vector<std::string> erwartet = {
        "id name Pelgrave 2017-01-01",
        "id author the Pelgrave developers",
        "option name Hash type spin default 3 min 1 max 1000",
        "option name Ponder type check default true",
        "option name OwnBook type check default true",
        "option name Clear Hash type button",
        "option name MultiPV type spin default 1 min 1 max 10",
        "option name MultiPV_Score type spin default 0 min 0 max 1000",
        "option name UCI_Chess960 type check default false",
        "option name BookFile type string default Pelgrave.opn",
        "option name UCI_Opponent type string default none none human none",
        "option name NumberOfProcessors type spin default 1 min 1 max 32",
        "option name TimeLogfile type string default nul:",
        "uciok",
    };
    EXPECT_EQ(a.Zeilen(), erwartet);
}

TEST(Output, ScoreText)
{
    struct Fall {
        int wert, alpha, beta;
        const char* text;
    };
    const Fall faelle[] = {
        {123, -1000, 1000, " score cp 13"},     {-123, -1000, 1000, " score cp -13"},
        {1, -1000, 1000, " score cp 0"},        {-1, -1000, 1000, " score cp 0"},
        {0, -1000, 1000, " score cp 0"},        {2, -1000, 1000, " score cp 1"},
        {499999, -1000, 600000, " score mate 1"}, {-499998, -600000, 1000, " score mate -1"},
        {499995, -1000, 600000, " score mate 3"}, {1000, -1000, 1000, " score cp 100 lowerbound"},
        {-1000, -1000, 1000, " score cp -100 upperbound"},
    };
    for (const Fall& f : faelle) {
        char puffer[64] = {};
        WertFormatieren(puffer, f.wert, f.alpha, f.beta);
        EXPECT_STREQ(puffer, f.text) << f.wert;
    }
}

TEST(Output, InfoLines)
{
    StartInit();
    Stellung_t s{};
    Grundstellung(s);
    Aufnahme a;
    UciAusgabe_t ausgabe(ZufallOptionen, a.Datei());
    EXPECT_EQ(a.Zeilen().size(), 3u);
    ausgabe.Statistik(0, 0, 0, 0, 5, 0);
    ausgabe.Statistik(4, 9, 2000, 5000000000000LL, 7, 3);
    const Zug_t e2e4 = ZugBauen(52, 36, BauernZug), e7e5 = ZugBauen(12, 28, BauernZug);
    const Zug_t pv[] = {e2e4, e7e5};
    ausgabe.Hauptvariante(s, pv, 2, 123, -1000, 1000, 1, 0, 0, 0, 12, 0, false);
    ausgabe.Hauptvariante(s, pv, 2, 123, -1000, 1000, 1, 0, 0, 0, 12, 0, true);
    ausgabe.MultiPv(s, pv, 1, 2, -500, 3, 2000, 5000, 7);
    ausgabe.AktuellerZug(s, e2e4, 3, 44);
    ausgabe.BesterZug(s, e2e4, e7e5);
    ausgabe.BesterZug(s, e2e4, 0);
    std::vector<std::string> z = a.Zeilen();
    ASSERT_EQ(z.size(), 7u);
    EXPECT_EQ(z[0], "info depth 1 seldepth 1 time 1 nodes 0 nps 0 hashfull 5");
    const long nps32 = long(std::int32_t(5000000000000LL * 1000 / 2000));
    EXPECT_EQ(z[1], "info depth 5 seldepth 9 time 2000 nodes 5000000000000 nps " + std::to_string(nps32) +
                        " hashfull 7 tbhits 3");
    EXPECT_EQ(z[2], "info depth 2 seldepth 2 score cp 13 time 1 nodes 0 nps 0 hashfull 12 pv e2e4 e7e5");
    EXPECT_EQ(z[3], "info multipv 2 depth 4 score cp -50 time 2000 nodes 5000 nps 2498 hashfull 7 pv e2e4");
    EXPECT_EQ(z[4], "info currmove e2e4 currmovenumber 3 hashfull 44");
    EXPECT_EQ(z[5], "bestmove e2e4 ponder e7e5");
    EXPECT_EQ(z[6], "bestmove e2e4");

    // A 300-move line is cut below 1000 characters.
    std::vector<Zug_t> lang(300, e2e4);
    ausgabe.Hauptvariante(s, lang.data(), 300, 0, -1, 1, 20, 30, 5000, 123456789, 999, 0, false);
    z = a.Zeilen();
    ASSERT_EQ(z.size(), 1u);
    EXPECT_LT(z[0].size(), 1000u);
    EXPECT_GT(z[0].size(), 900u);

    ausgabe.stumm = 1;
    ausgabe.BesterZug(s, e2e4, 0);
    ausgabe.Statistik(1, 1, 1, 1, 1, 1);
    ausgabe.Hauptvariante(s, pv, 2, 0, -1, 1, 1, 1, 1, 1, 1, 0, false);
    EXPECT_TRUE(a.Zeilen().empty());
}

TEST(Output, TestAndTimingClasses)
{
    StartInit();
    Stellung_t s{};
    Grundstellung(s);
    const Zug_t e2e4 = ZugBauen(52, 36, BauernZug);
    TestAusgabe_t t;
    t.BesterZug(s, e2e4, 0);
    t.Hauptvariante(s, &e2e4, 1, -77, 0, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(t.besterZug, e2e4);
    EXPECT_EQ(t.ersterPvZug, e2e4);
    EXPECT_EQ(t.bewertung, -77);
    t.Hauptvariante(s, &e2e4, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(t.ersterPvZug, 0u);

    Zeitvorgabe_t z;
    z.Setzen(0, 0, 0, 0, 0, true, false, 0, 0);
    Aufnahme a;
    UciTestausgabe_t u(&z, a.Datei());
    u.BesterZug(s, e2e4, 0);
    u.BesterZug(s, e2e4, 0);
    std::vector<std::string> zeilen = a.Zeilen();
    ASSERT_EQ(zeilen.size(), 2u);
    const std::regex form(R"(  [12] +[0-9]+\.[0-9]{3} +[0-9]+\.[0-9]{3} +[0-9]+\.[0-9]{3})");
    EXPECT_TRUE(std::regex_match(zeilen[0], form)) << zeilen[0];
    EXPECT_TRUE(std::regex_match(zeilen[1], form)) << zeilen[1];
    EXPECT_EQ(u.zuege, 2);
}

} // namespace
} // namespace pelgrave
