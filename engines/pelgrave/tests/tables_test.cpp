// Fixed tables: counts, bit scans, attack sets, magic lookups, the KPK table and keys.
#include <random>
#include <set>

#include "board/bitboard.h"
#include "board/queries.h"
#include "board/sliders.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Sq;
using TablesTest = test::Tabellen;

Bitbrett Felder(std::initializer_list<const char*> namen)
{
    Bitbrett b = 0;
    for (const char* n : namen)
        b |= FeldBit(Sq(n));
    return b;
}

TEST_F(TablesTest, CountsAndLowestBit)
{
    EXPECT_EQ(BitZahl16[0xffff], 16);
    EXPECT_EQ(BitZahl16[0], 0);
    EXPECT_EQ(BitAnzahl(0xffff00000000ffffULL), 32);
    EXPECT_EQ(FeldVonBit(FeldBit(63)), 63);
    EXPECT_EQ(FeldVonBit(FeldBit(0)), 0);
    std::set<unsigned> indices;
    for (int feld = 0; feld < 64; ++feld) {
        indices.insert(FaltungsIndex(FeldBit(feld) - 1));
        EXPECT_EQ(FeldVonBit(FeldBit(feld)), feld);
        EXPECT_EQ(TiefstesFeld(FeldBit(feld) | FeldBit(63)), feld);
    }
    EXPECT_EQ(indices.size(), 64u);
    Bitbrett b = FeldBit(63);
    EXPECT_EQ(TiefstesBitEntfernen(b), 63);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(BitAnzahlKlasse(0), 0);
    EXPECT_EQ(BitAnzahlKlasse(FeldBit(5)), 1);
    EXPECT_EQ(BitAnzahlKlasse(FeldBit(5) | FeldBit(9)), 2);
}

TEST_F(TablesTest, KingKnightBetweenAndLines)
{
    EXPECT_EQ(SpringerAngriffe[Sq("a8")], Felder({"b6", "c7"}));
    EXPECT_EQ(SpringerAngriffe[Sq("e4")], Felder({"d6", "f6", "c5", "g5", "c3", "g3", "d2", "f2"}));
    EXPECT_EQ(SpringerAngriffeMenge(Felder({"a8", "h1"})), Felder({"b6", "c7", "g3", "f2"}));
    EXPECT_EQ(KoenigAngriffe[Sq("h1")], Felder({"g1", "g2", "h2"}));
    EXPECT_EQ(BitAnzahl(KoenigAngriffe[Sq("e4")]), 8);
    EXPECT_EQ(Zwischenfelder[Sq("a1")][Sq("h8")], Felder({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(Zwischenfelder[Sq("h8")][Sq("a1")], Felder({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(Zwischenfelder[Sq("a1")][Sq("b3")], 0u);
    EXPECT_EQ(Zwischenfelder[Sq("a1")][Sq("a2")], 0u);
    EXPECT_EQ(Zwischenfelder[Sq("e1")][Sq("e8")], Felder({"e2", "e3", "e4", "e5", "e6", "e7"}));
    const int d4 = Sq("d4");
    EXPECT_EQ(Linien[d4][0], Felder({"a4", "b4", "c4", "e4", "f4", "g4", "h4"}));
    EXPECT_EQ(Linien[d4][1], Felder({"d1", "d2", "d3", "d5", "d6", "d7", "d8"}));
    EXPECT_EQ(Linien[d4][2], Felder({"a1", "b2", "c3", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(Linien[d4][3], Felder({"a7", "b6", "c5", "e3", "f2", "g1"}));
}

TEST_F(TablesTest, MagicLookupsEqualRayWalks)
{
    std::mt19937_64 zufall(12345);
    for (int feld = 0; feld < 64; ++feld)
        for (int i = 0; i < 10000; ++i) {
            Bitbrett belegt = zufall() & zufall();
            ASSERT_EQ(LaeuferAngriffe(feld, belegt), GleitAngriffeLangsam(feld, belegt, true)) << feld;
            ASSERT_EQ(TurmAngriffe(feld, belegt), GleitAngriffeLangsam(feld, belegt, false)) << feld;
        }
    EXPECT_EQ(TurmAngriffe(Sq("a1"), 0), (DateiA | Reihe1) & ~FeldBit(Sq("a1")));
    EXPECT_EQ(BitAnzahl(TurmAngriffe(Sq("a1"), 0)), 14);
    Bitbrett laeufer = LaeuferAngriffe(Sq("d4"), FeldBit(Sq("f6")));
    EXPECT_TRUE(laeufer & FeldBit(Sq("f6")));
    EXPECT_FALSE(laeufer & FeldBit(Sq("g7")));
    EXPECT_EQ(BitAnzahl(DameAngriffe(Sq("d4"), 0)), 27);
}

TEST_F(TablesTest, KpkProbes)
{
    struct Fall {
        const char *wk, *bauer, *sk;
        bool weissAmZug;
        int wert;
    };
    const Fall faelle[] = {
        {"e6", "e5", "e8", true, 9},   {"e6", "e5", "e8", false, 8},
        {"e4", "e3", "e6", true, -1},  {"e4", "e3", "e6", false, 20},
        {"a1", "a2", "a8", true, -1},  {"a1", "a2", "a8", false, -1},
        {"a5", "a2", "a3", true, -1},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(KpkAbfrage(Sq(f.wk), Sq(f.sk), Sq(f.bauer), f.weissAmZug), f.wert)
            << f.wk << " " << f.bauer << " " << f.sk << " " << f.weissAmZug;
    // A pawn on its first or last rank is no position of the table.
    EXPECT_EQ(KpkAbfrage(Sq("a1"), Sq("h8"), Sq("e8"), true), 127);
}

TEST_F(TablesTest, KpkCensus)
{
    int gewinne = 0, remis = 0, illegal = 0, groesster = 0, andere = 0;
    for (std::int8_t wert : KpkTabelle) {
        if (wert >= 1 && wert <= 125) {
            ++gewinne;
            groesster = std::max<int>(groesster, wert);
        } else if (wert == 126) {
            ++remis;
        } else if (wert == 127) {
            ++illegal;
        } else {
            ++andere;
        }
    }
    EXPECT_EQ(gewinne, 111282);
    EXPECT_EQ(groesster, 38);
    EXPECT_EQ(remis, 55732);
    EXPECT_EQ(illegal, 29594);
    EXPECT_EQ(andere, 0);
    EXPECT_EQ(KpkDurchgaenge(), 20);
    EXPECT_EQ(KpkBauernIndex[Sq("a7")], 0);
    EXPECT_EQ(KpkBauernIndex[Sq("d2")], 23 * 8192);
    EXPECT_EQ(KpkBauernIndex[Sq("e2")], -1);
}

TEST_F(TablesTest, KeysHaveTheirFixedStructure)
{
    std::set<std::uint64_t> werte;
    int benutzt = 0;
    for (int zeile = 0; zeile < 15; ++zeile)
        for (int feld = 0; feld < 64; ++feld) {
            std::uint64_t w = ZobristSchluessel.w[zeile][feld];
            bool sollNull = zeile == 7 || (zeile == 0 && feld >= 16) ||
                            (zeile == 8 && !((feld >= 16 && feld < 24) || (feld >= 40 && feld < 48)));
            EXPECT_EQ(w == 0, sollNull) << zeile << " " << feld;
            if (w) {
                werte.insert(w);
                ++benutzt;
            }
        }
    EXPECT_EQ(int(werte.size()), benutzt);
}

TEST_F(TablesTest, StartupSetsAndQueries)
{
    EXPECT_EQ(GewichteteAnzahl(~Bitbrett{0}), 84);
    EXPECT_EQ(GewichteteAnzahl(Felder({"d4", "c3", "a1"})), 6);
    EXPECT_EQ(Paarliste[0].a, 0);
    EXPECT_EQ(Paarliste[0].b, 1);
    EXPECT_EQ(Paarliste[2015].a, 62);
    EXPECT_EQ(Paarliste[2015].b, 63);
    EXPECT_EQ(Paarliste[(10 - 1) * 10 / 2 + 3].a, 3);
    EXPECT_EQ(Paarliste[(10 - 1) * 10 / 2 + 3].b, 10);
    const std::pair<unsigned, unsigned> wechsel[] = {{0, 0}, {1, 2}, {0xff, 2}, {0x55, 8}, {0x80, 2}, {0x0f, 2}};
    for (auto [v, n] : wechsel)
        EXPECT_EQ(Bitwechsel[v], n) << v;
    EXPECT_EQ(FeldVonText('a', '8'), 0);
    EXPECT_EQ(FeldVonText('H', '1'), 63);
    EXPECT_EQ(FeldVonText('e', '4'), 36);
}

} // namespace
} // namespace pelgrave
