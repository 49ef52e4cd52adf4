// The program entry: command-line modes and messages, the protocol choice, the random-move
// player and the EPD runner.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/uci_output.h"
#include "batch/epd_runner.h"
#include "board/move_text.h"
#include "moves/legal.h"
#include "moves/state.h"
#include "search/random_player.h"
#include "program_test_util.h"
#include "test_util.h"
#include "testing/engine_process.h"

namespace pelgrave {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

using test::StartenMitFehlern;

std::string Lesen(const std::string& datei) { return enginetest::ScratchDir::read(datei); }

using test::Zeilen;

// Legal moves of a FEN position as texts.
std::set<std::string> LegaleZuegeVon(const char* fen)
{
    StartInit();
    Stellung_t s{};
    StellungsInfo_t info;
    EXPECT_TRUE(StellungSetzen(fen, info, s));
    Zug_t liste[WurzelPlatz];
    Zug_t* ende = WurzelZuege(nullptr, s, liste, false);
    std::set<std::string> texte;
    char text[ZugTextGroesse];
    for (Zug_t* z = liste; z < ende; ++z)
        texte.insert(ZugAlsText(*z, s, text));
    return texte;
}

TEST(ProgramEntry, UnknownArgumentsAreReportedAndUciStillWorks)
{
    StartInit();
    EngineProcess p;
    ASSERT_TRUE(StartenMitFehlern(p, {"--foo"}));
    EXPECT_TRUE(p.expect("illegal command line argument argv[1] = \"--foo\""));
    p.send("uci");
    EXPECT_TRUE(p.expect("uciok"));
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);

    // "Threads=" missing: the bitbase switch falls through and all three are reported.
    EngineProcess q;
    ASSERT_TRUE(StartenMitFehlern(q, {"--CreateBitbase", "a", "b"}));
    EXPECT_TRUE(q.expect("illegal command line argument argv[1] = \"--CreateBitbase\""));
    EXPECT_TRUE(q.expect("illegal command line argument argv[2] = \"a\""));
    EXPECT_TRUE(q.expect("illegal command line argument argv[3] = \"b\""));
    q.send("uci");
    EXPECT_TRUE(q.expect("uciok"));
}

TEST(ProgramEntry, FirstLineChoosesTheProtocol)
{
    EngineProcess p;
    ASSERT_TRUE(StartenMitFehlern(p, {}));
    p.send("UCI");
    EXPECT_TRUE(p.expect("'uci' or 'xboard' expected"));
    p.send("");
    p.send("  uci  ");
    EXPECT_TRUE(p.expect("uciok"));
    EXPECT_EQ(std::count(p.before().begin(), p.before().end(), "'uci' or 'xboard' expected"), 0);
    // The protocol cannot change: "xboard" is just an unknown UCI command now.
    p.send("xboard");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    EXPECT_TRUE(p.before().empty());
}

// Scid's serious game sends "setoption", "stop" and "isready" before "uci" and waits for an
// answer: such a line chooses UCI, is answered, and the later "uci" brings the identification.
TEST(ProgramEntry, UciCommandsBeforeUciChooseUci)
{
    for (const char* erste : {"setoption name Ponder value true", "isready", "stop", "position startpos"}) {
        EngineProcess p;
        ASSERT_TRUE(StartenMitFehlern(p, {}));
        p.send(erste);
        p.send("stop");
        p.send("isready");
        // A first "isready" is answered too; nothing else is printed.
        for (int i = std::string(erste) == "isready" ? 2 : 1; i > 0; --i) {
            ASSERT_TRUE(p.expect("readyok")) << erste;
            EXPECT_TRUE(p.before().empty()) << erste << ": " << p.before().front();
        }
        p.send("uci");
        ASSERT_TRUE(p.expect("uciok")) << erste;
        EXPECT_EQ(p.before().front(), "id name Pelgrave 2017-01-01");
        p.send("isready");
        ASSERT_TRUE(p.expect("readyok"));
        EXPECT_TRUE(p.before().empty());
        // A second "uci" is an unknown command, as after a first one.
        p.send("uci");
        p.send("position startpos moves e2e4");
        p.send("go depth 3");
        ASSERT_TRUE(p.expectPrefix("bestmove "));
        for (const std::string& z : p.before())
            EXPECT_NE(z, "uciok");
        auto ende = p.readUntilExit();
        EXPECT_TRUE(ende.exited);
        EXPECT_EQ(ende.code, 0);
    }
}

TEST(ProgramEntry, BitbaseModesWriteTheirFiles)
{
    enginetest::ScratchDir ordner;
    const std::string abb = ordner.file("KTK.abb");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {"--CreateBitbase", "KTK"}, ordner.path().string()));
    auto ende = p.readUntilExit(enginetest::scaled(60000ms));
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    const std::string einfach = Lesen(abb);
    ASSERT_FALSE(einfach.empty());

    // Threads=4 and the parallel switch run the pool; Threads=1, 0 and a non-number run one
    // thread: the same file.
    const std::vector<std::vector<std::string>> varianten = {
        {"--CreateBitbase", "Threads=4", "KTK"}, {"--CreateBitbaseParallel", "KTK"},
        {"--CreateBitbase", "Threads=1", "KTK"}, {"--CreateBitbase", "Threads=0", "KTK"},
        {"--CreateBitbase", "Threads=x", "KTK"},
    };
    for (const std::vector<std::string>& argumente : varianten) {
        std::filesystem::remove(abb);
        EngineProcess q;
        ASSERT_TRUE(q.start(enginetest::programPath("pelgrave"), argumente, ordner.path().string()));
        auto e = q.readUntilExit(enginetest::scaled(60000ms));
        EXPECT_TRUE(e.exited) << argumente[1];
        EXPECT_EQ(e.code, 0) << argumente[1];
        EXPECT_EQ(Lesen(abb), einfach) << argumente[1];
    }

    EngineProcess r;
    ASSERT_TRUE(r.start(enginetest::programPath("pelgrave"), {"--ExplainBitbase", "KTK"}, ordner.path().string()));
    auto e = r.readUntilExit(enginetest::scaled(60000ms));
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 0);
    EXPECT_FALSE(Lesen(ordner.file("KTK.txt")).empty());
}

// A name that is no bitbase, and a generation that writes no file, end with an error.
TEST(ProgramEntry, BitbaseGenerationErrors)
{
    struct Fall {
        std::vector<std::string> argumente;
        const char* meldung;
    };
    const Fall faelle[] = {
        {{"--CreateBitbase", "ktk"}, "'ktk' is no bitbase name (such as KTK or KDKT)"},
        {{"--CreateBitbase", "KTKX"}, "'KTKX' is no bitbase name (such as KTK or KDKT)"},
        {{"--CreateBitbase", "KK"}, "'KK' is no bitbase name (such as KTK or KDKT)"},
        {{"--CreateBitbaseParallel", "KTTTTTK"}, "'KTTTTTK' is no bitbase name (such as KTK or KDKT)"},
        {{"--CreateBitbase", "Threads=4", "TKK"}, "'TKK' is no bitbase name (such as KTK or KDKT)"},
        // The captures of KTKS need KTK, which this folder does not hold.
        {{"--CreateBitbase", "KTKS"}, "Fehler in BitPruefen"},
        {{"--CreateBitbase", "Threads=2", "KTKS"}, "Fehler in BitPruefen"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.argumente.back());
        enginetest::ScratchDir ordner;
        EngineProcess p;
        ASSERT_TRUE(StartenMitFehlern(p, f.argumente, ordner.path().string()));
        auto ende = p.readUntilExit(enginetest::scaled(60000ms));
        EXPECT_TRUE(ende.exited);
        EXPECT_EQ(ende.code, 1);
        EXPECT_NE(std::find(ende.lines.begin(), ende.lines.end(), f.meldung), ende.lines.end());
        EXPECT_TRUE(std::filesystem::is_empty(ordner.path()));
    }
}

TEST(ProgramEntry, BookComputationModeFromTheCommandLine)
{
    enginetest::ScratchDir ordner;
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {"--book", "print"}, ordner.path().string()));
    EXPECT_TRUE(p.expectMatch("Fehlerbreite [0-9]+\\.[0-9]+"));
    EXPECT_TRUE(p.expect("e2e4* (0;5.000000%)"));
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);

    // Its own parameter error is its exit code; nothing of the protocol starts.
    EngineProcess q;
    ASSERT_TRUE(test::StartenMitFehlern(q, {"--book", "nonsense"}, ordner.path().string()));
    EXPECT_TRUE(q.expect("Parameter error"));
    auto e = q.readUntilExit();
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 255);
}

class RandomPlayerProgram : public ::testing::Test {
protected:
    void Starten(std::vector<std::string> argumente)
    {
        StartInit();
        ASSERT_TRUE(StartenMitFehlern(p, argumente));
        p.send("uci");
        ASSERT_TRUE(p.expect("uciok"));
    }
    std::string Bestmove()
    {
        auto zeile = p.expectPrefix("bestmove ");
        EXPECT_TRUE(zeile.has_value());
        return zeile ? zeile->substr(9) : "";
    }
    EngineProcess p;
};

TEST_F(RandomPlayerProgram, PlaysLegalRandomMovesAndObeysSearchmoves)
{
    Starten({"--Rnd"});
    // The random player has no options: the list is empty.
    EXPECT_EQ(p.before(), (std::vector<std::string>{"id name Pelgrave 2017-01-01", "id author the Pelgrave developers"}));
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const std::set<std::string> legal = LegaleZuegeVon(fen);
    std::set<std::string> gespielt;
    p.send(std::string("position fen ") + fen);
    for (int i = 0; i < 30; ++i) {
        p.send("go wtime 1000 btime 1000");
        const std::string zug = Bestmove();
        EXPECT_TRUE(legal.count(zug)) << zug;
        gespielt.insert(zug);
    }
    EXPECT_GT(gespielt.size(), 5u);
    p.send("position startpos");
    for (int i = 0; i < 10; ++i) {
        p.send("go searchmoves e2e4");
        EXPECT_EQ(Bestmove(), "e2e4");
    }
    // Mated: no move, and the interface still gets an answer.
    p.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    p.send("go");
    EXPECT_EQ(Bestmove(), "0000");
}

TEST_F(RandomPlayerProgram, MateModeAlwaysMatesAndTheLastSwitchDecides)
{
    Starten({"--Rnd", "--RndMate"});
    // Many legal moves, exactly one mates (Qxf7#).
    p.send("position fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1");
    for (int i = 0; i < 10; ++i) {
        p.send("go");
        EXPECT_EQ(Bestmove(), "f3f7");
    }
}

TEST_F(RandomPlayerProgram, PonderReportsOnlyAfterPonderhitOrStop)
{
    Starten({"--Rnd"});
    p.send("position startpos");
    for (const char* freigabe : {"ponderhit", "stop"}) {
        p.send("go ponder wtime 1000 btime 1000");
        p.send("isready");
        ASSERT_TRUE(p.expect("readyok"));
        std::this_thread::sleep_for(200ms);
        p.send("isready");
        ASSERT_TRUE(p.expect("readyok"));
        for (const std::string& z : p.before())
            EXPECT_NE(z.rfind("bestmove", 0), 0u) << z;
        p.send(freigabe);
        const std::string zug = Bestmove();
        EXPECT_EQ(LegaleZuegeVon(test::StartFen).count(zug), 1u) << zug;
    }
    // "quit" while pondering: the process ends without a move.
    p.send("go ponder wtime 1000 btime 1000");
    p.send("quit");
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    for (const std::string& z : ende.lines)
        EXPECT_NE(z.rfind("bestmove", 0), 0u) << z;
}

TEST_F(RandomPlayerProgram, PlaysOverXBoard)
{
    StartInit();
    ASSERT_TRUE(StartenMitFehlern(p, {"--RndMate"}));
    p.send("xboard");
    p.send("protover 2");
    ASSERT_TRUE(p.expect("feature done=1"));
    p.send("new");
    p.send("force");
    for (const char* z : {"e2e4", "e7e5", "f1c4", "b8c6", "d1f3", "d7d6"})
        p.send(std::string("usermove ") + z);
    p.send("go");
    EXPECT_TRUE(p.expect("move f3f7"));
}

// A searcher run in the calling thread on a given root list.
Zug_t ZufallszugVon(SucheZufall_t& sucher, const Stellung_t& s, const std::vector<Zug_t>& wurzel)
{
    TestAusgabe_t ausgabe;
    Starten(sucher, &s, nullptr, nullptr, &ausgabe, wurzel.data(), wurzel.data() + wurzel.size(), ModusSynchron);
    return ausgabe.besterZug;
}

TEST(RandomPlayer, MateModeTakesTheFirstMatingRootMove)
{
    StartInit();
    Stellung_t s{};
    StellungsInfo_t info;
    ASSERT_TRUE(StellungSetzen("6k1/5ppp/8/8/8/8/5PPP/R2R2K1 w - - 0 1", info, s));
    const Zug_t a = ZugVonText("g1f1", s), b = ZugVonText("h2h3", s), matt1 = ZugVonText("d1d8", s),
                matt2 = ZugVonText("a1a8", s);
    ProzessZufallStarten(12345);
    SucheZufall_t matt(true), zufall(false);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ZufallszugVon(matt, s, {a, b, matt1, matt2}), matt1);
        EXPECT_EQ(ZufallszugVon(matt, s, {matt2, a, matt1}), matt2);
        EXPECT_EQ(ZufallszugVon(matt, s, {a}), a);
    }
    // Without the mate mode every root move comes up; a seed repeats the choices.
    std::set<Zug_t> gesehen;
    std::vector<Zug_t> folge;
    ProzessZufallStarten(777);
    for (int i = 0; i < 100; ++i) {
        folge.push_back(ZufallszugVon(zufall, s, {a, b, matt1, matt2}));
        gesehen.insert(folge.back());
    }
    EXPECT_EQ(gesehen.size(), 4u);
    ProzessZufallStarten(777);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ZufallszugVon(zufall, s, {a, b, matt1, matt2}), folge[std::size_t(i)]);
    // An empty root list: no move.
    TestAusgabe_t ausgabe;
    ausgabe.besterZug = a;
    Starten(zufall, &s, nullptr, nullptr, &ausgabe, &a, &a, ModusSynchron);
    EXPECT_EQ(ausgabe.besterZug, 0u);
}

// EPD runner.

const char* const MattInEins[][2] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"back rank\";", "d1d8"},
    {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - bm Rd1#;", "d8d1"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#;", "f3f7"},
    {"k7/8/1K6/8/8/8/8/7R w - -", "h1h8"},
};

TEST(EpdRunnerProgram, EmptyMateStalemateAndMateInOneLines)
{
    enginetest::ScratchDir ordner;
    const std::string ein = ordner.write("leer.epd", ""), aus = ordner.file("leer.out");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {"--CSVN", ein, aus}, ordner.path().string()));
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    EXPECT_TRUE(std::filesystem::exists(aus));
    EXPECT_EQ(Lesen(aus), "");

    std::string text, erwartet;
    for (const auto& [epd, zug] : MattInEins) {
        text += std::string(epd) + "\r\n";
        erwartet += std::string(epd) + " bm " + zug + "\n";
    }
    const char* ohneZug[] = {"7k/6Q1/6K1/8/8/8/8/8 b - - id \"mated\";", "7k/5Q2/6K1/8/8/8/8/8 b - -",
                             "no position here", ""};
    for (const char* zeile : ohneZug) {
        text += std::string(zeile) + "   \n";
        erwartet += std::string(zeile) + " bm (not found)\n";
    }
    const std::string ein2 = ordner.write("matt.epd", text), aus2 = ordner.file("matt.out");
    EngineProcess q;
    ASSERT_TRUE(q.start(enginetest::programPath("pelgrave"), {"--CSVN", ein2, aus2}, ordner.path().string()));
    auto e = q.readUntilExit(enginetest::scaled(60000ms));
    EXPECT_TRUE(e.exited);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(Lesen(aus2), erwartet);

    // An ordinary position under the runner's own limits: a legal move.
    const std::string ein3 = ordner.write("start.epd", std::string(test::StartFen) + "\n");
    const std::string aus3 = ordner.file("start.out");
    EngineProcess s;
    ASSERT_TRUE(s.start(enginetest::programPath("pelgrave"), {"--CSVN", ein3, aus3}, ordner.path().string()));
    EXPECT_EQ(s.readUntilExit(enginetest::scaled(60000ms)).code, 0);
    const std::string ergebnis = Lesen(aus3);
    const std::string prefix = std::string(test::StartFen) + " bm ";
    ASSERT_EQ(ergebnis.rfind(prefix, 0), 0u) << ergebnis;
    EXPECT_EQ(LegaleZuegeVon(test::StartFen).count(ergebnis.substr(prefix.size(), 4)), 1u) << ergebnis;
    EXPECT_EQ(ergebnis.size(), prefix.size() + 5);
    // No temporary file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner.path()), {}), 6);

    // A missing input is an error and leaves no output.
    EngineProcess r;
    ASSERT_TRUE(StartenMitFehlern(r, {"--CSVN", ordner.file("fehlt.epd"), ordner.file("fehlt.out")}));
    EXPECT_TRUE(r.expect("--CSVN: cannot open \"" + ordner.file("fehlt.epd") + "\""));
    auto f = r.readUntilExit();
    EXPECT_EQ(f.code, 1);
    EXPECT_FALSE(std::filesystem::exists(ordner.file("fehlt.out")));
}

class EpdRunner : public test::Tabellen {};

TEST_F(EpdRunner, ReaderCutsAndSplitsLongLines)
{
    enginetest::ScratchDir ordner;
    const std::string lang(600, 'x');
    const std::string mittel(95, 'y');
    const std::string datei = ordner.write("lang.epd", lang + "\n" + mittel + " \t\r\nkurz\n");
    EpdLeser_t leser;
    leser.datei = std::fopen(datei.c_str(), "r");
    ASSERT_NE(leser.datei, nullptr);
    struct Fall {
        int nummer;
        std::string text;
    };
    const Fall faelle[] = {
        {1, std::string(91, 'x')},  // first 499 characters of the long line, cut
        {2, std::string(91, 'x')},  // its remaining 101 characters count as a line of their own
        {3, std::string(91, 'y')},
        {4, "kurz"},
    };
    for (const Fall& f : faelle) {
        EpdZeile_t z;
        ASSERT_TRUE(EpdLesen(leser, z));
        EXPECT_EQ(z.nummer, f.nummer);
        EXPECT_EQ(std::string(z.text), f.text);
    }
    EpdZeile_t z;
    EXPECT_FALSE(EpdLesen(leser, z));
    std::fclose(leser.datei);
}

TEST_F(EpdRunner, WriterKeepsLineOrderAndFlushesTheLowestSixty)
{
    enginetest::ScratchDir ordner;
    auto satz = [](int n) {
        EpdZeile_t z;
        z.nummer = n;
        std::snprintf(z.text, sizeof z.text, "line %d", n);
        std::snprintf(z.ergebnis, sizeof z.ergebnis, "m%d", n);
        return z;
    };
    struct Fall {
        const char* name;
        std::vector<int> folge;        // arrival order
        std::vector<std::size_t> nach; // lines in the file after each arrival
    };
    std::vector<int> vertauscht = {2, 1}, langsam;
    for (int n = 3; n <= 150; ++n)
        vertauscht.push_back(n);
    for (int n = 1; n <= 150; ++n)
        if (n != 5)
            langsam.push_back(n);
    langsam.push_back(5);
    const Fall faelle[] = {
        // The 101st kept result sends out the lowest 60.
        {"first two swapped", vertauscht, {}},
        // Line 5 is slow: nothing after line 4 goes out before it arrives, however many wait.
        {"slow line 5", langsam, {}},
    };
    for (const Fall& f : faelle) {
        const std::string datei = ordner.file(std::string(f.name) + ".epd");
        std::ofstream strom(datei);
        EpdSchreiber_t schreiber;
        schreiber.datei = &strom;
        std::vector<std::size_t> geschrieben;
        for (int n : f.folge) {
            EpdSchreiben(schreiber, satz(n));
            strom.flush();
            geschrieben.push_back(Zeilen(Lesen(datei)).size());
        }
        EpdSchreiberSchliessen(schreiber);
        strom.close();
        const std::vector<std::string> zeilen = Zeilen(Lesen(datei));
        ASSERT_EQ(zeilen.size(), 150u) << f.name;
        for (int n = 1; n <= 150; ++n)
            EXPECT_EQ(zeilen[std::size_t(n - 1)], "line " + std::to_string(n) + " bm m" + std::to_string(n)) << f.name;
        if (f.folge[0] == 2) {
            EXPECT_EQ(geschrieben[99], 0u);
            EXPECT_EQ(geschrieben[100], 60u);
            EXPECT_EQ(geschrieben[149], 60u);
        } else {
            EXPECT_EQ(geschrieben[99], 0u);
            EXPECT_EQ(geschrieben[100], 4u);  // over 100 kept: lines 1 to 4 go out
            EXPECT_EQ(geschrieben[148], 4u);
            EXPECT_EQ(geschrieben[149], 64u); // line 5 arrives: 5 to 64
        }
    }
}

TEST_F(EpdRunner, HundredFiftyLinesKeepTheirOrder)
{
    enginetest::ScratchDir ordner;
    std::string text, erwartet;
    for (int n = 0; n < 150; ++n) {
        const auto& [epd, zug] = MattInEins[n % 4];
        const std::string zeile = std::string(epd) + " c0 \"" + std::to_string(n) + "\";";
        text += zeile + "\n";
        erwartet += zeile.substr(0, 91) + " bm " + zug + "\n";
    }
    const std::string ein = ordner.write("viele.epd", text), aus = ordner.file("viele.out");
    Buchsuche_t klein = EpdVorgabe();
    klein.knotenZeit = 100000;
    EXPECT_EQ(EpdLauf(ein, aus, klein), 0);
    EXPECT_EQ(Lesen(aus), erwartet);
}

} // namespace
} // namespace pelgrave
