// Book computation: the width of a round and the choice probabilities of a node's moves.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "book/computation_weights.h"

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

} // namespace
} // namespace pelgrave
