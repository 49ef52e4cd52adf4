// Book builder: games and positions into move statistics, the binary image, the export.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "book/book_file.h"
#include "book/book_statistics.h"
#include "moves/generate.h"
#include "moves/legal.h"
#include "search/random.h"
#include "test_util.h"
#include "testing/engine_process.h"

namespace pelgrave {
namespace {

using test::StartFen;

// A game of legal moves from the start position that never returns to a position met before,
// chosen by a seeded generator; `plies` moves unless the game ends earlier.
std::vector<Zug_t> Zufallspartie(int plies, std::uint32_t saat, std::vector<Zug_t> anfang = {})
{
    Zufall_t z;
    ZufallStarten(z, saat);
    Stellung_t s{};
    StellungsInfo_t info[2];
    StellungSetzen(nullptr, info[0], s);
    std::set<std::uint64_t> gesehen{info[0].schluessel};
    std::vector<Zug_t> partie;
    int i = 0;
    auto ziehen = [&](Zug_t zug) {
        EXPECT_TRUE(ZugImSpiel(info[i], info[1 - i], zug, s));
        i = 1 - i;
        gesehen.insert(info[i].schluessel);
        partie.push_back(zug);
    };
    for (Zug_t zug : anfang)
        ziehen(zug);
    while (int(partie.size()) < plies) {
        Zug_t liste[MaxZuege];
        std::vector<Zug_t> moeglich;
        for (Zug_t* m = liste; m < ErzeugeZuege(liste, s, info[i]); ++m) {
            Stellung_t kopie = s;
            StellungsInfo_t nach;
            if (ZugIstLegal(info[i], kopie, *m) && ZugImSpiel(info[i], nach, *m, kopie) && !gesehen.count(nach.schluessel))
                moeglich.push_back(*m);
        }
        if (moeglich.empty())
            break;
        ziehen(moeglich[ZufallWort(z) % moeglich.size()]);
    }
    return partie;
}

Zug_t ZugAus(const std::vector<Zug_t>& vorher, const char* text)
{
    Stellung_t s{};
    StellungsInfo_t info[2];
    StellungSetzen(nullptr, info[0], s);
    int i = 0;
    for (Zug_t z : vorher) {
        ZugImSpiel(info[i], info[1 - i], z, s);
        i = 1 - i;
    }
    return ZugVonText(text, s);
}

// "1. e2e4 e7e5 ..." of a game from the start position.
std::string Zugtext(const std::vector<Zug_t>& zuege)
{
    Stellung_t s{};
    StellungsInfo_t info[2];
    StellungSetzen(nullptr, info[0], s);
    std::string text;
    int i = 0, n = 0;
    for (Zug_t z : zuege) {
        char puffer[ZugTextGroesse];
        if (n % 2 == 0)
            text += std::to_string(n / 2 + 1) + ". ";
        text += std::string(ZugAlsText(z, s, puffer)) + (++n % 16 == 0 ? "\n" : " ");
        ZugImSpiel(info[i], info[1 - i], z, s);
        i = 1 - i;
    }
    return text;
}

std::string Pgn(const std::vector<Zug_t>& zuege, const std::string& ergebnis, const std::string& extraTags = "",
                const std::string& weiss = "w", const std::string& schwarz = "b")
{
    return "[White \"" + weiss + "\"]\n[Black \"" + schwarz + "\"]\n[Result \"" + ergebnis + "\"]\n" + extraTags +
           "\n" + Zugtext(zuege) + ergebnis + "\n\n";
}

std::string EloTags(int weiss, int schwarz)
{
    return "[WhiteElo \"" + std::to_string(weiss) + "\"]\n[BlackElo \"" + std::to_string(schwarz) + "\"]\n";
}

// The (key, move in the White-to-move frame) of each ply of a line in coordinate text.
std::vector<std::pair<std::uint64_t, Zug_t>> Linie(const std::vector<std::string>& zuege)
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand[2];
    PaarGrundstellung(paar);
    PaarZustand(zustand[0], paar);
    std::vector<std::pair<std::uint64_t, Zug_t>> linie;
    int i = 0;
    for (const std::string& text : zuege) {
        const Zug_t zug = ZugVonText(text.c_str(), paar.normal);
        linie.emplace_back(zustand[i].schluessel, ZugWeissSicht(zug, zustand[i].seite));
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        EXPECT_TRUE(PaarZugZiehen(zug, r, zustand[i], paar, zustand[1 - i])) << text;
        i = 1 - i;
    }
    return linie;
}

Zugstatistik_t Beobachtung(Zug_t zug, double summe, double gewicht)
{
    Zugstatistik_t z;
    z.summe = summe;
    z.quadratsumme = summe * summe / gewicht;
    z.gewicht = gewicht;
    z.zug = zug;
    return z;
}

// One observation of weight g and mean 0 for every ply of the line.
void Beobachten(Buchstatistik_t& b, const std::vector<std::string>& zuege, double g)
{
    for (const auto& [schluessel, zug] : Linie(zuege))
        EintragHinzufuegen(b, schluessel, Beobachtung(zug, 0.0, g));
}

const Zugstatistik_t* Element(const Buchstatistik_t& b, std::uint64_t schluessel, Zug_t zug)
{
    const auto [von, bis] = b.eintraege.equal_range(schluessel);
    for (auto it = von; it != bis; ++it)
        if (it->second.zug == zug)
            return &it->second;
    return nullptr;
}

class Buchstatistik : public test::Tabellen {
protected:
    std::string Datei(const std::string& name) const { return ordner.file(name); }
    std::string Schreiben(const std::string& name, const std::string& text) const { return ordner.write(name, text); }
    static std::string Lesen(const std::string& pfad) { return enginetest::ScratchDir::read(pfad); }
    enginetest::ScratchDir ordner;
};

TEST_F(Buchstatistik, GameLengthRules)
{
    const std::vector<Zug_t> lang = Zufallspartie(80, 7);
    ASSERT_EQ(lang.size(), 80u);
    const std::vector<Zug_t> kurz(lang.begin(), lang.begin() + 32), genau(lang.begin(), lang.begin() + 33);

    // Plies 37 to 40 (0-based) move a piece of each side out and back: the position after
    // ply 40 is the one after ply 36.
    std::vector<Zug_t> wiederholung = Zufallspartie(37, 11);
    ASSERT_EQ(wiederholung.size(), 37u);
    bool gefunden = false;
    {
        Stellung_t s{};
        StellungsInfo_t info[5];
        StellungSetzen(nullptr, info[0], s);
        for (Zug_t z : wiederholung) {
            ZugImSpiel(info[0], info[1], z, s);
            info[0] = info[1];
        }
        // Quiet moves of a knight, bishop or queen and the move back.
        auto hinUndZurueck = [](const Stellung_t& st, const StellungsInfo_t& in) {
            std::vector<Zug_t> zuege;
            Zug_t liste[MaxZuege];
            for (Zug_t* m = liste; m < ErzeugeZuege(liste, st, in); ++m) {
                const unsigned art = ZugArt(*m);
                const bool ruhig = (st.seite[1 - st.amZug].bb[0] & FeldBit(int(ZugNach(*m)))) == 0;
                if (ruhig && (art == SpringerZug || art == LaeuferZug || art == DameZug))
                    zuege.push_back(*m);
            }
            return zuege;
        };
        const std::uint64_t ziel = info[0].schluessel;
        for (Zug_t a : hinUndZurueck(s, info[0])) {
            Stellung_t s1 = s;
            if (!ZugIstLegal(info[0], s1, a) || !ZugImSpiel(info[0], info[1], a, s1))
                continue;
            for (Zug_t b : hinUndZurueck(s1, info[1])) {
                Stellung_t s2 = s1;
                const Zug_t a2 = ZugBauen(ZugNach(a), ZugVon(a), ZugArt(a));
                const Zug_t b2 = ZugBauen(ZugNach(b), ZugVon(b), ZugArt(b));
                if (!ZugIstLegal(info[1], s2, b) || !ZugImSpiel(info[1], info[2], b, s2) ||
                    !ZugIstLegal(info[2], s2, a2) || !ZugImSpiel(info[2], info[3], a2, s2) ||
                    !ZugIstLegal(info[3], s2, b2) || !ZugImSpiel(info[3], info[4], b2, s2) ||
                    info[4].schluessel != ziel)
                    continue;
                for (Zug_t z : {a, b, a2, b2})
                    wiederholung.push_back(z);
                gefunden = true;
                break;
            }
            if (gefunden)
                break;
        }
    }
    if (gefunden)
        wiederholung = Zufallspartie(70, 12, wiederholung);
    ASSERT_TRUE(gefunden) << "no piece to move out and back";
    ASSERT_GT(wiederholung.size(), 41u);

    Buchstatistik_t b;
    EXPECT_EQ(PartieLaenge(nullptr, b, kurz), 0u);
    EXPECT_EQ(PartieLaenge(nullptr, b, genau), 33u);
    EXPECT_EQ(PartieLaenge(nullptr, b, lang), 54u);
    EXPECT_EQ(PartieLaenge(nullptr, b, lang), 0u) << "a game whose hash is known";
    EXPECT_EQ(PartieLaenge(nullptr, b, wiederholung), 39u);
    EXPECT_EQ(b.partien.size(), 3u);
    EXPECT_NE(PartieHash(nullptr, lang), PartieHash(nullptr, genau));

    // A game is added with its first 54 plies, one element per ply.
    Buchstatistik_t c;
    EXPECT_TRUE(PartieEintragen(c, lang, nullptr, 0.5, 1.0));
    EXPECT_EQ(c.eintraege.size(), 54u);
    EXPECT_FALSE(PartieEintragen(c, kurz, nullptr, 0.5, 1.0));
    EXPECT_EQ(c.eintraege.size(), 54u);
}

TEST_F(Buchstatistik, RatingsResultsAndSkippedGames)
{
    const std::vector<Zug_t> partie = Zufallspartie(60, 21);
    ASSERT_EQ(partie.size(), 60u);
    const double erwartet = 1.0 - (2.0 / (1.0 + std::pow(10.0, 500.0 / 400.0)) - 1.0);
    ASSERT_NEAR(erwartet, 1.89, 0.005);
    struct Fall {
        std::string pgn;
        double summe; // of White's first move; NAN when nothing is added
    };
    const Fall faelle[] = {
        {Pgn(partie, "1-0", EloTags(2500, 2000)), NAN},                     // the stronger side wins
        {Pgn(partie, "0-1", EloTags(2000, 2500)), NAN},
        {Pgn(partie, "1-0", EloTags(2000, 2500)), erwartet},               // the weaker White side wins
        {Pgn(partie, "1/2-1/2"), 0.0},
        {Pgn(partie, "0-1"), -1.0},
        {Pgn(partie, "*"), NAN},
        {Pgn(partie, "1-0", "[Termination \"time\"]\n"), NAN},
        {Pgn(partie, "1-0", "[Termination \"time forfeit\"]\n"), 1.0},
        {Pgn(std::vector<Zug_t>(partie.begin(), partie.begin() + 32), "1-0"), NAN},
    };
    const auto erster = Linie({"e2e4"}).front().first; // the start position's key
    for (const Fall& f : faelle) {
        Buchstatistik_t b;
        EXPECT_TRUE(PartienHinzufuegen(Schreiben("g.pgn", f.pgn), b, 1000, false));
        if (std::isnan(f.summe)) {
            EXPECT_TRUE(b.eintraege.empty()) << f.pgn;
            continue;
        }
        ASSERT_EQ(b.eintraege.size(), 54u) << f.pgn;
        const Zugstatistik_t* weiss = Element(b, erster, partie[0]);
        ASSERT_NE(weiss, nullptr);
        EXPECT_NEAR(weiss->summe, f.summe, 1e-9);
        EXPECT_NEAR(weiss->quadratsumme, f.summe * f.summe, 1e-9);
        EXPECT_DOUBLE_EQ(weiss->gewicht, 1.0);
        // Black's reply counts from Black's side.
        Stellungspaar_t paar;
        Zustandspaar_t z0, z1;
        PaarGrundstellung(paar);
        PaarZustand(z0, paar);
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        ASSERT_TRUE(PaarZugZiehen(partie[0], r, z0, paar, z1));
        const Zugstatistik_t* schwarz = Element(b, z1.schluessel, ZugWeissSicht(partie[1], Schwarz));
        ASSERT_NE(schwarz, nullptr);
        EXPECT_NEAR(schwarz->summe, -f.summe, 1e-9);
    }

    // The value scales the weight: 2500 gives g = 2.5, so g*x = 2.5 * 2.5 * v.
    Buchstatistik_t b;
    PartienHinzufuegen(Schreiben("g.pgn", Pgn(partie, "1-0")), b, 2500, false);
    const Zugstatistik_t* e = Element(b, erster, partie[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->summe, 6.25, 1e-9);
    EXPECT_NEAR(e->gewicht, 2.5, 1e-12);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PartienHinzufuegen(Datei("missing.pgn"), b, 1000, false));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Cannot open file"), std::string::npos);
}

TEST_F(Buchstatistik, ComputedRatings)
{
    const auto zweiZuege = std::vector<Zug_t>{ZugAus({}, "e2e4"), ZugAus({ZugAus({}, "e2e4")}, "e7e5")};
    std::string text;
    text += Pgn(zweiZuege, "1-0", "", "A", "B") + Pgn(zweiZuege, "1-0", "", "A", "B") + Pgn(zweiZuege, "1-0", "", "B", "A");
    text += Pgn(zweiZuege, "1-0", "", "B", "C") + Pgn(zweiZuege, "1/2-1/2", "", "C", "B");
    text += Pgn(zweiZuege, "*", "", "D", "A");
    Spielerwertung wertung;
    int oben = 0, schwach = 0;
    ASSERT_TRUE(EloBerechnen(Schreiben("e.pgn", text), wertung, oben, schwach));
    ASSERT_EQ(wertung.size(), 3u) << "the player of an unfinished game only is not rated";
    EXPECT_GT(wertung["A"], wertung["B"]);
    EXPECT_GT(wertung["B"], wertung["C"]);
    EXPECT_NEAR((wertung["A"] + wertung["B"] + wertung["C"]) / 3.0, 2000.0, 5.0);
    EXPECT_EQ(oben, wertung["A"]);
    EXPECT_EQ(schwach, wertung["B"]);

    Spielerwertung leer;
    ASSERT_TRUE(EloBerechnen(Schreiben("n.pgn", ""), leer, oben, schwach));
    EXPECT_TRUE(leer.empty());
    EXPECT_EQ(oben, -100000);

    // With computed ratings the tag values do not count: X and Y have won one game each, so both
    // are rated 2000 and the long game is added with its full weight though its tags differ by 900.
    const std::vector<Zug_t> partie = Zufallspartie(40, 31);
    const std::string datei =
        Schreiben("x.pgn", Pgn(partie, "1-0", EloTags(2900, 2000), "X", "Y") + Pgn(zweiZuege, "1-0", "", "Y", "X"));
    Buchstatistik_t ohne, mit;
    PartienHinzufuegen(datei, ohne, 1000, false);
    EXPECT_TRUE(ohne.eintraege.empty());
    PartienHinzufuegen(datei, mit, 1000, true);
    const Zugstatistik_t* e = Element(mit, Linie({"e2e4"}).front().first, partie[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->summe, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(e->gewicht, 1.0);
}

TEST_F(Buchstatistik, LockKeepsTheElements)
{
    const std::vector<Zug_t> a = Zufallspartie(60, 41);
    const std::vector<Zug_t> b = Zufallspartie(60, 42, std::vector<Zug_t>(a.begin(), a.begin() + 10));
    ASSERT_NE(a[10], b[10]);
    Buchstatistik_t s;
    ASSERT_TRUE(PartieEintragen(s, a, nullptr, 1.0, 1.0));
    auto vorher = s.eintraege;
    s.gesperrt = true;
    ASSERT_TRUE(PartieEintragen(s, b, nullptr, 1.0, 1.0));
    ASSERT_EQ(s.eintraege.size(), vorher.size());
    auto it = vorher.begin();
    int gewachsen = 0;
    for (const auto& [k, z] : s.eintraege) {
        EXPECT_EQ(k, it->first);
        EXPECT_EQ(z.zug, it->second.zug);
        gewachsen += z.gewicht > it->second.gewicht ? 1 : 0;
        ++it;
    }
    EXPECT_EQ(gewachsen, 10) << "the ten shared plies accumulate";
    s.gesperrt = false;
    const std::vector<Zug_t> c = Zufallspartie(60, 43, std::vector<Zug_t>(a.begin(), a.begin() + 10));
    ASSERT_TRUE(PartieEintragen(s, c, nullptr, 1.0, 1.0));
    EXPECT_GT(s.eintraege.size(), vorher.size());
}

TEST_F(Buchstatistik, ImageRoundTrip)
{
    Buchstatistik_t b;
    ASSERT_TRUE(PartieEintragen(b, Zufallspartie(60, 51), nullptr, 0.7, 1.0));
    ASSERT_TRUE(PartieEintragen(b, Zufallspartie(60, 52), nullptr, -0.3, 2.0));
    ASSERT_TRUE(BuchSchreiben(b, Datei("buch.opn"), 1.0, 25)); // fills the floats
    b.gesperrt = true;
    b.schwelle = 2.5;
    b.mindestbreite = 1.25;
    b.eintraege.begin()->second.besucht = true;
    const std::string eins = Datei("eins.bin"), zwei = Datei("zwei.bin");
    ASSERT_TRUE(SpeicherSchreiben(b, eins));
    EXPECT_FALSE(std::filesystem::exists(eins + ".tmp"));

    Buchstatistik_t c;
    ASSERT_TRUE(SpeicherLesen(c, eins));
    EXPECT_TRUE(c.gesperrt);
    EXPECT_EQ(c.schwelle, 2.5);
    EXPECT_EQ(c.mindestbreite, 1.25);
    EXPECT_EQ(c.partien, b.partien);
    ASSERT_EQ(c.eintraege.size(), b.eintraege.size());
    bool floatsGesetzt = false;
    for (auto i = b.eintraege.begin(), j = c.eintraege.begin(); i != b.eintraege.end(); ++i, ++j) {
        EXPECT_EQ(i->first, j->first);
        const Zugstatistik_t &x = i->second, &y = j->second;
        EXPECT_EQ(x.summe, y.summe);
        EXPECT_EQ(x.quadratsumme, y.quadratsumme);
        EXPECT_EQ(x.gewicht, y.gewicht);
        EXPECT_EQ(x.wert, y.wert);
        EXPECT_EQ(x.mittel, y.mittel);
        EXPECT_EQ(x.unsicherheit, y.unsicherheit);
        EXPECT_EQ(x.zug, y.zug);
        EXPECT_EQ(x.besucht, y.besucht);
        floatsGesetzt |= x.wert != 0.0f;
    }
    EXPECT_TRUE(floatsGesetzt);
    ASSERT_TRUE(SpeicherSchreiben(c, zwei));
    const std::string bytes = Lesen(eins);
    EXPECT_EQ(bytes, Lesen(zwei)) << "a rewrite is byte-identical";

    // Layout: lock byte, two doubles, hashes, elements of 8 + 48 bytes with zero padding.
    const std::size_t kopf = 1 + 8 + 8 + 4 + 8 * b.partien.size() + 4;
    ASSERT_EQ(bytes.size(), kopf + 56 * b.eintraege.size());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[kopf + 8 + 40], 1) << "the visited flag of the first element";
    for (std::size_t i = 0; i < b.eintraege.size(); ++i)
        for (std::size_t p = 41; p < 48; ++p)
            ASSERT_EQ(bytes[kopf + 56 * i + 8 + p], 0) << "padding of element " << i;

    // A short image keeps the whole records before the cut and says so.
    Buchstatistik_t d;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SpeicherLesen(d, Schreiben("kurz.bin", bytes.substr(0, bytes.size() - 30))));
    const std::string meldung = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(meldung.find("damaged"), std::string::npos) << meldung;
    EXPECT_EQ(d.eintraege.size(), b.eintraege.size() - 1);
    EXPECT_EQ(d.partien, b.partien);

    // A count far beyond the data reads what is there.
    std::string gross = bytes.substr(0, 17) + std::string("\xff\xff\xff\xff", 4) + bytes.substr(21, 16);
    Buchstatistik_t e;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SpeicherLesen(e, Schreiben("gross.bin", gross)));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.partien.size(), 2u);
    EXPECT_TRUE(e.eintraege.empty());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SpeicherLesen(e, Datei("missing.bin")));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("missing.bin"), std::string::npos);
}

TEST_F(Buchstatistik, ExportWeightsAndWidths)
{
    // Values set by hand: the best move 99, one 25 lower 0, one halfway 49.
    Buchstatistik_t b;
    const auto start = Linie({"e2e4"}).front().first;
    const std::pair<const char*, float> zuege[] = {{"d2d4", 75.0f}, {"e2e4", 100.0f}, {"g1f3", 87.5f}, {"c2c4", 60.0f}};
    for (const auto& [text, wert] : zuege) {
        Zugstatistik_t z = Beobachtung(Linie({text}).front().second, 0.0, 5.0);
        EintragHinzufuegen(b, start, z);
        for (auto& [k, e] : b.eintraege)
            if (e.zug == z.zug)
                e.wert = wert;
    }
    b.schwelle = 1.0;
    std::ostringstream aus;
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
    ASSERT_TRUE(BaumSchreiben(b, aus, paar, zustand, 0, 25.0));
    EXPECT_EQ(aus.str(), "  e2e4 99  *\n  g1f3 49  *\n  d2d4  0  *\n  c2c4  0  *");

    // Minimum widths of the export.
    Buchstatistik_t leer;
    ASSERT_TRUE(BuchSchreiben(leer, Datei("leer.opn"), 3.0, 2));
    EXPECT_EQ(leer.mindestbreite, 1.0);
    EXPECT_EQ(Lesen(Datei("leer.opn")), " * -1\n");
    ASSERT_TRUE(BuchSchreiben(leer, Datei("leer.opn"), 3.0, 25));
    EXPECT_EQ(leer.mindestbreite, 3.0);
    EXPECT_EQ(leer.schwelle, 3.0);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(BuchSchreiben(leer, Datei("no/such/dir.opn"), 3.0, 25));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "info string error opening the output file " + Datei("no/such/dir.opn") + "\n");
}

TEST_F(Buchstatistik, ExportThresholdTranspositionAndReload)
{
    Buchstatistik_t b;
    Beobachten(b, {"e2e4", "e7e5"}, 3.0);
    Beobachten(b, {"d2d4"}, 2.9);
    Beobachten(b, {"g1f3", "g8f6", "b1c3", "b8c6"}, 4.0);
    Beobachten(b, {"b1c3", "g8f6", "g1f3", "b8c6"}, 4.0);
    const std::string datei = Datei("buch.opn");
    ASSERT_TRUE(BuchSchreiben(b, datei, 3.0, 25));
    const std::string text = Lesen(datei);
    EXPECT_EQ(text.find("d2d4"), std::string::npos) << text;
    EXPECT_NE(text.find("e2e4"), std::string::npos) << text;
    EXPECT_NE(text.find("e7e5"), std::string::npos) << text;
    // Both move orders are written; the position they share has its subtree only once.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    std::size_t n = 0;
    for (std::size_t p = text.find("b8c6"); p != std::string::npos; p = text.find("b8c6", p + 1))
        ++n;
    EXPECT_EQ(n, 1u) << text;
    EXPECT_EQ(text.substr(text.size() - 6), " * -1\n");

    Buchdatei_t buch;
    buch.dateiname = datei;
    ASSERT_TRUE(BuchdateiLaden(buch)) << text;
    EXPECT_EQ(buch.eintraege.size(), 9u) << text;
}

TEST_F(Buchstatistik, MinimaxTakesOverTheReply)
{
    // A reply of weight 9 and mean -0.5 (Black's view) under a move of weight 9 and mean 0: with
    // threshold 1, alpha = 0.1 + 1.1 / 9.1 and the move takes over 1 - alpha of the reply's sum.
    Buchstatistik_t b;
    const auto linie = Linie({"e2e4", "e7e5"});
    EintragHinzufuegen(b, linie[0].first, Beobachtung(linie[0].second, 0.0, 9.0));
    EintragHinzufuegen(b, linie[1].first, Beobachtung(linie[1].second, -4.5, 9.0));
    ASSERT_TRUE(BuchSchreiben(b, Datei("m.opn"), 1.0, 25));
    const double alpha = 0.1 + 1.1 / 9.1;
    const Zugstatistik_t* e4 = Element(b, linie[0].first, linie[0].second);
    const Zugstatistik_t* e5 = Element(b, linie[1].first, linie[1].second);
    EXPECT_NEAR(e4->summe, (1 - alpha) * 4.5, 1e-12);
    EXPECT_NEAR(e4->mittel, (1 - alpha) * 0.5, 1e-6);
    EXPECT_FLOAT_EQ(e5->mittel, -0.5f);
    EXPECT_FLOAT_EQ(e4->unsicherheit, 1.0f / 3.0f);
    const double q = (e4->mittel + 1.0) / 2.0;
    EXPECT_NEAR(e4->wert, -400.0 * std::log10(1.0 / q - 1.0) + 5.0 * std::log(9.0), 1e-3);
    // Black's reply: q = (1 - 0.5) / 2.
    EXPECT_NEAR(e5->wert, -400.0 * std::log10(1.0 / 0.25 - 1.0) + 5.0 * std::log(9.0), 1e-3);
}

TEST_F(Buchstatistik, PositionsWithScores)
{
    const std::string nachE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const std::string datei = Schreiben("p.txt", "e2e4 100 " + std::string(StartFen) + " 0 1\r\n\n" + "e7e5 -50 " +
                                                     nachE4 + "\n" + "e2e5 0 " + StartFen + "\n" + "d2d4\n" +
                                                     "d2d4 10 " + StartFen + "\n");
    Buchstatistik_t b;
    ASSERT_TRUE(StellungenHinzufuegen(datei, b, 2000));
    ASSERT_EQ(b.eintraege.size(), 2u) << "the illegal move adds nothing; the incomplete line ends the file";
    const auto linie = Linie({"e2e4", "e7e5"});
    const double weiss = 2.0 / (1.0 + std::pow(10.0, -0.11 * 100 / 400.0)) - 1.0;
    const double schwarz = -(2.0 / (1.0 + std::pow(10.0, -0.11 * -50 / 400.0)) - 1.0);
    const Zugstatistik_t* e4 = Element(b, linie[0].first, linie[0].second);
    const Zugstatistik_t* e5 = Element(b, linie[1].first, linie[1].second);
    ASSERT_NE(e4, nullptr);
    ASSERT_NE(e5, nullptr);
    EXPECT_EQ(linie[1].second, linie[0].second) << "e7e5 is e2e4 in White's frame";
    EXPECT_NEAR(e4->summe, 2.0 * weiss, 1e-12);
    EXPECT_NEAR(e4->quadratsumme, 2.0 * weiss * weiss, 1e-12);
    EXPECT_NEAR(e5->summe, 2.0 * schwarz, 1e-12);
    EXPECT_GT(e5->summe, 0.0);
    EXPECT_DOUBLE_EQ(e5->gewicht, 2.0);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StellungenHinzufuegen(Datei("missing.txt"), b, 1000));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fehler beim \xd6" "ffnen der Datei " + Datei("missing.txt") + "\n");
}

TEST_F(Buchstatistik, AnalysedPositions)
{
    const std::string gesucht = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
    const std::string eingabe = Schreiben("in.txt", "0.0005 " + gesucht + "\n" +
                                                        "0.5 rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -\n" +
                                                        "0.5 7k/5Q2/6K1/8/8/8/8/8 b - -\n" + "0.5 8/8/4k3/8/8/3K4/8/8 w - -\n" +
                                                        "0.25 " + gesucht + "\n");
    const std::string ausgabe = Datei("out.txt");
    ASSERT_TRUE(StellungenAnalysieren(eingabe, ausgabe, 2000, 1));
    std::istringstream zeilen(Lesen(ausgabe));
    std::string zug, fen;
    int wert = 0;
    ASSERT_TRUE(zeilen >> zug >> wert) << Lesen(ausgabe);
    std::getline(zeilen, fen);
    EXPECT_EQ(fen, " " + gesucht);
    Stellung_t s = test::AusFen(gesucht);
    StellungsInfo_t info;
    ZustandBerechnen(s, info);
    const Zug_t z = ZugVonText(zug.c_str(), s);
    EXPECT_TRUE(ZugArt(z) != 0 && ZugIstLegal(info, s, z)) << zug;
    EXPECT_FALSE(zeilen >> zug) << "mate, stalemate, material draw and the light line are skipped";

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StellungenAnalysieren(Datei("missing.txt"), ausgabe, 2000, 1));
    EXPECT_FALSE(StellungenAnalysieren(eingabe, Datei("no/dir/out.txt"), 2000, 1));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Fehler beim \xd6" "ffnen von " + Datei("missing.txt") + "\n" +
                                                            "Fehler beim \xd6" "ffnen von " + Datei("no/dir/out.txt") +
                                                            "\n");
}

TEST_F(Buchstatistik, AnalysisSkipsRepeatedAndLongHistories)
{
    Stellung_t s{};
    StellungsInfo_t info;
    ASSERT_TRUE(StellungSetzen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", info, s));
    EXPECT_FALSE(AnalyseUeberspringen(s, info));
    const std::uint64_t k = info.schluessel;
    s.historieAnzahl = 5;
    const std::uint64_t einmal[] = {1, k, 2, 3, k};
    std::copy(std::begin(einmal), std::end(einmal), s.historie);
    EXPECT_FALSE(AnalyseUeberspringen(s, info)) << "seen once before";
    const std::uint64_t zweimal[] = {k, 1, k, 3, k};
    std::copy(std::begin(zweimal), std::end(zweimal), s.historie);
    EXPECT_TRUE(AnalyseUeberspringen(s, info)) << "seen twice before";
    s.historieAnzahl = 101;
    std::fill(s.historie, s.historie + 100, 0);
    s.historie[100] = k;
    EXPECT_TRUE(AnalyseUeberspringen(s, info)) << "a history above 100 plies";
}

TEST_F(Buchstatistik, SharedGameFilesBuildALoadableBook)
{
    const std::filesystem::path ordnerPgn = std::filesystem::path(enginetest::sharedDataDir()) / "pgn";
    if (!std::filesystem::is_directory(ordnerPgn))
        GTEST_SKIP() << "no shared PGN files at " << ordnerPgn;
    Buchstatistik_t b;
    for (const auto& eintrag : std::filesystem::directory_iterator(ordnerPgn))
        EXPECT_TRUE(PartienHinzufuegen(eintrag.path().string(), b, 1000, true)) << eintrag.path();
    EXPECT_FALSE(b.eintraege.empty());
    const std::string datei = Datei("real.opn");
    ASSERT_TRUE(BuchSchreiben(b, datei, 0.5, 25));
    // The reload plays every exported move.
    Buchdatei_t buch;
    buch.dateiname = datei;
    EXPECT_TRUE(BuchdateiLaden(buch)) << Lesen(datei);
    EXPECT_FALSE(buch.eintraege.empty());
}

} // namespace
} // namespace pelgrave
