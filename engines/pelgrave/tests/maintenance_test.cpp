// Maintenance commands ("time ...", "book ...") and the test-position tool.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/maintenance.h"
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
        EXPECT_TRUE(p.expect("readyok", 30000ms));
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
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    p.send("book entropy two.opn");
    EXPECT_TRUE(p.expect("info book entropy 1.00"));
    p.send("book entropy missing.opn");
    EXPECT_TRUE(p.expect("info book entropy 0.00"));
    p.send("book positions ends.opn out ends.txt");
    p.send("book positions ends.opn");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("ends.txt")),
              "1 rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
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

std::string Partie(const std::string& zuege, const char* ergebnis, const std::string& fen = "")
{
    std::string t = "[Event \"t\"]\n[Site \"t\"]\n[Date \"2000.01.01\"]\n[Round \"1\"]\n[White \"a\"]\n[Black \"b\"]\n";
    t += std::string("[Result \"") + ergebnis + "\"]\n";
    if (!fen.empty())
        t += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
    return t + "\n" + zuege + " " + ergebnis + "\n\n";
}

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
        einstellung.grenzen.Setzen(0, 0, 0, 0, 0, false, false, 0, 2);
        einstellung.hashMb = 1;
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
    RunTestPositions(steuer, einstellung);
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
    RunTestPositions(steuer, einstellung);
    EXPECT_EQ(Zeilen(enginetest::ScratchDir::read(ergebnis)), zeilen);
    EXPECT_EQ(Partien().size(), 2u);

    // Other numbers may find new positions, never one already written.
    Steuerung(0);
    ProzessZufallStarten(99);
    RunTestPositions(steuer, einstellung);
    std::set<std::string> alle;
    for (const std::string& z : Zeilen(enginetest::ScratchDir::read(ergebnis)))
        EXPECT_TRUE(alle.insert(z.substr(20)).second) << "twice: " << z;
    EXPECT_EQ(Partien().size(), 2u);

    // A skip count of 3 skips four games.
    Steuerung(3);
    RunTestPositions(steuer, einstellung);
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
    RunTestPositions(steuer, einstellung);
    EXPECT_EQ(Partien(), (std::vector<std::string>{"<" + ergebnis + ">: Partie      2"}));
    EXPECT_EQ(enginetest::ScratchDir::read(ergebnis), "");
    EXPECT_EQ(Zeilen(enginetest::ScratchDir::read(steuer))[1], "0");

    RunTestPositions(ordner.file("missing.txt"), einstellung);
    EXPECT_TRUE(Partien().empty());
}

TEST(TestPositionsProgram, CommandLineRunEndsWithZero)
{
    enginetest::ScratchDir ordner;
    const std::string pgn = ordner.write("games.pgn", Partie(LangWeiss, "1-0") + Partie(LangWeiss, "*"));
    ordner.write("ctl.txt", "results.txt\n0\n" + pgn + "\n");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {"--Testpos", "ctl.txt"}, ordner.path().string()));
    auto ende = p.readUntilExit(30000ms);
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    EXPECT_TRUE(ende.lines.empty());
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("results.txt")), "");
}

} // namespace
} // namespace pelgrave
