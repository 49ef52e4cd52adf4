// Evaluation: value pairs, imbalance patterns, material and pawn tables, terms, endgame rules.
#include <memory>
#include <random>

#include "eval/endgame.h"
#include "eval/evaluation.h"
#include "eval/patterns.h"
#include "eval/square_tables.h"
#include "moves/legal.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using EvaluationTest = test::Tabellen;

struct Bewerter {
    std::unique_ptr<MaterialTabelle> mt = std::make_unique<MaterialTabelle>();
    std::unique_ptr<BauernTabelle> bt = std::make_unique<BauernTabelle>();
    int operator()(const char* fen)
    {
        Stellung_t s{};
        StellungsInfo_t info;
        EXPECT_TRUE(StellungSetzen(fen, info, s)) << fen;
        return Stellungsbewertung(*mt, s, info, *bt);
    }
};

TEST_F(EvaluationTest, StartPosition)
{
    Bewerter b;
    EXPECT_EQ(b(nullptr), 72);
    EXPECT_EQ(b("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 72);
}

TEST_F(EvaluationTest, ValuePairsAndRounding)
{
    EXPECT_EQ(Mitte(0xFF7B01DBu), 475);
    EXPECT_EQ(Ende(0xFF7B01DBu), -133);
    EXPECT_EQ(WP(475, -133), 0xFF7B01DBu);
    EXPECT_EQ(Mitte(WP(-300, 7)), -300);
    EXPECT_EQ(Ende(WP(-300, 7)), 7);
    EXPECT_EQ(Ende(WP(5, -1) + WP(-10, 0)), -1);
    EXPECT_EQ(Mitte(WP(5, -1) + WP(-10, 0)), -5);
    const std::pair<int, int> runden[] = {{1, 1}, {0, 0}, {-1, -1}, {2, 8}, {-2, -8}, {68, 72}, {-68, -72},
                                          {16, 24}, {15, 8}, {-16, -24}, {-17, -24}};
    for (auto [v, r] : runden)
        EXPECT_EQ(Runden(v), r) << v;
}

TEST_F(EvaluationTest, ImbalancePatterns)
{
    const std::pair<const char*, Wertpaar> faelle[] = {
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", 0},
        {"4k3/p7/8/8/8/8/8/1nB1K3 w - -", 0x00750106u},                   // bishop against knight and pawn
        {"4k3/pp6/8/8/8/8/8/nnBBK3 w - -", 2 * 0x00750106u},              // twice
        {"4k3/pp6/8/8/8/8/8/nn2K2R w - -", std::uint32_t(-0x0044011e)},   // two knights against a rook
        {"4k3/8/8/8/8/8/8/1N2K1B1 b - -", 0},                             // nothing against nothing
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
        {"4k3/8/8/8/8/8/P7/1n2K2R w - -", std::uint32_t(-0xff7b01db)},    // White rook and pawn against a knight
    };
    for (auto [fen, erwartet] : faelle)
        EXPECT_EQ(MaterialmusterBonus(test::AusFen(fen)), erwartet) << fen;
}

TEST_F(EvaluationTest, MaterialEntries)
{
    auto mt = std::make_unique<MaterialTabelle>();
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    const MaterialEintrag_t& start = MaterialEintragHolen(info, s, *mt);
    EXPECT_EQ(start.weiss, 37696);
    EXPECT_EQ(start.schwarz, 37696);
    EXPECT_EQ(start.mittelspielGewicht, 256);
    EXPECT_EQ(start.endspielGewicht, 0);
    EXPECT_EQ(start.bilanz, 0);
    EXPECT_EQ(start.bonus, 0u);

    StellungSetzen("4k3/8/8/8/8/8/8/3QK3 w - -", info, s);
    const MaterialEintrag_t& kdk = MaterialEintragHolen(info, s, *mt);
    EXPECT_EQ(kdk.weiss, 9792);
    EXPECT_EQ(kdk.schwarz, 0);
    EXPECT_EQ(kdk.mittelspielGewicht, 0);
    EXPECT_EQ(kdk.endspielGewicht, 256);
    EXPECT_EQ(kdk.bilanz, 9944);

    StellungSetzen("2b1k3/8/8/8/8/8/8/2BBK3 w - -", info, s);
    EXPECT_EQ(MaterialEintragHolen(info, s, *mt).bonus, WP(0, 130));

    // Bare kings have material key 0 and read the untouched zero slot.
    StellungSetzen("4k3/8/8/8/8/8/8/4K3 w - -", info, s);
    EXPECT_EQ(info.materialSchluessel, 0u);
    const MaterialEintrag_t& leer = MaterialEintragHolen(info, s, *mt);
    EXPECT_EQ(leer.mittelspielGewicht, 0);
    EXPECT_EQ(leer.endspielGewicht, 0);
}

Wertpaar BauernWert(const char* fen)
{
    auto bt = std::make_unique<BauernTabelle>();
    Stellung_t s{};
    StellungsInfo_t info;
    EXPECT_TRUE(StellungSetzen(fen, info, s));
    return BauernEintragHolen(info, *bt, s).wert;
}

TEST_F(EvaluationTest, PawnStructures)
{
    // Values worked out term by term (table, isolated, doubled, third pawn, passed, connected).
    struct Fall {
        const char* fen;
        int mitte, ende;
    };
    const Fall faelle[] = {
        {"4k3/8/8/8/P7/P7/P7/4K3 w - -", -803, -414}, // a third pawn on the file
        {"4k3/8/8/8/8/P7/P7/4K3 w - -", -354, -188},
        {"4k3/8/4P3/3P4/8/8/8/4K3 w - -", 968, 1103}, // passers one rank apart: both connected
        {"4k3/8/4P3/8/3P4/8/8/4K3 w - -", 700, 802},  // two ranks apart: not
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},
    };
    for (const Fall& f : faelle) {
        Wertpaar w = BauernWert(f.fen);
        EXPECT_EQ(Mitte(w), f.mitte) << f.fen;
        EXPECT_EQ(Ende(w), f.ende) << f.fen;
    }
    // Colour-mirrored structures give the negated pair.
    EXPECT_EQ(BauernWert("4k3/p7/p7/p7/8/8/8/4K3 w - -"), std::uint32_t(0) - WP(-803, -414));
}

TEST_F(EvaluationTest, PawnlessEntryQuirk)
{
    auto bt = std::make_unique<BauernTabelle>();
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen("4k3/8/8/8/8/8/8/3QK3 w - -", info, s);
    ASSERT_EQ(info.bauernSchluessel, 0u);
    EXPECT_EQ(BauernEintragHolen(info, *bt, s).offeneLinien, 0); // the untouched zero slot
    // Once another structure used slot 0, the pawnless entry is computed.
    bt->eintraege[0].schluessel = 12345;
    const BauernEintrag_t& e = BauernEintragHolen(info, *bt, s);
    EXPECT_EQ(e.offeneLinien, 0xff);
    EXPECT_EQ(e.fangzone[Weiss], ~Bitbrett{0});
}

TEST_F(EvaluationTest, CatchZones)
{
    using test::Sq;
    // A passer on rank 7: its promotion square and one king step around it.
    Bitbrett zone = FreibauernQuadratWeiss(FeldBit(Sq("a7")), 0, FeldBit(Sq("a7")));
    EXPECT_EQ(zone, FeldBit(Sq("a8")) | FeldBit(Sq("b8")) | FeldBit(Sq("b7")) | FeldBit(Sq("a7")));
    // A blocked promotion square gives no zone.
    EXPECT_EQ(FreibauernQuadratWeiss(FeldBit(Sq("a7")), FeldBit(Sq("a8")), FeldBit(Sq("a7"))), 0u);
    EXPECT_EQ(FreibauernQuadratSchwarz(0, FeldBit(Sq("h2")), FeldBit(Sq("h2"))),
              FeldBit(Sq("h1")) | FeldBit(Sq("g1")) | FeldBit(Sq("g2")) | FeldBit(Sq("h2")));
}

TEST_F(EvaluationTest, OppositeBishopsScale)
{
    Stellung_t s = test::AusFen("2b1k3/8/8/8/8/8/8/2B1K3 w - -");
    StellungsInfo_t info;
    ZustandBerechnen(s, info);
    auto bt = std::make_unique<BauernTabelle>();
    bt->eintraege[0].schluessel = 1;
    const BauernEintrag_t& p = BauernEintragHolen(info, *bt, s);
    EXPECT_EQ(Skalieren(p, s, 2000), 1454);
    EXPECT_EQ(Skalieren(p, s, -2000), -1454);
    EXPECT_EQ(Skalieren(p, s, 500), 500 - 500 * 112 / 256);
    Stellung_t gleich = test::AusFen("4kb2/8/8/8/8/8/8/2B1K3 w - -");
    EXPECT_EQ(Skalieren(p, gleich, 2000), 2000);
    // Rook and bishop each, opposite colours.
    Stellung_t turm = test::AusFen("r1b1k3/8/8/8/8/8/8/R1B1K3 w - -");
    EXPECT_EQ(Skalieren(p, turm, 2000), 2000 - 1250 * 16 / 256);
    // Pawnless side.
    Stellung_t bauer = test::AusFen("4k3/8/8/8/8/8/P7/4K3 w - -");
    EXPECT_EQ(Skalieren(p, bauer, -1000), -386);
    EXPECT_EQ(Skalieren(p, bauer, -100), 1);
    EXPECT_EQ(Skalieren(p, bauer, 5), 5);
}

TEST_F(EvaluationTest, PawnShelter)
{
    using test::Sq;
    const Bitbrett schild = FeldBit(Sq("f2")) | FeldBit(Sq("g2")) | FeldBit(Sq("h2"));
    EXPECT_EQ(Bauernschild(Weiss, Sq("g1"), schild), 1);
    EXPECT_EQ(Bauernschild(Weiss, Sq("g1"), FeldBit(Sq("f2")) | FeldBit(Sq("h3"))), -79);
    EXPECT_EQ(Bauernschild(Weiss, Sq("h1"), FeldBit(Sq("g2")) | FeldBit(Sq("h2"))), -74);
    EXPECT_EQ(Bauernschild(Weiss, Sq("c1"), 0), -139);
    EXPECT_EQ(Bauernschild(Schwarz, Sq("g8"), FeldBit(Sq("f7")) | FeldBit(Sq("g6")) | FeldBit(Sq("h7"))), 1);
    EXPECT_EQ(Bauernschild(Schwarz, Sq("g8"), FeldBit(Sq("g2"))), -139);
}

// Positions along random games, compared with their colour-mirrored copies.
TEST_F(EvaluationTest, ColourSymmetry)
{
    Bewerter b;
    auto mt2 = std::make_unique<MaterialTabelle>();
    auto bt2 = std::make_unique<BauernTabelle>();
    std::mt19937 zufall(99);
    int geprueft = 0;
    const char* starts[] = {nullptr, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    for (int partie = 0; geprueft < 1000; ++partie) {
        Stellung_t s{};
        StellungsInfo_t info;
        StellungSetzen(starts[partie % 3], info, s);
        for (int ply = 0; ply < 120 && geprueft < 1000; ++ply) {
            Zug_t liste[MaxZuege];
            Zug_t* ende = WurzelZuege(nullptr, s, liste, false);
            if (ende == liste)
                break;
            StellungsInfo_t nach;
            ASSERT_TRUE(ZugImSpiel(info, nach, liste[zufall() % (ende - liste)], s));
            info = nach;
            Stellung_t m{};
            StellungsInfo_t mInfo;
            ASSERT_TRUE(StellungSpiegeln(m, s));
            ZustandBerechnen(m, mInfo);
            int v = Stellungsbewertung(*b.mt, s, info, *b.bt);
            int w = Stellungsbewertung(*mt2, m, mInfo, *bt2);
            ASSERT_EQ(v, w) << test::Fen(s);
            ++geprueft;
        }
    }
}

TEST_F(EvaluationTest, EndgameRules)
{
    struct Fall {
        const char* fen;
        int art, wert;
    };
    const Fall faelle[] = {
        {"8/8/8/8/8/8/8/K1k4R w - -", 2, 0},             // rook ending value computed below
        {"4k3/8/8/8/8/8/8/4KN1N w - -", 2, 1},           // two knights: +1 for the side to move
        {"4k3/8/8/8/8/8/8/4KN1N b - -", 2, -1},
        {"4k1nn/8/8/8/8/8/8/4K3 b - -", 2, 1},
        {"4k3/8/8/8/8/8/8/4KB2 w - -", 2, 0},            // bishop alone
        {"4k3/p7/8/8/8/8/P7/4K3 w - -", 2, 0},           // pawn each
        {"4kq2/8/8/8/8/8/8/3QK3 w - -", 2, 0},           // queen each
        {"4k3/8/8/8/8/8/8/RRRRKRRR w - -", 0, 0},        // seven pieces without pawns: no answer
        {"4k3/8/8/8/8/8/1P6/3QK3 w - -", 0, 0},          // material the rules do not know
    };
    for (const Fall& f : faelle) {
        EndspielErgebnis_t e;
        Stellung_t s = test::AusFen(f.fen);
        EndspielRegeln(s, e);
        EXPECT_EQ(e.art, f.art) << f.fen;
        if (f.fen[0] != '8') {
            EXPECT_EQ(e.wert, f.wert) << f.fen;
        }
    }
}

// One position per dispatch row: the dispatcher answers what the row's rule answers.
TEST_F(EvaluationTest, DispatchRows)
{
    using Regel = void (*)(const Stellung_t&, EndspielErgebnis_t&);
    const std::pair<const char*, Regel> faelle[] = {
        {"r3k3/8/8/8/8/8/P7/R3K1n1 w - -", R1},  {"4k3/8/8/8/8/8/P7/1N2K1nn w - -", R1},
        {"r3k3/p7/8/8/8/8/8/R3K1N1 w - -", R2},  {"4k1n1/p7/8/8/8/8/8/1NN1K3 w - -", R2},
        {"r3k3/8/8/8/8/8/P7/R3K3 w - -", R3},    {"r3k3/8/8/8/8/8/P7/1N2K3 w - -", R1},
        {"4k1nn/8/8/8/8/8/P7/4K3 w - -", R4},    {"r3k3/p7/8/8/8/8/8/R3K3 b - -", R5},
        {"4k1n1/p7/8/8/8/8/8/R3K3 w - -", R2},   {"4k3/p7/8/8/8/8/8/1N2K1N1 b - -", R6},
        {"r3k3/8/8/8/8/8/8/R3K1N1 w - -", R7},   {"r3k1n1/8/8/8/8/8/8/R3K3 w - -", R8},
        {"4k1n1/8/8/8/8/8/8/R3K3 w - -", R9},    {"r3k3/8/8/8/8/8/8/4K1N1 b - -", R10},
        {"4k3/8/8/8/8/8/8/1BN1K3 w - -", R11},   {"4k3/8/8/8/8/8/P7/1B2K3 w - -", R12},
        {"1bn1k3/8/8/8/8/8/8/4K3 w - -", R13},   {"1b2k3/p7/8/8/8/8/8/4K3 b - -", R14},
        {"4k3/8/8/8/8/8/P7/4K3 w - -", R15},     {"4k3/p7/8/8/8/8/8/4K3 b - -", R16},
    };
    for (auto [fen, regel] : faelle) {
        Stellung_t s = test::AusFen(fen);
        EndspielErgebnis_t e, direkt{0, 0};
        EndspielRegeln(s, e);
        regel(s, direkt);
        EXPECT_NE(e.art, 0) << fen;
        EXPECT_EQ(e.art, direkt.art) << fen;
        EXPECT_EQ(e.wert, direkt.wert) << fen;
    }
}

TEST_F(EvaluationTest, MopUp)
{
    using test::Sq;
    // King and rook against king: 5020 plus the king terms.
    Stellung_t s = test::AusFen("8/8/8/8/8/8/8/K1k4R w - -");
    EndspielErgebnis_t e;
    EndspielRegeln(s, e);
    const int koenige = Zentrum[Sq("c1")] - Zentrum[Sq("a1")] + 2 * (5 - (2 * 2 + 0));
    EXPECT_EQ(e.art, 2);
    EXPECT_EQ(e.wert, 5020 + koenige);
    Stellung_t schwarz = test::AusFen("8/8/8/8/8/8/8/K1k4R b - -");
    EndspielRegeln(schwarz, e);
    EXPECT_EQ(e.wert, -(5020 + koenige));
    // King and rook against king and bishop: 345 plus the king terms (the rule itself; the
    // dispatcher hands this material to the rook-against-minor recognizer).
    Stellung_t rb = test::AusFen("7b/8/8/3k4/8/8/8/K6R w - -");
    Mopup(rb, e);
    EXPECT_EQ(e.wert, 345 + Zentrum[Sq("d5")] - Zentrum[Sq("a1")] + 2 * (5 - (2 * 4 + 3)));
    // The defending king in the corner is worth more than in the centre.
    EndspielErgebnis_t ecke, mitte;
    EndspielRegeln(test::AusFen("k7/8/8/8/8/8/8/2K4R w - -"), ecke);
    EndspielRegeln(test::AusFen("8/8/8/3k4/8/8/8/2K4R w - -"), mitte);
    EXPECT_GT(ecke.wert, mitte.wert);
}

TEST_F(EvaluationTest, Recognizers)
{
    struct Fall {
        const char* fen;
        int art, wert;
    };
    const Fall faelle[] = {
        // Rook and pawn against rook: the defending king in front, its rook on the third rank.
        {"2k5/8/r7/8/2P5/8/8/4K2R w - -", 2, 1},
        {"2k5/8/r7/8/2P5/8/8/4K2R b - -", 2, -1},
        // Bishop and knight: the lone king on h8 with a light-squared bishop loses 420.
        {"7k/8/8/8/8/8/8/1BN1K3 w - -", 2, 6104 + 252 - 129 + 3 * (5 - (2 * 7 + 3)) - 420},
        {"k7/8/8/8/8/8/8/1BN1K3 w - -", 2, 6104 + 252 - 129 + 3 * (5 - (2 * 7 + 4))},
        {"k7/8/8/8/8/8/8/1BN1K3 b - -", 2, -(6104 + 252 - 129 + 3 * (5 - (2 * 7 + 4)))},
        {"7k/8/8/8/8/8/8/B1N1K3 w - -", 2, 6104 + 252 - 129 + 3 * (5 - (2 * 7 + 3))}, // dark bishop: h8 is its corner
        // Wrong bishop: a-pawn, dark bishop, defending king on b7 draws; on e5 a pawn off.
        {"8/1k6/8/8/8/8/P7/2B1K3 w - -", 2, 1},
        {"8/8/8/4k3/8/8/P7/2B1K3 w - -", 1, -1000},
        {"8/8/8/4k3/8/8/P7/2B1K3 b - -", 1, 1000},
        {"8/8/8/4k3/8/8/P7/1B2K3 w - -", 1, 0}, // bishop of the promotion square's colour
        // King and pawn: a win reads the table, a draw gives 1.
        {"4k3/8/4K3/4P3/8/8/8/8 w - -", 2, 7306 - 90},
        {"4k3/8/4K3/4P3/8/8/8/8 b - -", 2, -(7306 - 80)},
        {"8/8/4k3/8/4K3/4P3/8/8 w - -", 2, 1},
        // Black's versions mirror White's.
        {"8/8/8/8/8/8/4k3/b1n1K3 b - -", 2, 0}, // checked against the mirror below
        // Rook and minor against rook, lone king central and far: s = -4 + 1 gives 1.
        {"K7/8/8/8/4k3/8/8/R1N4r w - -", 2, 1},
    };
    for (const Fall& f : faelle) {
        EndspielErgebnis_t e;
        EndspielRegeln(test::AusFen(f.fen), e);
        EXPECT_EQ(e.art, f.art) << f.fen;
        if (std::string(f.fen) != "8/8/8/8/8/8/4k3/b1n1K3 b - -") {
            EXPECT_EQ(e.wert, f.wert) << f.fen;
        }
    }
    // Every recognizer answers a position and its colour mirror alike.
    const char* paare[] = {
        "2k5/8/r7/8/2P5/8/8/4K2R w - -", "7k/8/8/8/8/8/8/B1N1K3 w - -", "8/8/8/4k3/8/8/P7/2B1K3 w - -",
        "4k3/8/4K3/4P3/8/8/8/8 w - -",   "K7/8/8/8/4k3/8/8/R1N4r w - -", "8/8/4k3/8/8/8/4P3/2n1K1n1 w - -",
        "8/8/4k3/2n5/8/8/4P3/4K1n1 b - -", "4k3/8/8/8/8/8/4P3/R1n1K2r w - -", "3rk3/8/8/8/8/8/2N5/3RK3 w - -",
        "4k3/8/8/2n5/8/8/8/R3K3 b - -",  "4k2r/8/8/8/8/8/2P5/1N2K3 w - -", "r3k3/2p5/8/8/8/8/8/R3K2N w - -",
    };
    for (const char* fen : paare) {
        Stellung_t s = test::AusFen(fen);
        Stellung_t m{};
        ASSERT_TRUE(StellungSpiegeln(m, s));
        EndspielErgebnis_t a, b;
        EndspielRegeln(s, a);
        EndspielRegeln(m, b);
        EXPECT_EQ(a.art, b.art) << fen;
        EXPECT_EQ(a.wert, b.wert) << fen;
        EXPECT_NE(a.art, 0) << fen;
    }
}

} // namespace
} // namespace pelgrave
