// Position record: FEN, Chess960 start positions, mirroring, draw tests, move text.
#include <cstring>

#include "board/move_text.h"
#include "board/queries.h"
#include "moves/state.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::AusFen;
using test::Fen;
using test::Sq;
using test::StartFen;
using PositionTest = test::Tabellen;

bool GleicheBretter(const Stellung_t& a, const Stellung_t& b)
{
    return a.amZug == b.amZug && a.epFeld == b.epFeld && a.rochade == b.rochade &&
           std::memcmp(a.seite, b.seite, sizeof a.seite) == 0;
}

std::string Text(Zug_t zug, const Stellung_t& s)
{
    char puffer[ZugTextGroesse];
    return ZugAlsText(zug, s, puffer);
}

TEST_F(PositionTest, FenRoundTrips)
{
    const char* const fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3",
        "1r2k1r1/8/8/8/8/8/8/RR2K1R1 w KQbkq -",
        "4k3/8/8/8/8/8/8/4K3 b - -",
    };
    for (const char* fen : fens) {
        Stellung_t s = AusFen(fen);
        EXPECT_EQ(Fen(s), fen);
    }
}

TEST_F(PositionTest, StartPositionAndRecords)
{
    Stellung_t s{};
    Grundstellung(s);
    EXPECT_EQ(Fen(s), StartFen);
    EXPECT_EQ(s.seite[Weiss].felder[0][Alle], 16);
    EXPECT_EQ(s.seite[Schwarz].felder[0][Bauer], 8);
    EXPECT_EQ(s.seite[Weiss].felder[Koenig][0], Sq("e1"));
    EXPECT_EQ(s.seite[Schwarz].felder[Springer][0], Sq("b8"));
    EXPECT_EQ(s.seite[Schwarz].felder[Springer][1], Sq("g8"));
    EXPECT_EQ(s.chess960, 0);
    EXPECT_EQ(FigurenartAufFeld(s.seite[Weiss], FeldBit(Sq("e1"))), Koenig);
    EXPECT_EQ(FigurenartAufFeld(s.seite[Weiss], FeldBit(Sq("e4"))), Koenig);
    EXPECT_EQ(FigurenartAufFeld(s.seite[Weiss], FeldBit(Sq("d1"))), Dame);
    EXPECT_EQ(FigurOderKeine(s.seite[Weiss], FeldBit(Sq("e4"))), 0);
    EXPECT_EQ(FigurOderKeine(s.seite[Weiss], FeldBit(Sq("b1"))), Springer);
    EXPECT_EQ(GeschlageneArt(s.seite[Schwarz], FeldBit(Sq("g8"))), Springer);
    EXPECT_EQ(GeschlageneArt(s.seite[Schwarz], FeldBit(Sq("a8"))), Turm);
}

TEST_F(PositionTest, Chess960StartPositions)
{
    Stellung_t s{}, grund{};
    Grundstellung(grund);
    ASSERT_TRUE(Chess960Stellung(518, s));
    EXPECT_TRUE(GleicheBretter(s, grund));
    EXPECT_EQ(Fen(s), StartFen);
    EXPECT_EQ(s.chess960, 0);
    ASSERT_TRUE(Chess960Stellung(1478, s));
    EXPECT_EQ(Fen(s), StartFen);
    ASSERT_TRUE(Chess960Stellung(0, s));
    EXPECT_EQ(Fen(s), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq -");
    EXPECT_EQ(s.chess960, 1);
    EXPECT_EQ(s.seite[Weiss].turmLang, Sq("f1"));
    EXPECT_EQ(s.seite[Schwarz].turmKurz, Sq("h8"));
    ASSERT_TRUE(Chess960Stellung(959, s));
    EXPECT_EQ(Fen(s), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq -");
}

TEST_F(PositionTest, FileLetterCastlingField)
{
    Stellung_t s = AusFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_EQ(s.rochade, 15);
    EXPECT_EQ(s.chess960, 1);
    EXPECT_EQ(s.koenigSchlaegtTurm, 1);
    EXPECT_EQ(Text(ZugBauen(Sq("e1"), Sq("g1"), Rochade), s), "e1h1");
    EXPECT_EQ(Text(ZugBauen(Sq("e1"), Sq("c1"), Rochade), s), "e1a1");
    EXPECT_EQ(Text(ZugBauen(Sq("e8"), Sq("g8"), Rochade), s), "e8h8");

    // K and Q letters clear king-takes-rook writing.
    Stellung_t k = AusFen("r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
    EXPECT_EQ(k.chess960, 0);
    EXPECT_EQ(Text(ZugBauen(Sq("e1"), Sq("g1"), Rochade), k), "e1g1");
    Stellung_t f = AusFen("r4k1r/8/8/8/8/8/8/R4K1R w Kq -");
    EXPECT_EQ(f.chess960, 1);
    EXPECT_EQ(f.koenigSchlaegtTurm, 0);
    EXPECT_EQ(Text(ZugBauen(Sq("f1"), Sq("g1"), Rochade), f), "O-O");
    EXPECT_EQ(Text(ZugBauen(Sq("f8"), Sq("c8"), Rochade), f), "O-O-O");

    // An inner rook is named by its file; a narrowing letter picks it.
    Stellung_t innen = AusFen("1r2k1r1/8/8/8/8/8/8/RR2K1R1 w KQkq -");
    EXPECT_EQ(innen.seite[Weiss].turmLang, Sq("b1"));
    EXPECT_EQ(innen.seite[Weiss].turmKurz, Sq("g1"));
    Stellung_t eng = AusFen("rr2k2r/8/8/8/8/8/8/RR2K2R w KQbkqb -");
    EXPECT_EQ(eng.seite[Weiss].turmLang, Sq("b1"));
    EXPECT_EQ(Fen(eng), "rr2k2r/8/8/8/8/8/8/RR2K2R w KQbkqb -");
}

// A right without its king on the back rank or a rook on its side of the king is dropped.
TEST_F(PositionTest, CastlingRightsWithoutTheirMenAreDropped)
{
    const struct {
        const char* fen;
        unsigned rechte;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq -", RechtWeissLang | RechtSchwarzKurz | RechtSchwarzLang},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPKPPP/RNBQ1BNR w KQkq -", RechtSchwarzKurz | RechtSchwarzLang},
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq -", RechtSchwarzKurz},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15},
    };
    for (const auto& c : cases) {
        Stellung_t s{};
        ASSERT_NE(FenLesen(s, c.fen), nullptr) << c.fen;
        EXPECT_EQ(s.rochade, c.rechte) << c.fen;
        EXPECT_EQ(s.chess960, 0) << c.fen;
    }
}

TEST_F(PositionTest, RejectedFens)
{
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w KQkq -",  // kings on different files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",  // side letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx -",  // castling letter
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",    // en passant missing
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3", // wrong en-passant rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6", // no such file
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", // nine files
        "rnbqkbnr/pppppp6/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // digit overruns the rank
        "rnbqkbnr/ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",       // "/" before the rank is complete
        "8/8/8/8/8/8/8/8/8 w - -",                                // an eighth "/"
        "4k3/8/8/8/8/8/4K3 w - - 0 1",                            // seven ranks
        "4k3/8/8/8/8/8/8/4K w - - 12 40",                         // incomplete last rank
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - -",     // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w - -",     // two white kings
        "ppppkppp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",     // more than eight pawns
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - -",     // unknown piece letter
        "",
    };
    for (const char* fen : fens) {
        Stellung_t s{};
        EXPECT_EQ(FenLesen(s, fen), nullptr) << fen;
    }
    // Accepted: the text behind the en-passant field is left.
    Stellung_t s{};
    const char* rest = FenLesen(s, "  4k3/8/8/8/8/8/8/4K3 w - - 12 40");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, " 12 40");
}

// Positions the move code cannot play from: the side that has just moved in check (its king
// could be captured), or a pawn on a back rank.
TEST_F(PositionTest, SetupRejectsUnplayablePositions)
{
    const char* const fens[] = {
        "k6R/8/8/8/8/8/8/K7 w - - 0 1",
        "k7/8/8/8/8/8/1q6/K7 b - - 0 1",
        "P6k/8/8/8/8/8/8/K7 w - - 0 1",
        "7k/8/8/8/8/8/8/K6p b - - 0 1",
    };
    for (const char* fen : fens) {
        Stellung_t s{};
        StellungsInfo_t info;
        EXPECT_FALSE(StellungSetzen(fen, info, s)) << fen;
    }
    Stellung_t s{};
    StellungsInfo_t info;
    EXPECT_TRUE(StellungSetzen("k6R/8/8/8/8/8/8/K7 b - - 0 1", info, s));
}

TEST_F(PositionTest, EnPassantSquareKeptOnlyWhenUsable)
{
    EXPECT_EQ(AusFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3").epFeld, 0);
    EXPECT_EQ(AusFen("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3").epFeld, Sq("d3"));
    // A square with no pawn behind it is dropped (it would capture a pawn that is not there).
    EXPECT_EQ(AusFen("rnbqkbnr/pppp1ppp/8/8/4p3/8/PPP1PPPP/RNBQKBNR b KQkq d3").epFeld, 0);
    // The square the pawn left must be empty too; a knight is no pawn.
    EXPECT_EQ(AusFen("4k3/3b4/8/3pP3/8/8/8/4K3 w - d6").epFeld, 0);
    EXPECT_EQ(AusFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6").epFeld, Sq("d6"));
    EXPECT_EQ(AusFen("4k3/8/8/3Pn3/8/8/8/4K3 w - e6").epFeld, 0);
}

TEST_F(PositionTest, MirroringSwapsColours)
{
    Stellung_t s = AusFen("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3");
    Stellung_t m{};
    ASSERT_TRUE(StellungSpiegeln(m, s));
    EXPECT_EQ(Fen(m), "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w Qk d6");
    Stellung_t zurueck{};
    ASSERT_TRUE(StellungSpiegeln(zurueck, m));
    EXPECT_TRUE(GleicheBretter(zurueck, s));
    EXPECT_EQ(std::memcmp(zurueck.seite, s.seite, sizeof s.seite), 0);

    Stellung_t e4 = AusFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    ASSERT_TRUE(StellungSpiegeln(m, e4));
    EXPECT_EQ(m.amZug, unsigned(Weiss));
    EXPECT_TRUE(m.seite[Schwarz].bb[Bauer] & FeldBit(Sq("e5")));
    // In place.
    ASSERT_TRUE(StellungSpiegeln(e4, e4));
    EXPECT_TRUE(GleicheBretter(e4, m));
}

TEST_F(PositionTest, MaterialDraws)
{
    const std::pair<const char*, int> faelle[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 10},
        {"4k3/8/8/8/8/8/8/4KN2 w - -", 10},
        {"4k3/8/8/8/8/8/8/4KB2 w - -", 10},
        {"4k3/8/8/8/8/8/8/3NKN2 w - -", 0},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - -", 10}, // both bishops on light squares
        {"4k1b1/8/8/8/8/8/8/2B1K3 w - -", 0}, // opposite colours
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/3RK3 w - -", 0},
    };
    for (auto [fen, wert] : faelle)
        EXPECT_EQ(MaterialRemis(AusFen(fen)), wert) << fen;
}

TEST_F(PositionTest, DrawTestCountsRepetitionsAndFiftyMoves)
{
    Stellung_t s = AusFen("4k3/8/8/8/8/8/8/R3K3 w - -");
    s.historieAnzahl = 101;
    for (int i = 0; i < 101; ++i)
        s.historie[i] = 1000 + i;
    EXPECT_EQ(RemisTest(s, 7, true), 50);
    EXPECT_EQ(RemisTest(s, 7, false), 0);
    s.historieAnzahl = 100;
    EXPECT_EQ(RemisTest(s, 7, true), 0);
    s.historieAnzahl = 5;
    s.historie[4] = 7; // the current key does not count
    EXPECT_EQ(RemisTest(s, 7, true), 0);
    s.historie[1] = 7;
    EXPECT_EQ(RemisTest(s, 7, true), 2);
    s.historie[3] = 7;
    EXPECT_EQ(RemisTest(s, 7, true), 3);
    EXPECT_EQ(RemisTest(AusFen("4k3/8/8/8/8/8/8/4K3 w - -"), 7, true), 10);
}

TEST_F(PositionTest, OppositeBishops)
{
    const std::pair<const char*, bool> faelle[] = {
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", true},   // c1 dark, c8 light
        {"4kb2/8/8/8/8/8/8/2B1K3 w - -", false},   // both light
        {"2b1k3/8/8/8/8/8/8/2BBK3 w - -", false},  // two white bishops
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", false},
    };
    for (auto [fen, erwartet] : faelle)
        EXPECT_EQ(UngleicheLaeufer(AusFen(fen)), erwartet) << fen;
}

TEST_F(PositionTest, ReadingMoveText)
{
    Stellung_t s = AusFen("r3k2r/4P3/8/3pP3/8/8/8/R3K2R w KQkq d6");
    struct Fall {
        const char* text;
        Zug_t zug;
    };
    const Fall faelle[] = {
        {"e7e8Q", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungDame)},
        {"e7e8q", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungDame)},
        {"e7e8D", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungDame)},
        {"e7e8s", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungSpringer)},
        {"e7e8L", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungLaeufer)},
        {"e7e8t", ZugBauen(Sq("e7"), Sq("e8"), UmwandlungTurm)},
        {"e7e8", ZugBauen(Sq("e7"), Sq("e8"), BauernZug)},
        {"e5d6", ZugBauen(Sq("e5"), Sq("d6"), EnPassant)},
        {"  a1a4", ZugBauen(Sq("a1"), Sq("a4"), TurmZug)},
        {"E1F1", ZugBauen(Sq("e1"), Sq("f1"), KoenigZug)},
        {"e1g1", ZugBauen(Sq("e1"), Sq("g1"), Rochade)},
        {"e1h1", ZugBauen(Sq("e1"), Sq("g1"), Rochade)},
        {"e1a1", ZugBauen(Sq("e1"), Sq("c1"), Rochade)},
        {"o-o-o", ZugBauen(Sq("e1"), Sq("c1"), Rochade)},
        {"0-0-0", ZugBauen(Sq("e1"), Sq("c1"), Rochade)},
        {"O-O", ZugBauen(Sq("e1"), Sq("g1"), Rochade)},
        {"0-0", ZugBauen(Sq("e1"), Sq("g1"), Rochade)},
        {"i8a1", 0}, {"a9a1", 0}, {"a1", 0}, {"a1a", 0}, {"", 0}, {"e4e5", 0}, {"a8a7", 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ZugVonText(f.text, s), f.zug) << f.text;

    Stellung_t ohne = AusFen("r3k2r/8/8/8/8/8/8/R3K2R w kq -");
    EXPECT_EQ(ZugVonText("e1h1", ohne), ZugBauen(Sq("e1"), Sq("h1"), KoenigZug));
    EXPECT_EQ(ZugVonText("e1g1", ohne), ZugBauen(Sq("e1"), Sq("g1"), KoenigZug));
    Stellung_t schwarz = AusFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    EXPECT_EQ(ZugVonText("o-o", schwarz), ZugBauen(Sq("e8"), Sq("g8"), Rochade));
    EXPECT_EQ(ZugVonText("e8a8", schwarz), ZugBauen(Sq("e8"), Sq("c8"), Rochade));
}

TEST_F(PositionTest, WritingMoveText)
{
    Stellung_t s = AusFen(StartFen);
    EXPECT_EQ(Text(0, s), "0000");
    EXPECT_EQ(Text(ZugBauen(Sq("e2"), Sq("e4"), BauernZug), s), "e2e4");
    EXPECT_EQ(Text(ZugBauen(Sq("b7"), Sq("a8"), UmwandlungSpringer), s), "b7a8n");
    EXPECT_EQ(Text(ZugBauen(Sq("b7"), Sq("a8"), UmwandlungLaeufer), s), "b7a8b");
    EXPECT_EQ(Text(ZugBauen(Sq("b7"), Sq("a8"), UmwandlungTurm), s), "b7a8r");
    EXPECT_EQ(Text(ZugBauen(Sq("b7"), Sq("a8"), UmwandlungDame), s), "b7a8q");
    EXPECT_EQ(Text(ZugBauen(Sq("e8"), Sq("c8"), Rochade), s), "e8c8");
}

TEST_F(PositionTest, CollapsingBlanks)
{
    char text[] = "  go   depth  5 ";
    LeerzeichenZusammenfassen(text);
    EXPECT_STREQ(text, " go depth 5 ");
}

} // namespace
} // namespace pelgrave
