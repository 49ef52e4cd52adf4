// PGN reader, the mirrored position pair and the opening book text file.
#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "book/book_file.h"
#include "book/pgn.h"
#include "book/position_pair.h"
#include "moves/legal.h"
#include "test_util.h"
#include "testing/engine_process.h"

namespace pelgrave {
namespace {

using test::Tabellen;

// Coordinate texts of a game's moves, played from the start position or `fen`.
std::vector<std::string> Texte(const std::vector<Zug_t>& zuege, const std::string& fen = "")
{
    Stellung_t s{};
    StellungsInfo_t info[2];
    StellungSetzen(fen.empty() ? nullptr : fen.c_str(), info[0], s);
    std::vector<std::string> texte;
    int i = 0;
    for (Zug_t z : zuege) {
        char puffer[ZugTextGroesse];
        texte.push_back(ZugAlsText(z, s, puffer));
        ZugImSpiel(info[i], info[1 - i], z, s);
        i = 1 - i;
    }
    return texte;
}

class Pgn : public Tabellen {
protected:
    // Reads every game of `text`; the messages on standard error go to `meldungen`.
    std::vector<std::vector<std::string>> Lesen(const std::string& text, std::string& meldungen)
    {
        const std::string pfad = ordner.write("f.pgn", text);
        ::testing::internal::CaptureStderr();
        std::vector<std::vector<std::string>> partien;
        {
            PgnLeser_t leser(pfad);
            std::vector<Zug_t> zuege;
            PgnTags tags;
            while (leser.PartieLesen(zuege, tags))
                partien.push_back(Texte(zuege, tags.count("FEN") ? tags["FEN"] : ""));
        }
        meldungen = ::testing::internal::GetCapturedStderr();
        return partien;
    }
    std::string Meldung(const std::string& pfadlos) { return "info string PGN-Parser: file " + ordner.file("f.pgn") + pfadlos; }
    enginetest::ScratchDir ordner;
};

const std::string Tags = "[White \"w\"]\n[Black \"b\"]\n";

TEST_F(Pgn, GamesAndErrors)
{
    struct Fall {
        std::string text;
        std::vector<std::vector<std::string>> partien;
        std::string meldung; // the message after "line L char C: ", empty for none
    };
    using P = std::vector<std::vector<std::string>>;
    const Fall faelle[] = {
        {Tags + "[Result \"*\"]\n1. e4 e5 2. Nf3 *\n", P{{"e2e4", "e7e5", "g1f3"}}, ""},
        {Tags + "[Result \"1-0\"]\n1. e4 e5 2. Nf3 *\n", P{}, "Game termination marker different from Result"},
        {Tags + "[Result \"1-0\"]\n1. e4 (1. d4 (1. c4) d5) e5 1-0\n", P{{"e2e4", "e7e5"}}, ""},
        {Tags + "[Result \"*\"]\n1. e4 (1. d4 d5\n", P{}, "unexpected end of file"},
        {"[Black \"b\"]\n[Result \"*\"]\n1. e4 *\n", P{}, "'White' missing (in game above current line)"},
        {"[White \"w\"]\n[Result \"*\"]\n*\n", P{}, "'Black' missing (in game above current line)"},
        {Tags + "1. e4 *\n", P{}, "'Result' missing (in game above current line)"},
        {Tags + "[Result \"*\"]\n1. e4! e5 *\n", P{}, "illegal move !"},
        {Tags + "[Result \"*\"]\n1. e4 $1 e5 $14 *\n", P{{"e2e4", "e7e5"}}, ""},
        {"% escape line [ ] \"\n" + Tags + "[Result {c} ; note\n \"*\"]\n1. e4 {a comment} e5 ; rest\n*\n",
         P{{"e2e4", "e7e5"}}, ""},
        {Tags + "[Result \"*\"]\n1. e4 \"text\" *\n", P{}, "unexpected string text"},
        {Tags + "[Result \"*\"]\n1. e4 ) *\n", P{}, "unexpected ')'"},
        {Tags + "] *\n", P{}, "unexpected ']'"},
        {"[1 \"x\"] *\n", P{}, "symbol expected"},
        {"[White w] *\n", P{}, "String erwartet"},
        {"[White \"w\" *\n", P{}, "']' expected"},
        {Tags + "[Result \"1/2-1/2\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n1. e4 Kd7 1/2-1/2\n",
         P{{"e2e4", "e8d7"}}, ""},
        {Tags + "[Result \"*\"]\n1. e4 e5 *\n" + Tags + "[Result \"*\"]\n1. d4\n", P{{"e2e4", "e7e5"}}, ""},
        {Tags + "[Result \"*\"]\n{\xc3\xa9\xff} 1. e4 \xc3\xa9 *\n", P{}, "illegal move \xc3"},
        {Tags + "[Result \"*\"]\n1. e2e4 e7e5 2. Nf3 Z0 3. g1g2 *\n", P{}, "illegal move g1g2"},
        {Tags + "[Result \"*\"]\n1. e2e4 e7e5 2. Nf3 Z0 3. Nc3 -- *\n", P{{"e2e4", "e7e5", "g1f3", "0000", "b1c3", "0000"}}, ""},
        {"\xef\xbb\xbf" + Tags + "[Result \"*\"]\n1. e4 *\n", P{{"e2e4"}}, ""},
    };
    for (const Fall& f : faelle) {
        std::string meldungen;
        EXPECT_EQ(Lesen(f.text, meldungen), f.partien) << f.text;
        if (f.meldung.empty()) {
            EXPECT_EQ(meldungen, "") << f.text;
        } else {
            EXPECT_TRUE(meldungen.find(": " + f.meldung + "\n") != std::string::npos) << f.text << meldungen;
            EXPECT_EQ(meldungen.rfind("info string PGN-Parser: file ", 0), 0u) << meldungen;
        }
    }
}

TEST_F(Pgn, MessageNamesFileLineAndColumn)
{
    std::string meldungen;
    Lesen(Tags + "[Result \"*\"]\n1. e4 Ke2 *\n", meldungen);
    EXPECT_EQ(meldungen, Meldung(" line 4 char 10: illegal move Ke2\n"));
    PgnLeser_t fehlt(ordner.file("missing.pgn"));
    EXPECT_FALSE(fehlt.Offen());
}

TEST_F(Pgn, RatingFilterAndOutputs)
{
    const std::string text = Tags + "[Result \"1-0\"]\n[WhiteElo \"-5\"]\n1. e4 1-0\n" + Tags +
                             "[Result \"0-1\"]\n[WhiteElo \"-1\"]\n[BlackElo \"?\"]\n1. d4 0-1\n" + Tags +
                             "[Result \"1/2-1/2\"]\n[BlackElo \" +2400x\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n"
                             "1. e3 1/2-1/2\n" + Tags + "[Result \"*\"]\n1. c4 *\n";
    PgnLeser_t leser(ordner.write("f.pgn", text));
    std::vector<Zug_t> zuege;
    int ergebnis = -7, weiss = 0, schwarz = 0;
    std::string fen = "x";
    ASSERT_TRUE(NaechstePartie(leser, zuege, nullptr, &ergebnis, &fen, &weiss, &schwarz));
    EXPECT_EQ(Texte(zuege), std::vector<std::string>{"d2d4"}) << "the game of WhiteElo -5 is skipped";
    EXPECT_EQ(ergebnis, SchwarzGewinnt);
    EXPECT_EQ(weiss, -1);
    EXPECT_EQ(schwarz, 0);
    EXPECT_EQ(fen, "");
    PgnTags tags;
    ASSERT_TRUE(NaechstePartie(leser, zuege, &tags, &ergebnis, &fen, &weiss, &schwarz));
    EXPECT_EQ(ergebnis, Remis);
    EXPECT_EQ(schwarz, 2400);
    EXPECT_EQ(fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(NaechstePartie(leser, zuege, &tags, &ergebnis, &fen, &weiss, &schwarz));
    EXPECT_EQ(ergebnis, KeinErgebnis);
    EXPECT_FALSE(NaechstePartie(leser, zuege, &tags, &ergebnis, &fen, &weiss, &schwarz));
    EXPECT_EQ(ergebnis, KeinErgebnis);
}

TEST_F(Pgn, SharedGameFilesReadWithoutError)
{
    const std::filesystem::path ordnerPgn = std::filesystem::path(enginetest::sharedDataDir()) / "pgn";
    if (!std::filesystem::is_directory(ordnerPgn))
        GTEST_SKIP() << "no shared PGN files at " << ordnerPgn;
    for (const auto& eintrag : std::filesystem::directory_iterator(ordnerPgn)) {
        ::testing::internal::CaptureStderr();
        int partien = 0;
        {
            PgnLeser_t leser(eintrag.path().string());
            std::vector<Zug_t> zuege;
            while (NaechstePartie(leser, zuege, nullptr, nullptr, nullptr, nullptr, nullptr))
                ++partien;
        }
        const std::string meldungen = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(meldungen, "") << eintrag.path();
        EXPECT_GT(partien, 0) << eintrag.path();
    }
}

TEST_F(Tabellen, PositionPair)
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand, nach;
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
    StellungsInfo_t start;
    Stellung_t s{};
    GrundstellungMitZustand(s, start);
    EXPECT_EQ(zustand.schluessel, start.schluessel);
    EXPECT_EQ(zustand.seite, std::uint32_t(Weiss));

    const Zug_t e4 = ZugVonText("e2e4", paar.normal);
    char text[ZugTextGroesse];
    EXPECT_STREQ(ZugAlsText(ZugGespiegelt(e4), paar.spiegel, text), "e7e5");
    PaarRuecknahme_t r;
    PaarRuecknahmeVorbereiten(r, paar);
    ASSERT_TRUE(PaarZugZiehen(e4, r, zustand, paar, nach));
    EXPECT_EQ(r.zug, e4);
    EXPECT_EQ(nach.seite, std::uint32_t(Schwarz));
    EXPECT_EQ(nach.schluessel, nach.zustandSpiegel.schluessel);
    EXPECT_EQ(test::Fen(paar.spiegel), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

    // A Black move is stored in White's frame; an illegal one changes nothing.
    const Zug_t e5 = ZugVonText("e7e5", paar.normal);
    Zustandspaar_t danach;
    PaarRuecknahme_t r2;
    PaarRuecknahmeVorbereiten(r2, paar);
    const Stellungspaar_t vorher = paar;
    EXPECT_FALSE(PaarZugZiehen(ZugVonText("e8e6", paar.normal), r2, nach, paar, danach));
    EXPECT_FALSE(PaarZugZiehen(ZugBauen(test::Sq("d8"), test::Sq("h4"), DameZug), r2, nach, paar, danach));
    EXPECT_EQ(r2.zug, 0u);
    EXPECT_EQ(std::memcmp(&vorher, &paar, sizeof paar), 0);
    ASSERT_TRUE(PaarZugZiehen(e5, r2, nach, paar, danach));
    EXPECT_EQ(r2.zug, ZugGespiegelt(e5));
    PaarZugZuruecknehmen(r2);
    PaarZugZuruecknehmen(r);
    EXPECT_EQ(test::Fen(paar.normal), test::StartFen);

    // A position and its colour-reversed mirror share the book key.
    Stellungspaar_t a, b;
    Zustandspaar_t za, zb;
    ASSERT_TRUE(PaarAusFen(a, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    ASSERT_TRUE(PaarAusFen(b, test::Fen(a.spiegel).c_str()));
    PaarZustand(za, a);
    PaarZustand(zb, b);
    EXPECT_EQ(za.schluessel, zb.schluessel);
    EXPECT_NE(za.seite, zb.seite);
    EXPECT_FALSE(PaarAusFen(a, "no fen"));
}

class Buch : public Tabellen {
protected:
    bool Laden(const std::string& text)
    {
        buch.dateiname = ordner.write("b.opn", text);
        return BuchdateiLaden(buch);
    }
    // Book key and position after the coordinate moves `zuege` from the start.
    Stellung_t Nach(const std::vector<const char*>& zuege)
    {
        Stellung_t s{};
        StellungsInfo_t info[2];
        GrundstellungMitZustand(s, info[0]);
        int i = 0;
        for (const char* z : zuege) {
            EXPECT_TRUE(ZugImSpiel(info[i], info[1 - i], ZugVonText(z, s), s)) << z;
            i = 1 - i;
        }
        return s;
    }
    std::string Waehlen(const Stellung_t& s, std::string* ponder = nullptr)
    {
        Zug_t zug = 0, p = 0;
        if (!BuchzugWaehlen(buch.dateiname, buch, s, zug, &p))
            return "";
        char text[ZugTextGroesse];
        if (ponder) {
            Stellung_t t = s;
            StellungsInfo_t info, nach;
            ZustandBerechnen(t, info);
            ZugImSpiel(info, nach, zug, t);
            *ponder = p ? ZugAlsText(p, t, text) : "";
        }
        return ZugAlsText(zug, s, text);
    }
    enginetest::ScratchDir ordner;
    Buchdatei_t buch;
};

TEST_F(Buch, LoadingAndFailures)
{
    EXPECT_TRUE(Laden(" * -1\n"));
    EXPECT_TRUE(buch.eintraege.empty());
    EXPECT_EQ(Waehlen(Nach({})), "");
    struct Fall {
        const char* text;
        bool gut;
        std::size_t eintraege;
    };
    const Fall faelle[] = {
        {"e2e4 5 * d2d4 3 * * -1", true, 2},
        {"e2e4 5 *", false, 0},                    // the root is not closed
        {"e2e4 -1 * * -1", false, 0},              // count -1
        {"e2e4 x * * -1", false, 0},               // no count
        {"e2e5 3 * * -1", false, 0},               // no legal move
        {"xyz 3 * * -1", false, 0},                // no move at all
        {"startpos 518 e2e4 1 * * -1", true, 1},   // Chess960 number 518 is the ordinary start
        {"e2e4 1 startpos 518 * * -1", false, 0},  // a pawn on the fourth rank
        {"e2e4 0 e7e5 4 * * * -1", true, 1},       // count 0 enters nothing, its subtree is read
        {"e2e4 1 e7e5 1 * * * trailing words", true, 2},
    };
    for (const Fall& f : faelle) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Laden(f.text), f.gut) << f.text;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(buch.eintraege.size(), f.eintraege) << f.text;
    }
    // A damaged book is no book, and the same name is not loaded again.
    ::testing::internal::CaptureStderr();
    Laden("e2e4 -1 *");
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Waehlen(Nach({})), "");
    buch.dateiname = ordner.file("missing.opn");
    EXPECT_EQ(Waehlen(Nach({})), "");
}

TEST_F(Buch, KeysFramesAndTranspositions)
{
    // d7d5 after 1. e4 (Black to move) and after 1. d4 e6 2. e4: different keys.
    ASSERT_TRUE(Laden("e2e4 1 d7d5 7 * * d2d4 1 e7e6 1 e2e4 1 d7d5 9 * * * * "
                      "g1f3 1 e7e5 1 e2e4 1 b8c6 4 * * * * e2e4 1 e7e5 1 g1f3 1 b8c6 6 * * * * * -1"));
    const Stellung_t e4 = Nach({"e2e4"});
    Stellungspaar_t paar;
    Zustandspaar_t z1, z2;
    paar.normal = e4;
    StellungSpiegeln(paar.spiegel, paar.normal);
    PaarZustand(z1, paar);
    paar.normal = Nach({"d2d4", "e7e6", "e2e4"});
    StellungSpiegeln(paar.spiegel, paar.normal);
    PaarZustand(z2, paar);
    EXPECT_NE(z1.schluessel, z2.schluessel);
    ASSERT_EQ(buch.Eintraege(z2.schluessel).second - buch.Eintraege(z2.schluessel).first, 1);
    EXPECT_EQ(buch.Eintraege(z2.schluessel).first->anzahl, 9u);
    // The Black move d7d5 is stored as White's d2d4.
    EXPECT_EQ(buch.Eintraege(z2.schluessel).first->zug, ZugVonText("d2d4", Nach({})));
    const auto nachE4 = buch.Eintraege(z1.schluessel);
    ASSERT_EQ(nachE4.second - nachE4.first, 2); // d7d5 7 and, from the last line, e7e5 1
    EXPECT_EQ(nachE4.first->anzahl, 7u);
    // 1. Nf3 e5 2. e4 and 1. e4 e5 2. Nf3 reach one key: both counts of b8c6 (sorted by weight).
    paar.normal = Nach({"g1f3", "e7e5", "e2e4"});
    StellungSpiegeln(paar.spiegel, paar.normal);
    PaarZustand(z1, paar);
    const auto bereich = buch.Eintraege(z1.schluessel);
    ASSERT_EQ(bereich.second - bereich.first, 2);
    EXPECT_EQ(bereich.first[0].anzahl, 6u);
    EXPECT_EQ(bereich.first[1].anzahl, 4u);
}

TEST_F(Buch, ChoicePonderAndCountZero)
{
    ASSERT_TRUE(Laden("e2e4 1 * d2d4 1 * c2c4 0 e7e5 3 * * * -1"));
    BuchZufallStarten(12345);
    int e4 = 0, d4 = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string zug = Waehlen(Nach({}));
        e4 += zug == "e2e4";
        d4 += zug == "d2d4";
    }
    EXPECT_EQ(e4 + d4, 2000) << "count 0 chosen";
    EXPECT_GT(e4, 850);
    EXPECT_GT(d4, 850);
    EXPECT_EQ(Waehlen(Nach({"c2c4"})), "e7e5");

    ASSERT_TRUE(Laden("e2e4 1 e7e5 2 * c7c5 9 * * * -1"));
    std::string ponder = "x";
    EXPECT_EQ(Waehlen(Nach({}), &ponder), "e2e4");
    EXPECT_EQ(ponder, "c7c5");
    EXPECT_EQ(Waehlen(Nach({"e2e4"}), &ponder), "c7c5");
    EXPECT_EQ(ponder, "") << "no entries after 1. e4 c5";
}

TEST_F(Buch, EntropyWeightsAndLastPositions)
{
    Buchdatei_t eigene;
    EXPECT_EQ(BuchEntropie(ordner.write("line.opn", "e2e4 5 e7e5 3 g1f3 1 * * * * -1"), eigene), 0.0);
    EXPECT_NEAR(BuchEntropie(ordner.write("two.opn", "e2e4 2 * d2d4 2 * * -1"), eigene), 1.0, 1e-12);
    EXPECT_EQ(BuchEntropie(ordner.file("missing.opn"), eigene), 0.0);
    // A cycle back to the start position counts each position once per path.
    EXPECT_EQ(BuchEntropie(ordner.write("cycle.opn", "g1f3 1 g8f6 1 f3g1 1 f6g8 1 * * * * * -1"), eigene), 0.0);

    // Transposition: the position after 1. e4 e5 2. Nf3 and 1. Nf3 e5 2. e4 gathers both halves.
    ASSERT_TRUE(Laden("e2e4 1 e7e5 1 g1f3 1 b8c6 1 * * * * g1f3 1 e7e5 1 e2e4 1 * * * * -1"));
    const Buchgewichte gewichte = GewichteVerteilen(buch);
    Stellungspaar_t paar;
    Zustandspaar_t z;
    paar.normal = Nach({"e2e4", "e7e5", "g1f3"});
    StellungSpiegeln(paar.spiegel, paar.normal);
    PaarZustand(z, paar);
    EXPECT_DOUBLE_EQ(gewichte.at(z.schluessel), 1.0);
    EXPECT_EQ(gewichte.size(), 7u);

    BuchPositionenAusgeben(eigene, ordner.write("ends.opn", "e2e4 1 e7e5 1 * c7c5 3 * * * -1"),
                           ordner.file("ends.txt"));
    const std::string ausgabe = enginetest::ScratchDir::read(ordner.file("ends.txt"));
    // Both book moves after 1. e4 leave the book: that position (White to move in its mirror) is
    // the last one; the start position is not written.
    EXPECT_EQ(ausgabe, "1 rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    BuchPositionenAusgeben(eigene, ordner.write("ends2.opn", "e2e4 1 e7e5 1 g1f3 1 * * c7c5 3 * * d2d4 1 * * -1"),
                           ordner.file("ends2.txt"));
    EXPECT_EQ(enginetest::ScratchDir::read(ordner.file("ends2.txt")),
              "0.125 rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n");
}

TEST_F(Buch, WriterLayoutAndRoundTrip)
{
    struct Knoten {
        const char* zug;
        int gewicht;
        std::vector<Knoten> kinder;
    };
    const std::vector<Knoten> wurzel = {{"e2e4", 99, {{"e7e5", 99, {}}, {"c7c5", 80, {}}}},
                                        {"d2d4", 50, {{"g8f6", 99, {}}}}};
    std::ostringstream aus;
    std::function<void(const std::vector<Knoten>&, int)> schreiben = [&](const std::vector<Knoten>& ks, int tiefe) {
        bool erster = true;
        for (const Knoten& k : ks) {
            BuchzugSchreiben(aus, tiefe, erster, k.zug, k.gewicht);
            schreiben(k.kinder, tiefe + 1);
            BuchzugSchliessen(aus);
            erster = false;
        }
    };
    schreiben(wurzel, 0);
    BuchdateiSchliessen(aus);
    EXPECT_EQ(aus.str(), "  e2e4 99   e7e5 99  *\n"
                         "            c7c5 80  * *\n"
                         "  d2d4 50   g8f6 99  * * * -1\n");
    ASSERT_TRUE(Laden(aus.str()));
    ASSERT_EQ(buch.eintraege.size(), 5u);
    std::string ponder;
    EXPECT_EQ(Waehlen(Nach({"d2d4"}), &ponder), "g8f6");
    std::vector<std::uint32_t> gewichte;
    for (const Bucheintrag_t& e : buch.eintraege)
        gewichte.push_back(e.anzahl);
    std::sort(gewichte.begin(), gewichte.end());
    EXPECT_EQ(gewichte, (std::vector<std::uint32_t>{50, 80, 99, 99, 99}));
    std::ostringstream leer;
    BuchdateiSchliessen(leer);
    EXPECT_TRUE(Laden(leer.str()));
    EXPECT_TRUE(buch.eintraege.empty());
}

TEST(BookOverUci, BookMoveWithoutSearchLines)
{
    StartInit();
    enginetest::ScratchDir ordner;
    const std::string datei = ordner.write("small.opn", "g1f3 5 d7d5 1 * * * -1\n");
    enginetest::EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    p.send("setoption name BookFile value " + datei);
    p.send("position startpos");
    p.send("go depth 5");
    EXPECT_TRUE(p.expect("bestmove g1f3 ponder d7d5"));
    for (const std::string& z : p.before())
        EXPECT_NE(z.rfind("info", 0), 0u) << z;
    p.send("setoption name OwnBook value false");
    p.send("go depth 3");
    EXPECT_TRUE(p.expectPrefix("bestmove "));
    EXPECT_FALSE(p.before().empty()) << "a search prints its lines";
}

} // namespace
} // namespace pelgrave
