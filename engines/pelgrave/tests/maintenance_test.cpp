// Maintenance commands ("time ...", "book ...") and the test-position tool.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/maintenance.h"
#include "app/uci_output.h"
#include "board/move_text.h"
#include "book/book_file.h"
#include "book/book_statistics.h"
#include "moves/legal.h"
#include "batch/test_positions.h"
#include "moves/state.h"
#include "program_test_util.h"
#include "search/random_player.h"
#include "search/time_net.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

using test::Zeilen;

TEST(Maintenance, ArgumentsEndAtTheFirstKeyword)
{
    struct Fall {
        const char* text;
        std::vector<const char*> enden;
        std::optional<std::string> erwartet;
    };
    const std::string lang1023(1023, 'a'), lang1024(1024, 'a'), langWert = lang1024 + " value 1";
    const Fall faelle[] = {
        {"  games.pgn  value 500 CalcELO", {" value ", " CalcELO"}, "games.pgn"},
        {"games.pgn CalcELO value 5", {" value ", " CalcELO"}, "games.pgn"},
        {"my games.pgn", {" value "}, "my games.pgn"},
        {"out.opn width 20 threshold 100", {" width ", " threshold "}, "out.opn"},
        {"   ", {}, ""},
        {lang1023.c_str(), {}, lang1023},
        {lang1024.c_str(), {}, std::nullopt},
        {langWert.c_str(), {" value "}, std::nullopt},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ArgumentHolen(f.text, f.enden), f.erwartet) << f.text;
}

TEST(Maintenance, CountsTakeThousandsAndMillions)
{
    const std::pair<const char*, std::int64_t> faelle[] = {
        {"2M", 2000000}, {" 5k", 5000}, {"7K hash 3", 7000}, {"12", 12}, {"-3m", -3000000}, {"x", 0}, {"", 0},
    };
    for (const auto& [text, wert] : faelle)
        EXPECT_EQ(AnzahlLesen(text), wert) << text;
}

// The time net's trainer over the protocol: its messages come on standard error.
class TimeCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::StartenMitFehlern(p, {}, ordner.path().string()));
        p.send("uci");
        ASSERT_TRUE(p.expect("uciok"));
        std::ofstream aus(ordner.file("samples.txt"));
        for (int i = 0; i < 12; ++i) {
            for (int k = 0; k < 16; ++k)
                aus << (k == i % 16 ? 1 : 0) << ' ';
            aus << "0.25 " << (i % 3) * 0.1 << '\n';
        }
    }
    // Lines up to the next "readyok".
    std::vector<std::string> BisBereit()
    {
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok"));
        return p.before();
    }
    enginetest::ScratchDir ordner;
    EngineProcess p;
};

TEST_F(TimeCommand, InitAddLearnWriteAndRead)
{
    // Before a trainer exists "learn" does nothing at all.
    p.send("time learn 5");
    EXPECT_TRUE(BisBereit().empty());
    p.send("time init 8 add samples.txt");
    EXPECT_TRUE(BisBereit().empty());
    p.send("time learn 200 write net.txt");
    const std::vector<std::string> zeilen = BisBereit();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_TRUE(std::regex_match(zeilen[0], std::regex("info string Mittlerer Fehler [0-9]+\\.[0-9]{6}"))) << zeilen[0];

    // The written net has 8 inner nodes and loads.
    ZeitnetzTrainer_t trainer;
    std::ostringstream meldungen;
    trainer.FehlerStrom(meldungen);
    ASSERT_TRUE(trainer.Lesen(ordner.file("net.txt")));
    EXPECT_EQ(trainer.Netz().AnzahlGewichte(), 16u * 8 + 9 + 8);

    // "read" makes a trainer when there is none; a missing file says so and keeps the net.
    p.send("time delete");
    p.send("time read net.txt");
    p.send("time write copy.txt");
    p.send("time read x.txt");
    EXPECT_EQ(BisBereit(), (std::vector<std::string>{"info string error reading file: x.txt"}));
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("copy.txt")),
              enginetest::ScratchDir::read(ordner.file("net.txt")));
    p.send("time add missing.txt");
    EXPECT_EQ(BisBereit(), (std::vector<std::string>{"info string file not found: missing.txt"}));
    // After "delete" at the end of a line nothing is left to learn from.
    p.send("time delete");
    p.send("time learn 3");
    EXPECT_TRUE(BisBereit().empty());
}

TEST(BookCommand, EntropyAndBookEnds)
{
    enginetest::ScratchDir ordner;
    ordner.write("two.opn", "e2e4 2 * d2d4 2 * * -1");
    ordner.write("ends.opn", "e2e4 1 e7e5 1 * c7c5 3 * * * -1");
    ordner.write("one.opn", "e2e4 1 e7e5 1 * * * -1");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    p.send("book entropy two.opn");
    EXPECT_TRUE(p.expect("info string book entropy 1.00"));
    p.send("book entropy missing.opn");
    EXPECT_TRUE(p.expect("info string book entropy 0.00"));
    // One line of single moves: every weight is 1, no choice, no entropy (not "-0.00").
    p.send("book entropy one.opn");
    auto zeile = p.expectPrefix("info string book entropy ");
    ASSERT_TRUE(zeile);
    EXPECT_EQ(*zeile, "info string book entropy 0.00");
    p.send("book positions ends.opn out ends.txt");
    p.send("book positions ends.opn");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("ends.txt")),
              "1 rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
}

// A PGN game with the seven tags.
std::string Partie(const std::string& zuege, const char* ergebnis, const std::string& fen = "")
{
    std::string t = "[Event \"t\"]\n[Site \"t\"]\n[Date \"2000.01.01\"]\n[Round \"1\"]\n[White \"a\"]\n[Black \"b\"]\n";
    t += std::string("[Result \"") + ergebnis + "\"]\n";
    if (!fen.empty())
        t += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
    return t + "\n" + zuege + " " + ergebnis + "\n\n";
}

// Games of 40 plies in coordinate moves: a fixed opening, then moves of a seeded generator that
// never return to a position met before.
std::string Zufallspartien(int anzahl, std::uint32_t saat)
{
    StartInit();
    Zufall_t z;
    ZufallStarten(z, saat);
    const char* ergebnisse[] = {"1-0", "0-1", "1/2-1/2"};
    std::string pgn;
    for (int n = 0; n < anzahl; ++n) {
        Stellung_t s{};
        StellungsInfo_t info[2];
        StellungSetzen(nullptr, info[0], s);
        std::set<std::uint64_t> gesehen{info[0].schluessel};
        std::string zuege = "e2e4 e7e5 g1f3 b8c6";
        for (const char* t : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
            const int i = int(gesehen.size() - 1) % 2;
            ZugImSpiel(info[i], info[1 - i], ZugVonText(t, s), s);
            gesehen.insert(info[1 - i].schluessel);
        }
        for (int ply = 4; ply < 40; ++ply) {
            const int i = ply % 2;
            Zug_t liste[WurzelPlatz];
            Zug_t* ende = WurzelZuege(nullptr, s, liste, false);
            std::vector<Zug_t> neu;
            for (Zug_t* m = liste; m < ende; ++m) {
                Stellung_t kopie = s;
                StellungsInfo_t nach;
                if (ZugImSpiel(info[i], nach, *m, kopie) && !gesehen.count(nach.schluessel))
                    neu.push_back(*m);
            }
            if (neu.empty())
                break;
            const Zug_t zug = neu[ZufallWort(z) % neu.size()];
            char text[ZugTextGroesse];
            zuege += std::string(" ") + ZugAlsText(zug, s, text);
            ZugImSpiel(info[i], info[1 - i], zug, s);
            gesehen.insert(info[1 - i].schluessel);
        }
        pgn += Partie(zuege, ergebnisse[n % 3]);
    }
    return pgn;
}

// The book builder over the protocol.
class BookBuilderCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner.write("games.pgn", Zufallspartien(12, 5));
        ASSERT_TRUE(test::StartenMitFehlern(p, {}, ordner.path().string()));
        p.send("uci");
        ASSERT_TRUE(p.expect("uciok"));
    }
    std::vector<std::string> Befehle(const std::vector<std::string>& zeilen)
    {
        for (const std::string& z : zeilen)
            p.send(z);
        p.send("isready");
        EXPECT_TRUE(p.expect("readyok", enginetest::scaled(60000ms)));
        return p.before();
    }
    std::string Datei(const std::string& name) const { return enginetest::ScratchDir::read(ordner.file(name)); }
    bool Da(const std::string& name) const { return std::filesystem::exists(ordner.file(name)); }
    enginetest::ScratchDir ordner;
    EngineProcess p;
};

TEST_F(BookBuilderCommand, AddWriteReadAndDelete)
{
    EXPECT_TRUE(Befehle({"book add games.pgn value 500 CalcELO", "book writemem mem.bin",
                         "book write out.opn threshold 3000 width 25"})
                    .empty());
    const std::string buch = Datei("out.opn");
    ASSERT_FALSE(buch.empty());
    Buchdatei_t geladen;
    geladen.dateiname = ordner.file("out.opn");
    ASSERT_TRUE(BuchdateiLaden(geladen)) << buch;
    EXPECT_FALSE(geladen.eintraege.empty()) << buch;
    EXPECT_EQ(buch.rfind("e2e4", buch.find_first_not_of(' ')), buch.find_first_not_of(' ')) << buch;

    // "write" gave the statistics away: a second one has nothing to write.
    Befehle({"book write again.opn"});
    EXPECT_FALSE(Da("again.opn"));
    // The binary image brings them back; "write960" and a word run on after "write" write
    // nothing and keep them; then the same book comes out.
    Befehle({"book readmem mem.bin", "book write960 x.opn", "book writex.opn", "book writeEPD epd.opn"});
    EXPECT_FALSE(Da("x.opn"));
    EXPECT_FALSE(Da("writex.opn"));
    EXPECT_EQ(Datei("epd.opn"), buch);
    // Lower threshold: a larger book from the same statistics.
    Befehle({"book readmem mem.bin", "book write small.opn threshold 100 width 25"});
    EXPECT_GT(Datei("small.opn").size(), buch.size());

    Befehle({"book readmem mem.bin", "book delete", "book write gone.opn"});
    EXPECT_FALSE(Da("gone.opn"));
    const std::vector<std::string> fehlt = Befehle({"book add missing.pgn value 5"});
    ASSERT_EQ(fehlt.size(), 1u);
    EXPECT_NE(fehlt[0].find("Cannot open file"), std::string::npos) << fehlt[0];
}

TEST_F(BookBuilderCommand, AnalysedPositionsBecomeABook)
{
    ordner.write("in.txt", std::string("1 ") + test::StartFen + "\n");
    Befehle({"book makepos in.txt out made.txt nodes 2k hash 1"});
    std::istringstream zeile(Datei("made.txt"));
    std::string zug, fen;
    int wert = 0;
    ASSERT_TRUE(zeile >> zug >> wert) << Datei("made.txt");
    Befehle({"book addpos made.txt value 9000", "book write pos.opn threshold 1000 width 25"});
    EXPECT_NE(Datei("pos.opn").find(zug), std::string::npos) << Datei("pos.opn");
}

// Which objects the command lines leave behind.
TEST(MaintenanceState, CommandsMakeKeepAndDropTheirObjects)
{
    StartInit();
    enginetest::ScratchDir ordner(enginetest::ScratchDir::Enter::yes);
    Wartung_t w;
    TestAusgabe_t ausgabe;
    struct Fall {
        const char* zeile;
        bool buch, gesperrt, trainer;
    };
    const Fall faelle[] = {
        {"book lock", false, false, false},
        {"time learn 3", false, false, false},
        {"time read net.txt", false, false, true},
        {"time delete", false, false, false},
        {"time init 3", false, false, true},
        {"time delete\r", false, false, false},
        {"book readmem nothing.bin", true, false, false},
        {"book lock", true, true, false},
        {"book add a.pgn lock", true, true, false}, // " lock" comes first
        {"book unlock", true, false, false},
        {"book writex", true, false, false},
        {"book write", true, false, false},
        {"book write960 x.opn", true, false, false},
        {"book write no/such/dir/x.opn", true, false, false}, // nothing written: kept
        {"book writemem m.bin", true, false, false},
        {"book delete", false, false, false},
        {"book addpos nothing.txt", true, false, false},
        {"book write ok.opn", false, false, false},
        {"book add none.pgn", true, false, false},
        {"book deleted", true, false, false}, // not a delete request
        {"book delete now", false, false, false},
        {"book add none.pgn", true, false, false},
        {"book x delete ", false, false, false},
    };
    std::ostringstream stumm;
    for (const Fall& f : faelle) {
        ::testing::internal::CaptureStderr();
        if (!std::strncmp(f.zeile, "book", 4))
            BuchBefehl(w, ausgabe, f.zeile);
        else
            ZeitBefehl(w, f.zeile);
        ::testing::internal::GetCapturedStderr();
        if (w.trainer)
            w.trainer->FehlerStrom(stumm);
        EXPECT_EQ(w.buch != nullptr, f.buch) << f.zeile;
        EXPECT_EQ(w.buch && w.buch->gesperrt, f.gesperrt) << f.zeile;
        EXPECT_EQ(w.trainer != nullptr, f.trainer) << f.zeile;
    }
    EXPECT_TRUE(std::filesystem::exists("ok.opn"));
    EXPECT_TRUE(std::filesystem::exists("m.bin"));
    EXPECT_FALSE(std::filesystem::exists("x.opn"));
}

// Test positions.

// Two openings of 40 plies, a short game and one without a result; game 1 is always skipped.
const char* const LangWeiss =
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
    "10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 16. d5 c4 17. Bg5 h6 "
    "18. Be3 Nc5 19. Qd2 h5 20. Bg5 Be7";
const char* const LangSchwarz =
    "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 8. cxd5 Nxd5 9. Bxe7 Qxe7 "
    "10. Nxd5 exd5 11. Rc1 Be6 12. Qa4 c5 13. Qa3 Rc8 14. Bb5 a6 15. dxc5 bxc5 16. O-O Qa7 17. Be2 Nd7 "
    "18. Nd4 Qb8 19. Nxe6 fxe6 20. e4 d4";


std::string Fixture()
{
    return Partie(LangWeiss, "1-0") +                       // 1: skipped by the skip count
           Partie(LangWeiss, "*") +                         // 2: no result
           Partie("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1-0") + // 3: too short
           Partie(LangWeiss, "1-0") +                       // 4
           Partie(LangSchwarz, "0-1");                      // 5
}

class TestPositions : public test::Tabellen {
protected:
    void SetUp() override
    {
        test::Tabellen::SetUp();
        pgn = ordner.write("games.pgn", Fixture());
        ergebnis = ordner.file("results.txt");
        steuer = ordner.file("ctl.txt");
        einstellung.vorgabe.knotenZeit = 20000;
        einstellung.vorgabe.hash = 1;
        ausgabe = std::tmpfile();
        einstellung.aus = ausgabe;
    }
    void TearDown() override { std::fclose(ausgabe); }
    void Steuerung(int skip) { ordner.write("ctl.txt", ergebnis + "\n" + std::to_string(skip) + "\n" + pgn + "\n"); }
    // The per-game lines printed since the last call.
    std::vector<std::string> Partien()
    {
        std::fflush(ausgabe);
        std::rewind(ausgabe);
        std::string text;
        for (int c; (c = std::fgetc(ausgabe)) != EOF;)
            text += char(c);
        std::fclose(ausgabe);
        ausgabe = std::tmpfile();
        einstellung.aus = ausgabe;
        return Zeilen(text);
    }
    enginetest::ScratchDir ordner;
    std::string pgn, ergebnis, steuer;
    TestposEinstellung_t einstellung;
    std::FILE* ausgabe = nullptr;
};

TEST_F(TestPositions, SkippedGamesResultLinesAndNoDuplicates)
{
    Steuerung(0);
    ProzessZufallStarten(4711);
    TestpositionenLaufen(steuer, einstellung);
    const std::string kopf = "<" + ergebnis + ">: Partie ";
    EXPECT_EQ(Partien(), (std::vector<std::string>{kopf + "     4", kopf + "     5"}));

    const std::vector<std::string> zeilen = Zeilen(enginetest::ScratchDir::read(ergebnis));
    ASSERT_FALSE(zeilen.empty());
    const std::regex format("([- 0-9]{7}[0-9])([- 0-9]{7}[0-9])( [- ][01]) (.+)");
    std::set<std::string> fens;
    for (const std::string& z : zeilen) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(z, m, format)) << z;
        const int ruhe = std::stoi(m[1]), such = std::stoi(m[2]), res = std::stoi(m[3]);
        EXPECT_LT(std::abs(ruhe), 450000) << z;
        EXPECT_LE(std::abs(such), 450000) << z;
        EXPECT_GT(std::abs(such), 1) << z;
        Stellung_t s{};
        StellungsInfo_t info;
        ASSERT_TRUE(StellungSetzen(m[4].str().c_str(), info, s)) << z;
        EXPECT_EQ(test::Fen(s), m[4].str());
        // Game 4 was won by White, game 5 by Black: from the side to move's view.
        const bool weissAmZug = s.amZug == Weiss;
        const bool ausPartie4 = s.seite[Weiss].bb[Alle] & FeldBit(test::Sq("e4")); // only game 4 has a pawn on e4
        EXPECT_EQ(res, (ausPartie4 == weissAmZug) ? 1 : -1) << z;
        EXPECT_TRUE(fens.insert(m[4]).second) << "twice: " << z;
    }
    // The control file names the game of a written line.
    const std::vector<std::string> ctl = Zeilen(enginetest::ScratchDir::read(steuer));
    ASSERT_EQ(ctl.size(), 3u);
    EXPECT_EQ(ctl[0], ergebnis);
    EXPECT_TRUE(ctl[1] == "4" || ctl[1] == "5") << ctl[1];
    EXPECT_EQ(ctl[2], pgn);

    // Again from the start with the same numbers: every position is known, nothing is added.
    Steuerung(0);
    ProzessZufallStarten(4711);
    TestpositionenLaufen(steuer, einstellung);
    EXPECT_EQ(Zeilen(enginetest::ScratchDir::read(ergebnis)), zeilen);
    EXPECT_EQ(Partien().size(), 2u);

    // Other numbers may find new positions, never one already written.
    Steuerung(0);
    ProzessZufallStarten(99);
    TestpositionenLaufen(steuer, einstellung);
    std::set<std::string> alle;
    for (const std::string& z : Zeilen(enginetest::ScratchDir::read(ergebnis)))
        EXPECT_TRUE(alle.insert(z.substr(20)).second) << "twice: " << z;
    EXPECT_EQ(Partien().size(), 2u);

    // A skip count of 3 skips four games.
    Steuerung(3);
    TestpositionenLaufen(steuer, einstellung);
    EXPECT_EQ(Partien(), (std::vector<std::string>{kopf + "     5"}));
}

TEST_F(TestPositions, FewMenAndMissingFilesEndQuietly)
{
    // Five men or fewer: the game is dropped at once, nothing is searched or written.
    std::string zuege;
    for (int i = 1; i <= 16; ++i)
        zuege += std::to_string(i) + (i % 2 ? ". Kd1 Kd8 " : ". Ke1 Ke8 ");
    pgn = ordner.write("games.pgn", Partie(LangWeiss, "1-0") + Partie(zuege, "1/2-1/2", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    Steuerung(0);
    TestpositionenLaufen(steuer, einstellung);
    EXPECT_EQ(Partien(), (std::vector<std::string>{"<" + ergebnis + ">: Partie      2"}));
    EXPECT_EQ(enginetest::ScratchDir::read(ergebnis), "");
    EXPECT_EQ(Zeilen(enginetest::ScratchDir::read(steuer))[1], "0");

    TestpositionenLaufen(ordner.file("missing.txt"), einstellung);
    EXPECT_TRUE(Partien().empty());
}

TEST(TestPositionsProgram, CommandLineRunEndsWithZero)
{
    enginetest::ScratchDir ordner;
    const std::string pgn = ordner.write("games.pgn", Partie(LangWeiss, "1-0") + Partie(LangWeiss, "*"));
    ordner.write("ctl.txt", "results.txt\n0\n" + pgn + "\n");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {"--Testpos", "ctl.txt"}, ordner.path().string()));
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    EXPECT_TRUE(ende.lines.empty());
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("results.txt")), "");
}

} // namespace
} // namespace pelgrave
