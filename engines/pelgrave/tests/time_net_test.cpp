// The neural net class, the built-in time net, its feature line and the trainer.
#include <cmath>
#include <fstream>
#include <sstream>

#include "search/time_net.h"
#include "test_util.h"

namespace pelgrave {
namespace {

// 2 inputs, 1 inner node, 1 output; connections in0->inner, in1->inner, inner->out.
const char* const KleinesNetz = "19 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0";

bool LadenAus(NeuroNetz_t& netz, const std::string& text)
{
    std::istringstream ein(text);
    return netz.Laden(ein);
}

std::string Gespeichert(const NeuroNetz_t& netz)
{
    std::ostringstream aus;
    EXPECT_TRUE(netz.Speichern(aus));
    return aus.str();
}

TEST(NeuralNet, BuiltInTimeNet)
{
    Zeitnetz_t netz;
    EXPECT_EQ(netz.AnzahlGewichte(), 91u);
    EXPECT_EQ(netz.Bauplan().size(), 347u);
    const std::vector<double> g = netz.Gewichte();
    ASSERT_EQ(g.size(), 91u);
    EXPECT_EQ(g[0], 0.6275836333);
    EXPECT_EQ(g[1], -19.9999999);
    EXPECT_EQ(g[90], -0.04761059726);
    EXPECT_EQ(Gespeichert(netz), ZeitnetzText);
    // The log part: the count and 29 integers on the first line, then 30 per line.
    std::istringstream text(ZeitnetzText);
    std::string zeile;
    std::getline(text, zeile);
    EXPECT_EQ(std::count(zeile.begin(), zeile.end(), ' '), 31);
}

TEST(NeuralNet, BuiltInValues)
{
    // Worked out from the weights: inner node j = tanh(bias_j + sum x_i w_ij), output = bias + sum w_j inner_j.
    Zeitnetz_t netz;
    struct Fall {
        double x[16];
        double wert;
    };
    const Fall faelle[] = {
        {{0}, 0.16621627894010835},
        {{1}, 0.3062619437196},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, -0.23003823757247263},
        {{0, 1, 0, 0, 1, 0, 0, 0, 0.5, 0.3, 0.2, 0.4, 0.1, 0.05, 0.3, 0}, 0.2138791333160199},
    };
    for (const Fall& f : faelle)
        EXPECT_NEAR(netz.Bewerten(f.x), f.wert, 1e-12);
    // The output error of one sample: 2 * (target - output) / 91.
    const double o = netz.Bewerten(faelle[0].x);
    netz.FehlerZuruecksetzen();
    netz.Zielwert(1.0, 1.0);
    EXPECT_NEAR(netz.Ausgabe()[0].fehler, 2.0 * (1.0 - o) / 91.0, 1e-15);
}

TEST(NeuralNet, MalformedTextsAreRefused)
{
    const std::pair<const char*, bool> faelle[] = {
        {KleinesNetz, true},
        {"7 2 0 2 1 1 2 1", false},                                                      // two layers
        {"20 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 7 0.5 -0.25 0.1 0.2 2.0", false},    // one integer left over
        {"22 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 7 7 7 0.5 -0.25 0.1 0.2 2.0", false}, // three left over
        {"19 3 0 2 1 1 2 1 0 5 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},      // no input node 5
        {"19 3 0 2 1 1 2 1 0 2 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},      // the bias node is not named
        {"19 3 0 2 1 1 2 1 0 0 0 1 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},      // into the input layer
        {"19 3 0 2 1 1 2 1 2 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},      // backwards
        {"19 3 0 2 7 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},      // layer 7 of 3
        {"19 3 0 -2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0", false},     // negative count
        {"19 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2", false},          // a weight missing
        {"3 3 0 2", false},                                                              // log too short
        {"0", false},
        {"", false},
        {"4000000000 3", false},
        {"19 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0 0", true},
        {"19 3 0 2 1 1 2 1 0 0 1 0 0 1 1 0 1 0 2 0 0.5 -0.25 0.1 0.2 2.0 1 1 0.5 -1 0.25", false}, // state cut short
    };
    for (auto [text, gut] : faelle) {
        NeuroNetz_t netz;
        EXPECT_EQ(LadenAus(netz, text), gut) << text;
    }
    NeuroNetz_t netz;
    ASSERT_TRUE(LadenAus(netz, std::string(KleinesNetz) + " 1  1 0.5 -1 0.25 1 0.125  1 0.3 -1 0.4"));
    EXPECT_EQ(netz.Schichten()[0][0].eingaenge[1].richtung, -1);
    EXPECT_EQ(netz.Schichten()[0][0].eingaenge[1].schritt, 0.25);
    EXPECT_EQ(netz.Ausgabe()[0].eingaenge[1].schritt, 0.4);
}

TEST(NeuralNet, StructureAndForwardPass)
{
    NeuroNetz_t netz;
    ASSERT_TRUE(LadenAus(netz, KleinesNetz));
    EXPECT_EQ(netz.AnzahlGewichte(), 5u);
    // Records from inner sources first, the bias record last.
    const auto& aus = netz.Ausgabe()[0];
    ASSERT_EQ(aus.eingaenge.size(), 2u);
    EXPECT_EQ(aus.ersterEingabeEingang, 1u);
    EXPECT_EQ(netz.Schichten()[0][0].ersterEingabeEingang, 0u);
    netz.Zuruecksetzen();
    netz.SetzeEingabe(0, 2.0);
    netz.Berechnen();
    // inner = tanh(2 * 0.5 + 0.1), output = 0.2 + 2.0 * inner
    EXPECT_NEAR(netz.Ausgabewert(), 0.2 + 2.0 * std::tanh(1.1), 1e-15);
    netz.Zuruecksetzen();
    EXPECT_EQ(netz.Eingabe().back().wert, 1.0);
    netz.Berechnen(); // no input set: only the bias
    EXPECT_NEAR(netz.Ausgabewert(), 0.2 + 2.0 * std::tanh(0.1), 1e-15);
}

TEST(NeuralNet, StepRules)
{
    NeuroNetz_t netz;
    ASSERT_TRUE(LadenAus(netz, KleinesNetz));
    auto& eingaenge = netz.Schichten()[0][0].eingaenge;
    // Growing past the bound: clamped, smallest step.
    eingaenge[0].verbindung->gewicht = 19.9;
    eingaenge[0].richtung = 1;
    eingaenge[0].gradient = 1.0;
    eingaenge[0].schritt = 0.4;
    // Below the negative bound likewise.
    eingaenge[1].verbindung->gewicht = -19.9;
    eingaenge[1].richtung = -1;
    eingaenge[1].gradient = -1.0;
    eingaenge[1].schritt = 0.4;
    // A zero gradient flips the direction and shrinks the step.
    eingaenge[2].richtung = 1;
    eingaenge[2].gradient = 0.0;
    eingaenge[2].schritt = 0.01;
    const double biasVorher = eingaenge[2].verbindung->gewicht;
    netz.GewichteAnpassen();
    EXPECT_EQ(eingaenge[0].verbindung->gewicht, 19.9999999);
    EXPECT_EQ(eingaenge[0].schritt, 1e-11);
    EXPECT_EQ(eingaenge[1].verbindung->gewicht, -19.9999999);
    EXPECT_EQ(eingaenge[1].schritt, 1e-11);
    EXPECT_EQ(eingaenge[2].richtung, -1);
    EXPECT_GE(eingaenge[2].schritt, 0.01 * 0.45);
    EXPECT_LE(eingaenge[2].schritt, 0.01 * 0.55);
    EXPECT_DOUBLE_EQ(eingaenge[2].verbindung->gewicht, biasVorher - eingaenge[2].schritt);
    EXPECT_EQ(eingaenge[2].gradient, 0.0);
}

TEST(NeuralNet, TrainedNetRoundTrip)
{
    Zeitnetz_t netz(3);
    for (int epoche = 0; epoche < 20; ++epoche) {
        for (int i = 0; i < 8; ++i) {
            double x[16] = {};
            x[i] = 1.0;
            netz.Bewerten(x);
            netz.LernBeispiel(i % 2, 1.0);
        }
        netz.GewichteAnpassen();
    }
    NeuroNetz_t wieder;
    ASSERT_TRUE(LadenAus(wieder, Gespeichert(netz)));
    EXPECT_EQ(wieder.Bauplan(), netz.Bauplan());
    const std::vector<double> a = netz.Gewichte(), b = wieder.Gewichte();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::fabs(a[i])));
}

TEST(TimeNet, FreshNetAndFeatureLine)
{
    Zeitnetz_t netz(5);
    EXPECT_EQ(netz.AnzahlGewichte(), 91u);
    for (double g : netz.Gewichte())
        EXPECT_EQ(g, 0.0);
    IterationsBericht_t r, q;
    r.geaendertJetzt = 1;
    r.pv[1] = q.pv[1] = 5;
    r.wurzelZuege = 20;
    r.bedroht = 3;
    r.knotenGesamt = 0; // divisor 1
    r.knotenBester = 2;
    q.knotenGesamt = 3;
    r.wert = q.wert = 250;
    std::ostringstream aus;
    MerkmalsZeileSchreiben(r, q, aus);
    EXPECT_EQ(aus.str(), "1 0 0 1 1 0 0 0 0 0.5 1.5 0.75 2 0 0 0 ");
    r.wert = 1000;
    q.wert = 0;
    std::ostringstream aus2;
    MerkmalsZeileSchreiben(r, q, aus2);
    const double e = 15.0 * (1.0 / (1.0 + std::pow(10.0, -110.0 / 400.0)) - 0.5);
    std::istringstream zurueck(aus2.str());
    double wert = 0;
    for (int i = 0; i < 16; ++i)
        zurueck >> wert;
    EXPECT_NEAR(wert, e, 1e-5);
}

TEST(TimeNet, Trainer)
{
    test::TempOrdner ordner;
    ZeitnetzTrainer_t trainer;
    std::ostringstream meldungen;
    trainer.FehlerStrom(meldungen);
    trainer.Lernen(5);
    EXPECT_EQ(meldungen.str(), "info string nothing to learn\n");

    const std::string log = ordner.Datei("time.log");
    {
        std::ofstream aus(log);
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 16; ++k)
                aus << (k == i ? 1 : 0) << ' ';
            aus << "0.25 " << (i % 2) << '\n';
        }
    }
    EXPECT_TRUE(trainer.BeispieleHinzufuegen(log));
    EXPECT_EQ(trainer.Beispiele().size(), 3u);
    {
        std::ofstream aus(log, std::ios::app);
        aus << "1 2 3\n"; // an incomplete record ends the reading
    }
    EXPECT_TRUE(trainer.BeispieleHinzufuegen(log));
    EXPECT_EQ(trainer.Beispiele().size(), 6u);
    meldungen.str("");
    trainer.Lernen(0);
    EXPECT_EQ(meldungen.str(), "info string Mittlerer Fehler 9.900000\n");
    meldungen.str("");
    trainer.Lernen(3);
    EXPECT_EQ(meldungen.str().rfind("info string Mittlerer Fehler ", 0), 0u);

    const std::string netzDatei = ordner.Datei("net.txt");
    EXPECT_TRUE(trainer.Schreiben(netzDatei));
    const std::vector<double> vorher = trainer.Netz().Gewichte();
    trainer.Init(2);
    EXPECT_EQ(trainer.Netz().AnzahlGewichte(), 16u * 2 + 3 + 2);
    EXPECT_TRUE(trainer.Lesen(netzDatei));
    const std::vector<double> nachher = trainer.Netz().Gewichte();
    ASSERT_EQ(nachher.size(), vorher.size());
    for (std::size_t i = 0; i < vorher.size(); ++i)
        EXPECT_NEAR(nachher[i], vorher[i], 1e-9 * std::max(1.0, std::fabs(vorher[i])));

    meldungen.str("");
    EXPECT_FALSE(trainer.BeispieleHinzufuegen(ordner.Datei("x")));
    EXPECT_FALSE(trainer.Lesen(ordner.Datei("x.txt")));
    EXPECT_FALSE(trainer.Schreiben(ordner.Datei("missing/dir/net.txt")));
    EXPECT_EQ(meldungen.str(), "info string file not found: " + ordner.Datei("x") + "\n" +
                                   "info string error reading file: " + ordner.Datei("x.txt") + "\n" +
                                   "info string error writing file: " + ordner.Datei("missing/dir/net.txt") + "\n");
    EXPECT_EQ(trainer.Netz().AnzahlGewichte(), 91u); // a failed read keeps the net
}

} // namespace
} // namespace pelgrave
