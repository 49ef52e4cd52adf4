// Quiescence search, move ordering and the alpha-beta search.
#include <memory>

#include "board/move_text.h"
#include "eval/caches.h"
#include "moves/legal.h"
#include "search/bench.h"
#include "search/search.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Sq;

struct Suche {
    std::unique_ptr<Suchkern_t> kern = std::make_unique<Suchkern_t>();
    Hashtabelle_t tabelle;
    StellungsInfo_t info{};
    explicit Suche(const char* fen)
    {
        StartInit();
        tabelle.Groesse(1 << 20);
        kern->tabelle = &tabelle;
        Stellung_t s{};
        EXPECT_TRUE(StellungSetzen(fen, info, s)) << fen;
        kern->WurzelSetzen(s, info);
    }
    int Tiefe(int halbzuege, int alpha = -Matt, int beta = Matt)
    {
        int wert = 0;
        for (int d = 2; d <= halbzuege; d += 2)
            wert = kern->Suchen(alpha, beta, kern->Wurzel(), d, 0);
        return wert;
    }
    std::string Zug()
    {
        char puffer[ZugTextGroesse];
        return ZugAlsText(kern->Wurzel()->besterZug, kern->brett, puffer);
    }
};

TEST(Search, MatesAndStalemate)
{
    Suche matt1("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(matt1.Tiefe(4), Matt - 1);
    EXPECT_EQ(matt1.Zug(), "d1d8");
    Suche matt2("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    EXPECT_EQ(matt2.Tiefe(4), Matt - 1); // Qxf7 mate
    EXPECT_EQ(matt2.Zug(), "h5f7");
    Suche zwei("kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1");
    EXPECT_EQ(zwei.Tiefe(8), Matt - 3); // mate in two: Ra6, then b7
    EXPECT_EQ(zwei.Zug(), "a1a6");
    Suche patt("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(patt.Tiefe(4), 0);
    Suche gesetzt("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(gesetzt.Tiefe(4), -Matt);
}

TEST(Search, QuiescenceInCheckWithoutMoves)
{
    Suche s("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(s.kern->RuheBewertung(s.kern->brett, s.info), 0 - Matt);
}

TEST(Search, QuiescenceTargetsByMargin)
{
    // The opponent's only pawn, attacked and undefended, with stand-pat 2000 below alpha:
    // g = 1083 - 2000 + 1185 = 268 > 0, the pawn is a target.
    Suche eins("4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1");
    const Bitbrett d5 = FeldBit(Sq("d5"));
    EXPECT_EQ(eins.kern->RuheZiele(eins.info, 2000, 0, -1) & d5, d5);
    // With two pawns: g = 950 - 2000 + 685 = -365, it is not.
    Suche zwei("4k3/p7/8/3p4/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(zwei.kern->RuheZiele(zwei.info, 2000, 0, -1) & d5, 0u);
    EXPECT_EQ(zwei.kern->RuheZiele(zwei.info, 0, 0, -1) & d5, d5);
}

TEST(Search, SameSearchSameNodes)
{
    const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    Suche a(fen), b(fen);
    EXPECT_EQ(a.Tiefe(10), b.Tiefe(10));
    EXPECT_EQ(a.kern->knoten.load(), b.kern->knoten.load());
    EXPECT_EQ(a.Zug(), b.Zug());
    EXPECT_TRUE(ZugIstLegal(a.info, a.kern->brett, a.kern->Wurzel()->besterZug));
}

TEST(Search, TableCutsOnlyInNullWindows)
{
    Suche s("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    TabellenSatz_t satz{12345, 40, 0, GrenzeExakt, 0, 0};
    s.tabelle.Schreiben(s.info.schluessel, 0, satz);
    EXPECT_EQ(s.kern->Suchen(12344, 12345, s.kern->Wurzel(), 4, 1), 12345);
    EXPECT_NE(s.kern->Suchen(-Matt, Matt, s.kern->Wurzel(), 4, 0), 12345);
}

TEST(Search, FutilityMargins)
{
    const char* fen = "4k3/8/8/8/8/8/3P4/4K3 w - - 0 1";
    Suche s(fen);
    const int e = s.kern->StatischeBewertung(s.info);
    ASSERT_NE(e, 0);
    StellungsInfo_t info = s.info;
    const int legal = LegaleZuege(info, s.kern->brett);
    // d = 1: every quiet move more than 1000 below alpha is pruned; the node returns its evaluation.
    s.kern->knoten = 0;
    EXPECT_EQ(s.kern->Suchen(e + 1001, e + 1002, s.kern->Wurzel(), 1, 1), e);
    EXPECT_EQ(int(s.kern->knoten.load()), legal);
    // d = 3: the margin is 5000.
    Suche t(fen);
    t.kern->knoten = 0;
    EXPECT_EQ(t.kern->Suchen(e + 5001, e + 5002, t.kern->Wurzel(), 3, 1), e);
    EXPECT_EQ(int(t.kern->knoten.load()), legal);
    Suche u(fen);
    u.kern->knoten = 0;
    u.kern->Suchen(e + 1001, e + 1002, u.kern->Wurzel(), 3, 1);
    EXPECT_GT(int(u.kern->knoten.load()), legal);
}

TEST(Search, HistoryTable)
{
    Historie_t h;
    h.Aktualisieren(5, 2);
    EXPECT_EQ(h.werte[5], 65536u);
    EXPECT_EQ(h.Wert(5), 512);
    Historie_t g;
    g.Aktualisieren(7, 4);
    EXPECT_EQ(g.einheit, 67584u);
    EXPECT_EQ(g.werte[7], 67584u);
    EXPECT_EQ(g.shift, 1);
    Historie_t r;
    r.werte[1] = 1006632960u - 1000;
    r.werte[2] = 4096;
    r.grenze = 1u << 30;
    r.shift = 14;
    r.Aktualisieren(1, 1);
    EXPECT_EQ(r.werte[2], 2u);
    EXPECT_EQ(r.werte[1], (1006632960u - 1000 + 65536) >> 11);
    EXPECT_EQ(r.einheit, 32u);
    EXPECT_EQ(r.grenze, 1u << 19);
    EXPECT_EQ(r.shift, 3);
}

std::uint32_t Schluessel(Suche& s, Zug_t killer, Zug_t zug)
{
    PlyEintrag_t& r = *s.kern->Wurzel();
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, s.kern->brett, s.info);
    r.listeAnfang = r.listeNaechster = liste;
    r.listeEnde = ende;
    r.killer1 = killer;
    r.historie = &s.kern->historie[0];
    ZuegeBewerten(r, s.kern->brett);
    for (Zug_t* z = liste + 1; z < ende; ++z)
        EXPECT_LE(z[-1], z[0]); // ascending, best first
    for (Zug_t* z = liste; z < ende; ++z)
        if ((*z & 0xffffu) == zug)
            return *z;
    return 0;
}

TEST(Search, OrderingKeys)
{
    Suche normal("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const Zug_t ruhig = ZugBauen(Sq("a1"), Sq("a5"), TurmZug);
    EXPECT_EQ(Schluessel(normal, ruhig, ruhig), ((65535u - 32) << 16) | ruhig);
    Suche bauern("4k3/8/8/8/8/8/7P/K7 w - - 0 1");
    const Zug_t bauer = ZugBauen(Sq("h2"), Sq("h3"), BauernZug);
    EXPECT_EQ(Schluessel(bauern, bauer, bauer), ((65535u - 545) << 16) | bauer);
    // In a pawn ending a square the side to move attacks adds 16.
    const Zug_t koenig = ZugBauen(Sq("a1"), Sq("b1"), KoenigZug);
    EXPECT_EQ(Schluessel(bauern, koenig, koenig), ((65535u - 561) << 16) | koenig);
    // A queen taking an undefended rook comes before quiet moves.
    Suche schlag("4k3/8/8/8/r7/8/8/Q3K3 w - - 0 1");
    const Zug_t nehmen = ZugBauen(Sq("a1"), Sq("a4"), DameZug);
    EXPECT_EQ(Schluessel(schlag, 0, nehmen), ((65535u - (8192 - 128)) << 16) | nehmen);
}

TEST(Search, ExtensionsAndReductions)
{
    // A queen capture answering a queen capture: half a ply.
    Suche damen("r2q4/7k/8/8/8/8/8/3Q2K1 w - - 0 1");
    Suchkern_t& k = *damen.kern;
    PlyEintrag_t* w = k.Wurzel();
    ASSERT_TRUE(ZugMitZustand(w[-1].info, w->rueck, ZugBauen(Sq("d1"), Sq("d8"), DameZug), k.brett, w->info));
    w->zug = ZugBauen(Sq("d1"), Sq("d8"), DameZug);
    const Zug_t zurueck = ZugBauen(Sq("a8"), Sq("d8"), TurmZug);
    ASSERT_TRUE(ZugMitZustand(w->info, w[1].rueck, zurueck, k.brett, w[1].info));
    EXPECT_EQ(k.Verlaengerung(w[1], zurueck, 6, false), 1);

    // A piece capture answering a capture that leaves kings and pawns: (20 + 4) / 4 = 6, 7 with check.
    for (auto [fen, erwartet] : {std::pair{"4k3/8/8/4p3/3n4/8/5B2/4K3 w - - 0 1", 6},
                                 std::pair{"4k3/8/8/4p3/3n4/2K5/5B2/8 w - - 0 1", 7}}) {
        Suche s(fen);
        Suchkern_t& kern = *s.kern;
        PlyEintrag_t* r = kern.Wurzel();
        const Zug_t erst = ZugBauen(Sq("f2"), Sq("d4"), LaeuferZug);
        ASSERT_TRUE(ZugMitZustand(r[-1].info, r->rueck, erst, kern.brett, r->info));
        r->zug = erst;
        const Zug_t dann = ZugBauen(Sq("e5"), Sq("d4"), BauernZug);
        ASSERT_TRUE(ZugMitZustand(r->info, r[1].rueck, dann, kern.brett, r[1].info));
        EXPECT_EQ(kern.Verlaengerung(r[1], dann, 20, false), erwartet) << fen;
    }

    Suche red("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    PlyEintrag_t& r = red.kern->Wurzel()[1];
    r.zugZaehler = 14;
    r.schlagZaehler = 0;
    EXPECT_EQ(red.kern->Reduktion(r, 18, 0), 6);
    r.zugZaehler = 8;
    EXPECT_EQ(red.kern->Reduktion(r, 18, 0), 6);
    r.zugZaehler = 5;
    EXPECT_EQ(red.kern->Reduktion(r, 18, 0), 2);
    r.zugZaehler = 14;
    EXPECT_EQ(red.kern->Reduktion(r, 30, 0), 9);
}

TEST(Search, BenchSignature)
{
    EXPECT_EQ(BenchKnoten(), 332812u)
        << "a change meant to alter the search must update this number and say so in its commit message";
}

} // namespace
} // namespace pelgrave
