// Book computation: the width of a round, the choice probabilities, the position graph and its
// file, evaluation and job selection, the workers and the "--book" commands.
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "board/move_text.h"
#include "book/book_computation.h"
#include "book/book_file.h"
#include "book/book_search.h"
#include "book/computation_weights.h"
#include "book/pgn.h"
#include "moves/generate.h"
#include "moves/legal.h"
#include "test_util.h"
#include "testing/engine_process.h"

namespace pelgrave {
namespace {

TEST(BookComputation, WidthCounter)
{
    std::int32_t c = 1234;
    EXPECT_EQ(FehlerbreiteZeile(FehlerbreiteZiehen(c)), "Fehlerbreite 52.3081\n");
    EXPECT_EQ(c, 6797);
    EXPECT_NEAR(FehlerbreiteZiehen(c), 9.65, 0.01);
    EXPECT_EQ(BreitenZaehlerZurueck(c), 6797);
    EXPECT_EQ(BreitenZaehlerZurueck(6797), 1234);
    std::int32_t eins = 1, neun = 9000;
    EXPECT_NEAR(FehlerbreiteZiehen(eins), 230.26, 0.01);
    EXPECT_NEAR(FehlerbreiteZiehen(neun), 2.634, 0.001);
    std::set<std::int32_t> gesehen;
    c = 1234;
    for (int i = 0; i < 9000; ++i) {
        ASSERT_GE(c, 1);
        ASSERT_LE(c, 9000);
        gesehen.insert(c);
        FehlerbreiteZiehen(c);
    }
    EXPECT_EQ(gesehen.size(), 9000u);
    EXPECT_EQ(c, 1234);
}

TEST(BookComputation, ChoiceProbabilities)
{
    const double e1 = std::exp(-1.0);
    struct Fall {
        const char* text;
        std::vector<ZugAnteil_t> zuege;
        std::uint32_t zugAnzahl;
        std::vector<double> anteile; // in the order after sorting
    } faelle[] = {
        {"all moves known", {{5, false, 1}, {30, false, 0}}, 2, {1 / (1 + e1), e1 / (1 + e1)}},
        {"three moves missing, the second to a leaf", {{30, false, 0}, {5, true, 1}}, 5,
         {1 / (1 + e1 + 0.95 * e1), e1 / (1 + e1 + 0.95 * e1)}},
        {"one missing, no leaf", {{30, false, 0}, {5, false, 1}}, 3, {1 / (1.7 + e1), e1 / (1.7 + e1)}},
        {"count unknown", {{30, false, 0}}, 0x7fffffff, {1 / 1.95}},
        {"floor weight", {{0, false, 0}, {-600, false, 1}}, 2, {1 / (1 + std::exp(-20.0)), std::exp(-20.0) / (1 + std::exp(-20.0))}},
    };
    for (Fall& f : faelle) {
        AnteileBerechnen(f.zuege, 25.0, f.zugAnzahl);
        ASSERT_EQ(f.zuege.size(), f.anteile.size()) << f.text;
        for (std::size_t i = 0; i < f.anteile.size(); ++i)
            EXPECT_NEAR(f.zuege[i].anteil, f.anteile[i], 1e-12) << f.text << " " << i;
    }
    EXPECT_NEAR(faelle[0].zuege[0].anteil, 0.731, 0.001);
    EXPECT_EQ(faelle[0].zuege[0].nummer, 0) << "best first";
    EXPECT_NEAR(faelle[1].zuege[0].anteil, 0.582, 0.001);
    EXPECT_NEAR(faelle[1].zuege[1].anteil, 0.214, 0.001);
    EXPECT_NEAR(1 - faelle[1].zuege[0].anteil - faelle[1].zuege[1].anteil, 0.204, 0.001);
    EXPECT_GT(faelle[4].zuege[1].anteil, 0.0);

    // Equal values: the exchange order leaves them as they stand; a better later one moves up.
    std::vector<ZugAnteil_t> z = {{10, false, 0}, {20, false, 1}, {10, false, 2}, {20, false, 3}};
    AnteileBerechnen(z, 25.0, 4);
    std::vector<int> folge;
    for (const ZugAnteil_t& a : z)
        folge.push_back(a.nummer);
    EXPECT_EQ(folge, (std::vector<int>{1, 3, 2, 0}));
}


// Moves of a line in coordinate text from the start position.
std::vector<Zug_t> Zuege(const std::vector<std::string>& texte)
{
    Stellung_t s{};
    StellungsInfo_t info[2];
    StellungSetzen(nullptr, info[0], s);
    std::vector<Zug_t> zuege;
    int i = 0;
    for (const std::string& t : texte) {
        const Zug_t z = ZugVonText(t.c_str(), s);
        EXPECT_TRUE(ZugImSpiel(info[i], info[1 - i], z, s)) << t;
        zuege.push_back(z);
        i = 1 - i;
    }
    return zuege;
}

// The pair and state after a line.
struct Nach {
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    explicit Nach(const std::vector<std::string>& texte)
    {
        Zustandspaar_t z[2];
        PaarGrundstellung(paar);
        PaarZustand(z[0], paar);
        int i = 0;
        for (const std::string& t : texte) {
            PaarRuecknahme_t r;
            PaarRuecknahmeVorbereiten(r, paar);
            EXPECT_TRUE(PaarZugZiehen(ZugVonText(t.c_str(), paar.normal), r, z[i], paar, z[1 - i])) << t;
            i = 1 - i;
        }
        zustand = z[i];
    }
    std::uint64_t Schluessel() const { return zustand.schluessel; }
    // A stored move word (White-to-move frame) of a move text of this position.
    Zug_t Gespeichert(const char* text) const { return ZugWeissSicht(ZugVonText(text, paar.normal), zustand.seite); }
    std::string WeissFen() const
    {
        char fen[FenPufferGroesse];
        return FenSchreiben(zustand.seite == Weiss ? paar.normal : paar.spiegel, fen);
    }
};

// The legal moves of the start position in generation order, as text.
std::vector<std::string> StartzugTexte()
{
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    Zug_t liste[MaxZuege];
    std::vector<std::string> texte;
    for (Zug_t* m = liste; m < ErzeugeZuege(liste, s, info); ++m)
        if (ZugIstLegal(info, s, *m)) {
            char t[ZugTextGroesse];
            texte.push_back(ZugAlsText(*m, s, t));
        }
    return texte;
}

std::vector<std::string> Zeilen(const std::string& text)
{
    std::vector<std::string> zeilen;
    std::istringstream ein(text);
    for (std::string z; std::getline(ein, z);)
        zeilen.push_back(z);
    return zeilen;
}

int BuchArgs(std::vector<const char*> args)
{
    args.insert(args.begin(), {"pelgrave", "--book"});
    return BuchBerechnen(int(args.size()), args.data());
}

// Every test starts in a fresh folder of its own (the graph file lives in the working folder).
class Buchgraph : public test::Tabellen {
protected:
    void SetUp() override
    {
        test::Tabellen::SetUp();
        ordner = std::make_unique<enginetest::ScratchDir>(enginetest::ScratchDir::Enter::yes);
    }
    void TearDown() override { ordner.reset(); }
    // A graph built without messages.
    std::unique_ptr<Buchberechnung_t> Neu()
    {
        ::testing::internal::CaptureStderr();
        auto b = std::make_unique<Buchberechnung_t>();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ZufallStarten(b->zufall, 99);
        return b;
    }
    std::string Pruefen(Buchberechnung_t& b, bool& gut)
    {
        ::testing::internal::CaptureStderr();
        gut = b.BaumPruefen();
        return ::testing::internal::GetCapturedStderr();
    }
    std::unique_ptr<enginetest::ScratchDir> ordner;
};

TEST_F(Buchgraph, NewGraphIsTheStartPositionAndItsChildren)
{
    auto b = Neu();
    ASSERT_EQ(b->baum.size(), 21u);
    const Buchknoten_t* wurzel = b->Knoten(b->StartSchluessel());
    ASSERT_NE(wurzel, nullptr);
    EXPECT_EQ(wurzel->zugAnzahl, 20);
    ASSERT_EQ(wurzel->zuege.size(), 20u);
    const Nach start({});
    std::vector<std::string> texte;
    for (const Buchzug_t& z : wurzel->zuege) {
        const Buchknoten_t* kind = b->Knoten(z.ziel);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->zuege.empty());
        EXPECT_EQ(kind->status, 0);
        EXPECT_EQ(kind->zugAnzahl, 0);
        char t[ZugTextGroesse];
        texte.push_back(ZugAlsText(z.zug, start.paar.normal, t));
    }
    EXPECT_EQ(texte, StartzugTexte());
    EXPECT_FALSE(std::filesystem::exists(BuchberechnungDatei));
}

TEST_F(Buchgraph, MirroredPositionsShareANode)
{
    const Nach e4({"e2e4"});
    Stellungspaar_t zwilling;
    ASSERT_TRUE(PaarAusFen(zwilling, "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    Zustandspaar_t z;
    PaarZustand(z, zwilling);
    EXPECT_EQ(e4.Schluessel(), z.schluessel);

    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"e2e4", "e7e5"}), 1);
    const Buchknoten_t* k = b->Knoten(e4.Schluessel());
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->zuege.size(), 1u);
    EXPECT_EQ(k->zuege[0].zug, Nach({}).Gespeichert("e2e4")) << "1... e5 is stored as the move word of e2-e4";
    EXPECT_EQ(k->zuege[0].ziel, Nach({"e2e4", "e7e5"}).Schluessel());
    EXPECT_EQ(b->Knoten(k->zuege[0].ziel)->zugAnzahl, ZugAnzahlUnbekannt);
}

TEST_F(Buchgraph, GameImportAddsNPlies)
{
    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"d2d4", "d7d5", "c2c4"}), 2);
    const std::size_t vorher = b->baum.size();
    EXPECT_EQ(vorher, 23u);
    // The first three moves are known: n = 1 adds the fourth and its target.
    b->PartieHinzufuegen(nullptr, Zuege({"d2d4", "d7d5", "c2c4", "e7e6", "b1c3"}), 1);
    EXPECT_EQ(b->baum.size(), vorher + 1);
    const Nach c4({"d2d4", "d7d5", "c2c4"});
    EXPECT_TRUE(b->ZugVorhanden(c4.Schluessel(), c4.Gespeichert("e7e6")));
    EXPECT_NE(b->Knoten(Nach({"d2d4", "d7d5", "c2c4", "e7e6"}).Schluessel()), nullptr);
    EXPECT_EQ(b->Knoten(Nach({"d2d4", "d7d5", "c2c4", "e7e6", "b1c3"}).Schluessel()), nullptr);
    EXPECT_FALSE(b->ZugVorhanden(0x1234, 1));

    // The pgn command: a "time" termination is skipped.
    const std::string tags = "[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n";
    const std::string pgn = tags + "[Termination \"time\"]\n1. g2g3 1-0\n" + tags + "1. b2b3 e7e5 1-0\n";
    ordner->write("g.pgn", pgn);
    ASSERT_TRUE(b->PgnEinlesen("g.pgn", 1));
    EXPECT_EQ(b->Knoten(Nach({"g2g3"}).Schluessel())->zuege.size(), 0u);
    EXPECT_EQ(b->Knoten(Nach({"b2b3"}).Schluessel())->zuege.size(), 1u);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(b->PgnEinlesen("missing.pgn", 1));
    ::testing::internal::GetCapturedStderr();
}

TEST_F(Buchgraph, SaveAndLoadReproduceEveryField)
{
    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"e2e4", "c7c5", "g1f3", "d7d6"}), 3);
    b->breitenZaehler = 4321;
    int i = 0;
    for (auto& [k, knoten] : b->baum) {
        knoten.wert = 17 * i - 100;
        knoten.status = std::uint8_t((i % 2 ? KnotenBewertet : 0) | (i % 3 ? KnotenOffen : 0));
        knoten.erreichbarkeit = 3.5;
        for (Buchzug_t& z : knoten.zuege)
            z.anteil = 0.125 * ++i;
        ++i;
    }
    ASSERT_TRUE(b->Speichern());
    EXPECT_FALSE(std::filesystem::exists(std::string(BuchberechnungDatei) + ".tmp"));
    auto c = Neu();
    EXPECT_EQ(c->breitenZaehler, 4321);
    ASSERT_EQ(c->baum.size(), b->baum.size());
    for (auto x = b->baum.begin(), y = c->baum.begin(); x != b->baum.end(); ++x, ++y) {
        EXPECT_EQ(x->first, y->first);
        EXPECT_EQ(x->second.wert, y->second.wert);
        EXPECT_EQ(x->second.zugAnzahl, y->second.zugAnzahl);
        EXPECT_EQ(x->second.status, y->second.status);
        EXPECT_EQ(y->second.erreichbarkeit, 0.0);
        ASSERT_EQ(x->second.zuege.size(), y->second.zuege.size());
        for (std::size_t j = 0; j < x->second.zuege.size(); ++j) {
            EXPECT_EQ(x->second.zuege[j].ziel, y->second.zuege[j].ziel);
            EXPECT_EQ(x->second.zuege[j].anteil, y->second.zuege[j].anteil);
            EXPECT_EQ(x->second.zuege[j].zug, y->second.zuege[j].zug);
        }
    }
    // Layout: counter, count, records of 24 bytes plus 24-byte moves.
    const std::string bytes = enginetest::ScratchDir::read(BuchberechnungDatei);
    std::size_t zuege = 0;
    for (const auto& [k, knoten] : b->baum)
        zuege += knoten.zuege.size();
    EXPECT_EQ(bytes.size(), 8 + 24 * b->baum.size() + 24 * zuege);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xe1\x10\0\0", 4));
}

std::string Wort32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST_F(Buchgraph, DamagedFilesKeepCompleteRecords)
{
    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"e2e4", "e7e5"}), 1);
    ASSERT_TRUE(b->Speichern());
    const std::string bytes = enginetest::ScratchDir::read(BuchberechnungDatei);
    // The last record (the largest key) loses its last byte.
    ordner->write("kurz.bin", bytes.substr(0, bytes.size() - 1));
    ::testing::internal::CaptureStderr();
    Buchberechnung_t c("kurz.bin");
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(c.Laden());
    std::set<std::uint64_t> erwartet, geladen;
    for (const auto& [k, knoten] : b->baum)
        erwartet.insert(k);
    erwartet.erase(std::prev(erwartet.end()));
    for (const auto& [k, knoten] : c.baum)
        geladen.insert(k);
    EXPECT_EQ(geladen, erwartet);

    // A move count above 256 is refused.
    const std::string kopf = Wort32(1234) + Wort32(1);
    const std::string satz = std::string(8, '\5') + Wort32(0) + Wort32(0) + Wort32(0);
    ordner->write("viele.bin", kopf + satz.substr(0, 20) + Wort32(257) + std::string(24 * 257, '\0'));
    ::testing::internal::CaptureStderr();
    Buchberechnung_t d("viele.bin");
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(d.Laden());
    EXPECT_TRUE(d.baum.empty());

    // A file without the start position: the new graph's start is restored beside what was read.
    ordner->write("ohne.bin", kopf + satz + Wort32(0));
    auto e = std::make_unique<Buchberechnung_t>("ohne.bin");
    EXPECT_EQ(e->baum.size(), 22u);
    ASSERT_NE(e->Knoten(e->StartSchluessel()), nullptr);
    EXPECT_EQ(e->Knoten(e->StartSchluessel())->zuege.size(), 20u);
    EXPECT_NE(e->Knoten(0x0505050505050505ull), nullptr);
}

TEST_F(Buchgraph, CheckReportsAndCorrects)
{
    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"e2e4", "e7e5", "g1f3"}), 3);
    bool gut = false;
    EXPECT_EQ(Pruefen(*b, gut), "");
    EXPECT_TRUE(gut);

    const Nach e4({"e2e4"});
    Buchknoten_t* k = b->Knoten(e4.Schluessel());
    k->status |= KnotenGesperrt;
    EXPECT_EQ(Pruefen(*b, gut), "Gesperrte Position gefunden\nkorrigiert\n");
    EXPECT_FALSE(gut);
    EXPECT_EQ(k->status & KnotenGesperrt, 0);
    k->status |= KnotenBearbeitet;
    EXPECT_EQ(Pruefen(*b, gut), "Bearbeitete Position gefunden\n");
    EXPECT_FALSE(gut);
    EXPECT_EQ(k->status & KnotenBearbeitet, 0);

    // A duplicate move keeps the first entry.
    k->zuege.push_back(k->zuege[0]);
    const std::string fen = e4.WeissFen();
    const std::string ziel = std::to_string(k->zuege[0].ziel);
    EXPECT_EQ(Pruefen(*b, gut), "In Stellung " + fen + "\n\t Zug[0] = e7e5; Ziel = " + ziel + "\n\t Zug[1] = e7e5; Ziel = " +
                                    ziel + "\nkorrigiert\n");
    EXPECT_FALSE(gut);
    EXPECT_EQ(k->zuege.size(), 1u);
    // A null move is removed.
    k->zuege.insert(k->zuege.begin(), Buchzug_t{k->zuege[0].ziel + 1, 0.0, 0x0fffu});
    EXPECT_EQ(Pruefen(*b, gut), "Nullzug in " + fen + "\nkorrigiert\n");
    EXPECT_EQ(k->zuege.size(), 1u);
    // A complete node with fewer entries than legal moves is reported, not corrected.
    k->status |= KnotenVollstaendig;
    EXPECT_EQ(Pruefen(*b, gut), "19 fehlende Züge in vollständiger Stellung " + fen + "\n");
    EXPECT_TRUE(k->status & KnotenVollstaendig);
    k->status &= std::uint8_t(~KnotenVollstaendig);
    // A target that is not a node.
    const std::uint64_t alt = k->zuege[0].ziel;
    const Nach e5({"e2e4", "e7e5"});
    auto knoten = b->baum.extract(alt);
    EXPECT_EQ(Pruefen(*b, gut), "Stellung nicht gefunden " + e5.WeissFen() + "\n");
    EXPECT_FALSE(gut);
    b->baum.insert(std::move(knoten));
    EXPECT_EQ(Pruefen(*b, gut), "");
    EXPECT_TRUE(gut);
}

TEST_F(Buchgraph, PrintOfANewGraph)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuchArgs({"print"}), 0);
    const std::string fehler = ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> zeilen = Zeilen(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(fehler, "");
    ASSERT_EQ(zeilen.size(), 22u);
    EXPECT_EQ(zeilen[0], "Fehlerbreite 19.0303");
    EXPECT_EQ(zeilen[1], "Baumgröße: 21, Neue Knoten: 40 = 20*2 + 0");
    const std::vector<std::string> texte = StartzugTexte();
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(zeilen[i + 2], texte[i] + "* (0;5.000000%)");
    EXPECT_TRUE(std::filesystem::is_empty(ordner->path())) << "print saves nothing";
}

TEST_F(Buchgraph, ParameterErrors)
{
    const std::vector<std::vector<const char*>> falsch = {
        {"Threads"}, {"write"}, {"pgn"}, {"print", "x"}, {"printx"}, {"write", "a", "1", "2"}, {"Thread=3"}, {"pgn", "a", "1", "x"},
    };
    for (const auto& args : falsch) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(BuchArgs(args), -1) << args[0];
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Parameter error\n") << args[0];
    }
    EXPECT_TRUE(std::filesystem::is_empty(ordner->path()));
}

TEST_F(Buchgraph, PgnCommandKeepsTheFirstBackup)
{
    const std::string tags = "[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n";
    ordner->write("a.pgn", tags + "1. e2e4 e7e5 1-0\n");
    ordner->write("b.pgn", tags + "1. d2d4 d7d5 1-0\n");
    ordner->write("c.pgn", tags + "[Termination \"time\"]\n1. c2c4 c7c5 1-0\n");
    const std::string bak = std::string(BuchberechnungDatei) + ".bak";
    auto lauf = [](const char* datei, const char* n) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int r = n ? BuchArgs({"pgn", datei, n}) : BuchArgs({"pgn", datei});
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        return r;
    };
    EXPECT_EQ(lauf("a.pgn", nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(bak));
    const std::string erste = enginetest::ScratchDir::read(BuchberechnungDatei);
    EXPECT_EQ(lauf("b.pgn", "2"), 0);
    EXPECT_EQ(enginetest::ScratchDir::read(bak), erste) << "the previous file becomes the backup";
    const std::string zweite = enginetest::ScratchDir::read(BuchberechnungDatei);
    EXPECT_NE(zweite, erste);
    EXPECT_EQ(lauf("c.pgn", nullptr), 0);
    EXPECT_EQ(enginetest::ScratchDir::read(bak), erste) << "an existing backup is kept";
    EXPECT_EQ(enginetest::ScratchDir::read(BuchberechnungDatei), zweite) << "a time loss adds nothing";

    auto b = Neu();
    EXPECT_EQ(b->baum.size(), 21u + 1 + 1);
    EXPECT_NE(b->Knoten(Nach({"d2d4", "d7d5"}).Schluessel()), nullptr);
}

TEST_F(Buchgraph, EvaluationValuesAndOpenNodes)
{
    auto b = Neu();
    // After 1. e4: a single move (to a leaf) makes the node open; after 1. d4: two moves, one
    // to a leaf, do not.
    b->PartieHinzufuegen(nullptr, Zuege({"e2e4", "e7e5"}), 1);
    b->PartieHinzufuegen(nullptr, Zuege({"d2d4", "d7d5"}), 1);
    b->PartieHinzufuegen(nullptr, Zuege({"d2d4", "g8f6", "c2c4"}), 2);
    Buchknoten_t* e4 = b->Knoten(Nach({"e2e4"}).Schluessel());
    Buchknoten_t* d4 = b->Knoten(Nach({"d2d4"}).Schluessel());
    Buchknoten_t* e5 = b->Knoten(Nach({"e2e4", "e7e5"}).Schluessel());
    Buchknoten_t* d5 = b->Knoten(Nach({"d2d4", "d7d5"}).Schluessel());
    Buchknoten_t* c4 = b->Knoten(Nach({"d2d4", "g8f6", "c2c4"}).Schluessel());
    e5->wert = 40; // White to move after 1. e4 e5: Black's move is worth -40 to Black
    e5->status = KnotenBewertet;
    d5->wert = -10;
    d5->status = KnotenBewertet;
    c4->wert = 25;
    c4->status = KnotenBewertet;
    ::testing::internal::CaptureStdout();
    b->Neuberechnung();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Fehlerbreite 52.3081\n");
    EXPECT_EQ(b->breitenZaehler, 6797);
    EXPECT_EQ(e4->wert, -40);
    EXPECT_TRUE(e4->status & KnotenOffen);
    // After 1. d4: d5 is worth 10 to Black; Nf6 leads to a node whose single move c4 is worth
    // -25 to White, so Nf6 is worth 25 to Black. That node has one move, to a leaf: open.
    EXPECT_FALSE(d4->status & KnotenOffen);
    EXPECT_EQ(d4->zuege[0].ziel, Nach({"d2d4", "g8f6"}).Schluessel()) << "the better move first";
    EXPECT_TRUE(b->Knoten(Nach({"d2d4", "g8f6"}).Schluessel())->status & KnotenOffen);
    EXPECT_EQ(d4->wert, 25);
    EXPECT_FALSE(d4->status & KnotenBewertet) << "inner nodes hold the flag only during the walk";
    EXPECT_TRUE(e5->status & KnotenBewertet);
    EXPECT_FALSE(e5->status & KnotenOffen);
    // The root: 18 leaves without value (0), e4 worth 40 and d4 worth -25 to White.
    const Buchknoten_t* wurzel = b->Knoten(b->StartSchluessel());
    EXPECT_EQ(wurzel->wert, 40);
    EXPECT_EQ(wurzel->zuege[0].ziel, Nach({"e2e4"}).Schluessel());
    EXPECT_EQ(wurzel->zuege.back().ziel, Nach({"d2d4"}).Schluessel());
    double summe = 0;
    for (const Buchzug_t& z : wurzel->zuege)
        summe += z.anteil;
    EXPECT_NEAR(summe, 1.0, 1e-12) << "all 20 moves are in the graph";
    // Leaves without value are open.
    EXPECT_TRUE(b->Knoten(Nach({"a2a3"}).Schluessel())->status & KnotenOffen);
}

TEST_F(Buchgraph, RepetitionOnThePathIsADraw)
{
    auto b = Neu();
    // Knights out and back: the graph has a cycle through the start position.
    b->PartieHinzufuegen(nullptr, Zuege({"g1f3", "g8f6", "f3g1", "f6g8"}), 4);
    const Buchknoten_t* wurzel = b->Knoten(b->StartSchluessel());
    const Nach zurueck({"g1f3", "g8f6", "f3g1"});
    Buchknoten_t* k = b->Knoten(zurueck.Schluessel());
    ASSERT_EQ(k->zuege.size(), 1u);
    EXPECT_EQ(k->zuege[0].ziel, b->StartSchluessel());
    b->Knoten(Nach({"a2a3"}).Schluessel())->wert = -30; // 30 for White
    b->Knoten(Nach({"a2a3"}).Schluessel())->status = KnotenBewertet;
    ::testing::internal::CaptureStdout();
    b->Neuberechnung();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(wurzel->wert, 30);
    EXPECT_DOUBLE_EQ(k->zuege[0].anteil, 1.0 / 1.95) << "the only move (valued 0, a repetition) and unknown ones";
    EXPECT_EQ(k->wert, 0);
    EXPECT_EQ(b->Knoten(Nach({"g1f3"}).Schluessel())->wert, 0);

    // Reach on the cycle: every node gets a share, the cycle is finished ply by ply.
    ::testing::internal::CaptureStdout();
    b->AuftraegeFuellen();
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(k->erreichbarkeit, 0.0);
    EXPECT_GE(wurzel->erreichbarkeit, 100.0);
}

TEST_F(Buchgraph, ParentlessNodesGoOneRoundAtATime)
{
    auto b = Neu();
    const std::uint64_t waise = 0x77, kind = 0x78;
    b->baum[waise].zuege.push_back({kind, 1.0, Nach({}).Gespeichert("e2e4")});
    b->baum[kind];
    ::testing::internal::CaptureStdout();
    b->Neuberechnung();
    b->AuftraegeFuellen();
    EXPECT_EQ(b->Knoten(waise), nullptr);
    EXPECT_NE(b->Knoten(kind), nullptr);
    b->AuftraegeFuellen();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(b->Knoten(kind), nullptr);
    EXPECT_EQ(b->baum.size(), 21u);
    for (const auto& [k, knoten] : b->baum) {
        if (k != b->StartSchluessel()) {
            EXPECT_DOUBLE_EQ(knoten.erreichbarkeit, 5.0);
        }
    }
}

TEST_F(Buchgraph, SelectionEndsWhenNothingIsAdded)
{
    auto b = Neu();
    for (auto& [k, knoten] : b->baum)
        knoten.status = k == b->StartSchluessel() ? KnotenVollstaendig : KnotenVollstaendig | KnotenBewertet;
    ::testing::internal::CaptureStdout();
    b->neueRunde = true;
    Auftragsfach_t fach;
    ASSERT_TRUE(b->NaechsterAuftrag(fach));
    const std::vector<std::string> zeilen = Zeilen(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[1], "Baumgröße: 21, Neue Knoten: 0 = 0*2 + 0");
    EXPECT_EQ(fach.auftrag.schluessel, 0u);
    EXPECT_EQ(fach.auftrag.fen[0], 0) << "an empty job";
    EXPECT_EQ(fach.besitzer, b.get());
    EXPECT_TRUE(std::filesystem::exists(BuchberechnungDatei)) << "each round starts with a save";
    // All idle, nothing selected: empty jobs, no new round.
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(b->NaechsterAuftrag(fach));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fach.auftrag.schluessel, 0u);
    EXPECT_FALSE(b->neueRunde);
    b->anhalten = true;
    EXPECT_FALSE(b->NaechsterAuftrag(fach));
}

TEST_F(Buchgraph, JobQueueOrder)
{
    auto b = Neu();
    auto auftrag = [](std::uint64_t k, bool blatt) {
        Auftrag_t a;
        a.schluessel = k;
        a.blatt = blatt;
        return a;
    };
    b->AuftragEinreihen(auftrag(1, true));
    b->AuftragEinreihen(auftrag(2, false));
    b->AuftragEinreihen(auftrag(3, true));
    b->AuftragEinreihen(auftrag(4, false));
    b->AuftragEinreihen(auftrag(3, false)); // queued already
    std::vector<std::uint64_t> folge;
    for (auto it = b->auftraege.rbegin(); it != b->auftraege.rend(); ++it)
        folge.push_back(it->schluessel);
    EXPECT_EQ(folge, (std::vector<std::uint64_t>{3, 1, 2, 4})) << "leaves last-in first, then the others first-in first";
}

// A stub search for the workers: the first root move, a fixed score; records what it saw.
struct Stubsuche {
    std::mutex m;
    std::vector<std::vector<Zug_t>> wurzeln;
    std::atomic<int> aufrufe{0};
    std::int32_t wert = 30;
    Jobsuche_t Funktion()
    {
        return [this](const Stellung_t&, const Zug_t* von, const Zug_t* bis, Zug_t& zug, std::int32_t& w) {
            std::lock_guard<std::mutex> lock(m);
            wurzeln.emplace_back(von, bis);
            zug = *von;
            w = wert;
            ++aufrufe;
        };
    }
};

TEST_F(Buchgraph, LeafJobComesBackOnceForItsSecondMove)
{
    auto b = Neu();
    Stubsuche stub;
    b->suche = stub.Funktion();
    ::testing::internal::CaptureStdout();
    Auftragsfach_t fach;
    ASSERT_TRUE(b->NaechsterAuftrag(fach));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(b->auftraege.size(), 19u);
    ASSERT_EQ(fach.auftrag.blatt, 1);
    const std::uint64_t schluessel = fach.auftrag.schluessel;
    b->AuftragAnalysieren(fach);
    EXPECT_EQ(fach.zugAnzahl, 20);
    EXPECT_FALSE(fach.entschieden);
    ASSERT_NE(fach.zug, 0u);
    b->AuftragEinarbeiten(fach);
    const Buchknoten_t* k = b->Knoten(schluessel);
    ASSERT_EQ(k->zuege.size(), 1u);
    EXPECT_EQ(k->zugAnzahl, 20);
    const Buchknoten_t* ziel = b->Knoten(k->zuege[0].ziel);
    ASSERT_NE(ziel, nullptr);
    EXPECT_EQ(ziel->wert, -30);
    EXPECT_EQ(ziel->status, KnotenBewertet);
    // Back at the front, handed out after the 19 jobs queued.
    ASSERT_EQ(b->auftraege.size(), 20u);
    EXPECT_EQ(b->auftraege.front().schluessel, schluessel);
    EXPECT_EQ(b->auftraege.front().blatt, 0);
    for (int i = 0; i < 19; ++i) {
        ASSERT_TRUE(b->NaechsterAuftrag(fach));
        EXPECT_NE(fach.auftrag.schluessel, schluessel);
        EXPECT_EQ(fach.auftrag.blatt, 1);
        b->AuftragAnalysieren(fach);
        b->AuftragEinarbeiten(fach);
    }
    EXPECT_EQ(b->auftraege.size(), 20u) << "each leaf comes back once";
    ASSERT_TRUE(b->NaechsterAuftrag(fach));
    EXPECT_EQ(fach.auftrag.schluessel, schluessel);
    b->AuftragAnalysieren(fach);
    // The second search leaves out the first move and moves into known positions.
    const std::vector<Zug_t>& zweite = stub.wurzeln.back();
    EXPECT_EQ(std::count(zweite.begin(), zweite.end(), k->zuege[0].zug), 0);
    EXPECT_EQ(zweite.size(), 19u);
    b->AuftragEinarbeiten(fach);
    EXPECT_EQ(k->zuege.size(), 2u);
    EXPECT_EQ(b->auftraege.size(), 19u) << "not again";
}

TEST_F(Buchgraph, DecidedJobsAndTranspositions)
{
    auto b = Neu();
    Stubsuche stub;
    b->suche = stub.Funktion();
    struct Fall {
        const char* fen;
        std::int32_t wert;
    } faelle[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", -500000}, // mated
        {"8/8/8/8/8/5k2/5p2/5K2 w - -", 0},                                        // stalemate
        {"8/8/4k3/8/8/3KN3/8/8 w - -", 0},                                         // material draw
    };
    for (const Fall& f : faelle) {
        Stellungspaar_t paar;
        ASSERT_TRUE(PaarAusFen(paar, f.fen));
        Zustandspaar_t z;
        PaarZustand(z, paar);
        b->baum[z.schluessel];
        Auftragsfach_t fach;
        fach.auftrag.schluessel = z.schluessel;
        fach.auftrag.blatt = 1;
        std::snprintf(fach.auftrag.fen, sizeof fach.auftrag.fen, "%s", f.fen);
        b->AuftragAnalysieren(fach);
        EXPECT_TRUE(fach.entschieden) << f.fen;
        EXPECT_EQ(fach.wert, f.wert) << f.fen;
        EXPECT_EQ(fach.zug, 0u);
        b->AuftragEinarbeiten(fach);
        const Buchknoten_t* k = b->Knoten(z.schluessel);
        EXPECT_EQ(k->status, KnotenVollstaendig | KnotenBewertet) << f.fen;
        EXPECT_EQ(k->wert, f.wert);
        EXPECT_TRUE(b->auftraege.empty()) << "a complete node does not come back";
    }
    EXPECT_EQ(stub.aufrufe, 0);

    // 1. Nc3 Nf6 transposes by 2. Nf3 into 1. Nf3 Nf6 2. Nc3: the link is made without a search.
    b->PartieHinzufuegen(nullptr, Zuege({"g1f3", "g8f6", "b1c3"}), 3);
    b->PartieHinzufuegen(nullptr, Zuege({"b1c3", "g8f6"}), 2);
    const Nach p({"b1c3", "g8f6"});
    Auftragsfach_t fach;
    fach.auftrag.schluessel = p.Schluessel();
    std::snprintf(fach.auftrag.fen, sizeof fach.auftrag.fen, "%s", p.WeissFen().c_str());
    b->AuftragAnalysieren(fach);
    EXPECT_EQ(std::count(stub.wurzeln.back().begin(), stub.wurzeln.back().end(), ZugVonText("g1f3", p.paar.normal)), 0)
        << "a move into a known position is no candidate";
    b->AuftragEinarbeiten(fach);
    EXPECT_TRUE(b->ZugVorhanden(p.Schluessel(), p.Gespeichert("g1f3")));
    EXPECT_EQ(b->Knoten(p.Schluessel())->zuege.size(), 2u);
}

TEST_F(Buchgraph, WriteGivesTheBestMove99)
{
    auto b = Neu();
    Buchknoten_t* a3 = b->Knoten(Nach({"a2a3"}).Schluessel());
    Buchknoten_t* h3 = b->Knoten(Nach({"h2h3"}).Schluessel());
    a3->wert = -30; // worth 30 to White, the best
    a3->status = KnotenBewertet;
    h3->wert = 20; // worth -20: 50 worse
    h3->status = KnotenBewertet;
    ASSERT_TRUE(b->Speichern());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(BuchArgs({"write", "buch.opn"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Fehlerbreite 52.3081\n");
    const std::string text = enginetest::ScratchDir::read("buch.opn");
    EXPECT_EQ(Zeilen(text)[0], "  a2a3 99  *") << text;
    EXPECT_NE(text.find("\n  h2h3  0  *"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  e2e4 39  *"), std::string::npos) << "20 of 50: 99 * 20 / 50 = 39.6";
    EXPECT_EQ(text.substr(text.size() - 6), " * -1\n");
    Buchdatei_t buch;
    buch.dateiname = "buch.opn";
    ASSERT_TRUE(BuchdateiLaden(buch));
    EXPECT_EQ(buch.eintraege.size(), 19u) << "the move of weight 0 enters nothing";

    // A smaller margin: B = 25 gives the move 50 worse 0 and the unvalued ones 0 too.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(BuchArgs({"write", "b25.opn", "25"}), 0);
    ::testing::internal::GetCapturedStdout();
    const std::string t25 = enginetest::ScratchDir::read("b25.opn");
    EXPECT_NE(t25.find("\n  e2e4  0  *"), std::string::npos) << t25;

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuchArgs({"write", "no/dir/b.opn"}), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "info string error opening the output file no/dir/b.opn\n");
}

// A print line with its reach percentage ";12.500000%" replaced by ";P%".
std::string OhneAnteil(std::string zeile)
{
    const auto a = zeile.find(';');
    const auto e = zeile.find('%', a);
    if (a != std::string::npos && e != std::string::npos)
        zeile.replace(a + 1, e - a - 1, "P");
    return zeile;
}

TEST_F(Buchgraph, PrintShowsLinesTranspositionsAndOpenNodes)
{
    auto b = Neu();
    b->PartieHinzufuegen(nullptr, Zuege({"g1f3", "g8f6", "b1c3", "e7e5"}), 4);
    b->PartieHinzufuegen(nullptr, Zuege({"b1c3", "g8f6", "g1f3", "e7e5"}), 3);
    ASSERT_TRUE(b->Speichern());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(BuchArgs({"print"}), 0);
    const std::vector<std::string> zeilen = Zeilen(::testing::internal::GetCapturedStdout());
    std::set<std::string> rest;
    for (std::size_t i = 2; i < zeilen.size(); ++i)
        rest.insert(OhneAnteil(zeilen[i]));
    EXPECT_TRUE(rest.count("g1f3 g8f6 b1c3 e7e5* (0;P%)") || rest.count("b1c3 g8f6 g1f3 e7e5* (0;P%)"));
    EXPECT_TRUE(rest.count("g1f3 g8f6 b1c3  --> 0") || rest.count("b1c3 g8f6 g1f3  --> 0"));
    EXPECT_TRUE(rest.count("g1f3 g8f6 b1c3 *") || rest.count("b1c3 g8f6 g1f3 *")) << "an open inner node";
    EXPECT_TRUE(rest.count("a2a3* (0;P%)"));
}

TEST_F(Buchgraph, WorkersRunRoundsUntilStopped)
{
    auto b = Neu();
    Stubsuche stub;
    b->suche = [&stub, &b, inner = stub.Funktion()](const Stellung_t& s, const Zug_t* von, const Zug_t* bis, Zug_t& zug,
                                                     std::int32_t& w) {
        inner(s, von, bis, zug, w);
        if (stub.aufrufe >= 50)
            b->anhalten = true;
    };
    ::testing::internal::CaptureStdout();
    b->Rechnen(2);
    const std::string aus = ::testing::internal::GetCapturedStdout();
    EXPECT_GE(stub.aufrufe, 50);
    EXPECT_NE(aus.find("Fehlerbreite 52.3081\n"), std::string::npos) << aus;
    EXPECT_TRUE(std::filesystem::exists(BuchberechnungDatei));
    EXPECT_GT(b->baum.size(), 21u + 40);
    bool gut = false;
    EXPECT_EQ(Pruefen(*b, gut), "");
    EXPECT_TRUE(gut);
    EXPECT_EQ(b->ausgegeben, 0);
}

TEST_F(Buchgraph, JobSearchKeepsToItsRootMoves)
{
    // The search of the book tools with a root move list and a small node budget.
    const Nach p({"e2e4", "e7e5"});
    const Zug_t wurzel[] = {ZugVonText("a2a3", p.paar.normal), ZugVonText("h2h3", p.paar.normal)};
    Buchsuche_t vorgabe;
    vorgabe.hash = 1;
    vorgabe.eigenesBuch = false;
    vorgabe.knotenZeit = 20000;
    vorgabe.zuegeBisKontrolle = 10;
    Zug_t zug = 0;
    std::int32_t wert = 12345;
    BuchstellungSuchen(vorgabe, p.paar.normal, wurzel, wurzel + 2, zug, wert);
    EXPECT_TRUE(zug == wurzel[0] || zug == wurzel[1]) << zug;
    EXPECT_LT(std::abs(wert), 300);
}

TEST_F(Buchgraph, WorkersWithRealSearchesOfATinyBudget)
{
    auto b = Neu();
    std::atomic<int> aufrufe{0};
    b->suche = [&](const Stellung_t& s, const Zug_t* von, const Zug_t* bis, Zug_t& zug, std::int32_t& w) {
        Buchsuche_t vorgabe;
        vorgabe.hash = 1;
        vorgabe.eigenesBuch = false;
        vorgabe.knotenZeit = 3000;
        vorgabe.zuegeBisKontrolle = 10;
        BuchstellungSuchen(vorgabe, s, von, bis, zug, w);
        EXPECT_NE(std::find(von, bis, zug), bis);
        if (++aufrufe >= 12)
            b->anhalten = true;
    };
    ::testing::internal::CaptureStdout();
    b->Rechnen(3);
    ::testing::internal::GetCapturedStdout();
    EXPECT_GE(aufrufe, 12);
    EXPECT_GE(b->baum.size(), 21u + 12);
    bool gut = false;
    EXPECT_EQ(Pruefen(*b, gut), "");
    EXPECT_TRUE(gut);
}

TEST(BookComputation, InterruptEndsTheRunWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BuchSignaleEinrichten();
            std::raise(SIGTERM);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            BuchSignaleEinrichten();
            std::raise(SIGINT);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Buchgraph, SharedGameFilesIntoTheGraph)
{
    const std::filesystem::path ordnerPgn = std::filesystem::path(enginetest::sharedDataDir()) / "pgn";
    if (!std::filesystem::is_directory(ordnerPgn))
        GTEST_SKIP() << "no shared PGN files at " << ordnerPgn;
    auto b = Neu();
    for (const auto& eintrag : std::filesystem::directory_iterator(ordnerPgn))
        EXPECT_TRUE(b->PgnEinlesen(eintrag.path().string(), 1000)) << eintrag.path();
    EXPECT_GT(b->baum.size(), 100u);
    bool gut = false;
    EXPECT_EQ(Pruefen(*b, gut), "");
    EXPECT_TRUE(gut);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(b->TextSchreiben("graph.opn", 50.0));
    ::testing::internal::GetCapturedStdout();
    Buchdatei_t buch;
    buch.dateiname = "graph.opn";
    EXPECT_TRUE(BuchdateiLaden(buch));
}

} // namespace
} // namespace pelgrave
