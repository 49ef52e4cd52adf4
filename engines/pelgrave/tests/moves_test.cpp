// Making and taking back moves, generation order, evasions, quiescence moves, legal lists and SAN.
#include <algorithm>
#include <cstring>
#include <random>

#include "board/move_text.h"
#include "moves/legal.h"
#include "moves/san.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Sq;
using MovesTest = test::Tabellen;

struct Spiel {
    Stellung_t s{};
    StellungsInfo_t info{};
    explicit Spiel(const char* fen) { EXPECT_TRUE(StellungSetzen(fen, info, s)) << (fen ? fen : "start"); }
};

std::vector<Zug_t> Liste(const Spiel& sp)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeZuege(liste, sp.s, sp.info);
    return std::vector<Zug_t>(liste, ende);
}

std::string Texte(const std::vector<Zug_t>& zuege, const Stellung_t& s)
{
    std::string ergebnis;
    char puffer[ZugTextGroesse];
    for (Zug_t z : zuege)
        ergebnis += (ergebnis.empty() ? "" : " ") + std::string(ZugAlsText(z, s, puffer));
    return ergebnis;
}

bool Enthaelt(const std::vector<Zug_t>& zuege, Zug_t z) { return std::find(zuege.begin(), zuege.end(), z) != zuege.end(); }

Zug_t Z(const char* von, const char* nach, unsigned art) { return ZugBauen(unsigned(Sq(von)), unsigned(Sq(nach)), art); }

bool GleicherZustand(const StellungsInfo_t& a, const StellungsInfo_t& b)
{
    return a.belegt == b.belegt && a.schluessel == b.schluessel && a.bauernSchluessel == b.bauernSchluessel &&
           a.materialSchluessel == b.materialSchluessel &&
           std::memcmp(a.angriffeGegen, b.angriffeGegen, sizeof a.angriffeGegen) == 0;
}

bool GleichesBrett(const Stellung_t& a, const Stellung_t& b)
{
    return a.amZug == b.amZug && a.epFeld == b.epFeld && a.rochade == b.rochade && a.chess960 == b.chess960 &&
           std::memcmp(a.seite, b.seite, sizeof a.seite) == 0;
}

TEST_F(MovesTest, GenerationOrderOfTheStartPosition)
{
    Spiel sp(nullptr);
    EXPECT_EQ(Texte(Liste(sp), sp.s),
              "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 b1a3 b1c3 g1f3 g1h3");
}

TEST_F(MovesTest, PromotionsComeQueenRookBishopKnight)
{
    Spiel sp("n6k/1P6/8/8/8/8/8/K7 w - -");
    EXPECT_EQ(Texte(Liste(sp), sp.s), "b7a8q b7a8r b7a8b b7a8n b7b8q b7b8r b7b8b b7b8n a1a2 a1b2 a1b1");
}

// Random games from several positions: every generated move, made with state and taken back,
// must give the state computed from scratch and restore every byte of the board.
TEST_F(MovesTest, RandomPlayoutsKeepStateAndTakeBacksExact)
{
    std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    for (unsigned nummer : {0u, 7u, 100u, 333u, 518u, 700u, 959u}) {
        Stellung_t s{};
        ASSERT_TRUE(Chess960Stellung(nummer, s));
        fens.push_back(test::Fen(s));
    }
    std::mt19937 zufall(4711);
    int gepruefteZuege = 0;
    for (const std::string& fen : fens)
        for (int partie = 0; partie < 4; ++partie) {
            Spiel sp(fen.c_str());
            for (int ply = 0; ply < 160; ++ply) {
                std::vector<Zug_t> legal;
                for (Zug_t z : Liste(sp)) {
                    const Stellung_t vorher = sp.s;
                    Ruecknahme_t r;
                    StellungsInfo_t nach, neu;
                    bool legalLeicht = ZugLegalZiehen(sp.info, r, z, sp.s, nach);
                    if (legalLeicht)
                        Zuruecknehmen(r);
                    ASSERT_TRUE(GleichesBrett(vorher, sp.s));
                    if (ZugMitZustand(sp.info, r, z, sp.s, nach)) {
                        ZustandBerechnen(sp.s, neu);
                        ASSERT_TRUE(GleicherZustand(nach, neu)) << fen << " ply " << ply << " move " << z;
                        Zuruecknehmen(r);
                        legal.push_back(z);
                    }
                    ASSERT_TRUE(GleichesBrett(vorher, sp.s)) << fen << " ply " << ply << " move " << z;
                    ASSERT_EQ(std::memcmp(&vorher, &sp.s, sizeof vorher), 0);
                    ++gepruefteZuege;
                }
                ASSERT_EQ(int(legal.size()), LegaleZuege(sp.info, sp.s));
                if (legal.empty() || RemisTest(sp.s, sp.info.schluessel, true) >= 3)
                    break;
                StellungsInfo_t nach;
                ASSERT_TRUE(ZugImSpiel(sp.info, nach, legal[zufall() % legal.size()], sp.s));
                sp.info = nach;
            }
        }
    EXPECT_GT(gepruefteZuege, 50000);
}

TEST_F(MovesTest, Chess960CastlingWithKingOrRookOnItsTarget)
{
    struct Fall {
        const char* fen;
        Zug_t rochade;
        std::uint64_t tiefe1, tiefe2; // counted by hand
    };
    const Fall faelle[] = {
        {"6k1/8/8/8/8/8/8/6KR w K - 0 1", Z("g1", "g1", Rochade), 12, 37}, // only the rook moves
        {"k7/8/8/8/8/8/8/4KR2 w K - 0 1", Z("e1", "g1", Rochade), 14, 39}, // only the king moves
    };
    for (const Fall& f : faelle) {
        Spiel sp(f.fen);
        EXPECT_EQ(sp.s.chess960, 1);
        EXPECT_TRUE(Enthaelt(Liste(sp), f.rochade)) << f.fen;
        PerftCache cache(0);
        EXPECT_EQ(PerftZaehlen(cache, sp.info, sp.s, 1), f.tiefe1) << f.fen;
        EXPECT_EQ(PerftZaehlen(cache, sp.info, sp.s, 2), f.tiefe2) << f.fen;
        const Stellung_t vorher = sp.s;
        Ruecknahme_t r;
        StellungsInfo_t nach;
        ASSERT_TRUE(ZugMitZustand(sp.info, r, f.rochade, sp.s, nach));
        EXPECT_EQ(sp.s.seite[Weiss].bb[Koenig], FeldBit(Sq("g1")));
        EXPECT_EQ(sp.s.seite[Weiss].bb[Turm], FeldBit(Sq("f1")));
        EXPECT_EQ(sp.s.rochade, 0);
        Zuruecknehmen(r);
        EXPECT_EQ(std::memcmp(&vorher, &sp.s, sizeof vorher), 0);
    }
    // King and rook on each other's targets do not block each other.
    Spiel tausch("k7/8/8/8/8/8/8/5KR1 w K - 0 1");
    EXPECT_TRUE(Enthaelt(Liste(tausch), Z("f1", "g1", Rochade)));
}

TEST_F(MovesTest, CastlingConditions)
{
    struct Fall {
        const char* fen;
        bool kurz, lang;
    };
    const Fall faelle[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
        {"r3kr2/8/8/8/8/8/8/R3K2R w KQq -", false, true},   // f1 attacked
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", false, true},  // g1 occupied
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", true, false},  // b1 occupied
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", true, false},    // no long right
        {"r2rk3/8/8/8/8/8/8/R3K2R w KQq -", true, false},    // d1 attacked
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", false, false},    // in check
    };
    for (const Fall& f : faelle) {
        Spiel sp(f.fen);
        std::vector<Zug_t> liste = Liste(sp);
        EXPECT_EQ(Enthaelt(liste, Z("e1", "g1", Rochade)), f.kurz) << f.fen;
        EXPECT_EQ(Enthaelt(liste, Z("e1", "c1", Rochade)), f.lang) << f.fen;
    }
}

TEST_F(MovesTest, CheckEvasions)
{
    // Double check: king moves only.
    Spiel doppel("3rk3/8/3N4/8/8/8/8/4RK2 b - -");
    for (Zug_t z : Liste(doppel))
        EXPECT_EQ(ZugArt(z), KoenigZug);
    // The checking pawn that just stepped twice can be taken en passant.
    Spiel ep("8/8/8/4k3/3Pp3/8/8/4K3 b - d3");
    EXPECT_TRUE(Enthaelt(Liste(ep), Z("e4", "d3", EnPassant)));
    EXPECT_TRUE(ZugIstLegal(ep.info, ep.s, Z("e4", "d3", EnPassant)));
    // A pinned piece may not block.
    Spiel gefesselt("4q1k1/8/8/8/1b6/8/4R3/4K3 w - -");
    std::vector<Zug_t> liste = Liste(gefesselt);
    EXPECT_FALSE(Enthaelt(liste, Z("e2", "d2", TurmZug)));
    for (Zug_t z : liste)
        EXPECT_EQ(ZugArt(z), KoenigZug);
    // The king may not step back along the checking rank.
    Spiel linie("4k3/8/8/8/r3K3/8/8/8 w - -");
    liste = Liste(linie);
    EXPECT_FALSE(Enthaelt(liste, Z("e4", "f4", KoenigZug)));
    EXPECT_TRUE(Enthaelt(liste, Z("e4", "e5", KoenigZug)));
    // Blocks and captures come after the king moves.
    Spiel block("4k3/8/8/8/8/8/3N4/r3K3 w - -");
    EXPECT_EQ(Texte(Liste(block), block.s), "e1e2 e1f2 d2b1");
}

TEST_F(MovesTest, PinnedPiecesOutsideCheckFailTheMake)
{
    Spiel sp("4r1k1/8/8/8/8/8/4N3/4K3 w - -");
    Zug_t z = Z("e2", "c3", SpringerZug);
    EXPECT_TRUE(Enthaelt(Liste(sp), z));
    EXPECT_FALSE(ZugIstLegal(sp.info, sp.s, z));
    EXPECT_TRUE(sp.info.angriffeGegen[Weiss].gefesselt & FeldBit(Sq("e2")));
}

std::vector<Zug_t> Ruhe(const Spiel& sp, Bitbrett opfer, int modus)
{
    Zug_t liste[MaxZuege];
    Zug_t* ende = ErzeugeRuhezuege(sp.s, sp.info, opfer, modus, liste);
    return std::vector<Zug_t>(liste, ende);
}

TEST_F(MovesTest, QuiescenceMoves)
{
    Spiel umwandlung("7k/1P6/8/8/8/8/8/K7 w - -");
    std::vector<Zug_t> r = Ruhe(umwandlung, 0, 0);
    EXPECT_TRUE(Enthaelt(r, Z("b7", "b8", UmwandlungDame)));
    EXPECT_FALSE(Enthaelt(r, Z("b7", "b8", UmwandlungSpringer)));

    // Discovered check by a pawn leaving the long diagonal; a capture found twice is listed once.
    Spiel abzug("7k/8/8/2n5/3P4/4K3/8/B7 w - -");
    const Bitbrett opfer = abzug.s.seite[Schwarz].bb[Alle] & ~abzug.s.seite[Schwarz].bb[Koenig];
    r = Ruhe(abzug, opfer, 0);
    EXPECT_EQ(std::count(r.begin(), r.end(), Z("d4", "c5", BauernZug)), 1);
    EXPECT_FALSE(Enthaelt(r, Z("d4", "d5", BauernZug)));
    r = Ruhe(abzug, opfer, 1);
    EXPECT_TRUE(Enthaelt(r, Z("d4", "d5", BauernZug)));
    EXPECT_EQ(std::count(r.begin(), r.end(), Z("d4", "c5", BauernZug)), 1);

    // A shielding pawn on the seventh rank is not pushed onto the last rank by the discovered-check stage.
    Spiel siebte("8/R2P3k/4K3/8/8/8/8/8 w - -");
    r = Ruhe(siebte, 0, 2);
    EXPECT_FALSE(Enthaelt(r, Z("d7", "d8", BauernZug)));
    EXPECT_EQ(std::count(r.begin(), r.end(), Z("d7", "d8", UmwandlungDame)), 1);

    // In check the quiescence list is the evasion list.
    Spiel schach("4k3/8/8/8/r3K3/8/8/8 w - -");
    EXPECT_EQ(Ruhe(schach, 0, 0), Liste(schach));

    // Mode 1 adds a safe knight check; mode 0 does not.
    Spiel springer("4k3/8/8/8/4N3/8/8/4K3 w - -");
    r = Ruhe(springer, 0, 1);
    EXPECT_TRUE(Enthaelt(r, Z("e4", "d6", SpringerZug)));
    EXPECT_TRUE(Enthaelt(r, Z("e4", "f6", SpringerZug)));
    EXPECT_FALSE(Enthaelt(r, Z("e4", "c5", SpringerZug)));
    EXPECT_TRUE(Ruhe(springer, 0, 0).empty());
    // A checking square an enemy pawn covers is not safe.
    Spiel gedeckt("4k3/2p5/8/8/4N3/8/8/4K3 w - -");
    r = Ruhe(gedeckt, 0, 1);
    EXPECT_FALSE(Enthaelt(r, Z("e4", "d6", SpringerZug)));
    EXPECT_TRUE(Enthaelt(r, Z("e4", "f6", SpringerZug)));
}

TEST_F(MovesTest, GameEnd)
{
    struct Fall {
        const char* fen;
        bool ende;
        int ergebnis;
    };
    const Fall faelle[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", true, 0},
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", true, 1},
        {"8/8/8/8/8/6k1/6q1/7K w - -", true, -1},
        {"7k/8/6K1/8/8/8/8/8 b - -", false, 99},
    };
    for (const Fall& f : faelle) {
        Spiel sp(f.fen);
        int ergebnis = 99;
        EXPECT_EQ(SpielEndeTest(&ergebnis, sp.info, sp.s), f.ende) << f.fen;
        EXPECT_EQ(ergebnis, f.ergebnis) << f.fen;
    }
}

TEST_F(MovesTest, RootMoveLists)
{
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    Zug_t liste[MaxZuege];
    Zug_t* ende = WurzelZuege("e2e4", s, liste, true);
    std::vector<Zug_t> ohne(liste, ende);
    EXPECT_EQ(ohne.size(), 19u);
    EXPECT_FALSE(Enthaelt(ohne, Z("e2", "e4", BauernZug)));
    ende = WurzelZuege("e2e4  d2d4 e2e5 g1f3", s, liste, false);
    EXPECT_EQ(Texte(std::vector<Zug_t>(liste, ende), s), "e2e4 d2d4 g1f3"); // e2e5 is a move word, not legal
    ende = WurzelZuege("g1f3 xx e2e4", s, liste, false);
    EXPECT_EQ(Texte(std::vector<Zug_t>(liste, ende), s), "g1f3");
    ende = WurzelZuege(nullptr, s, liste, false);
    EXPECT_EQ(ende - liste, 20);
    // A move named many times is listed once (the list must fit the legal moves).
    std::string oft;
    for (int i = 0; i < 300; ++i)
        oft += "e2e4 d2d4 ";
    ende = WurzelZuege(oft.c_str(), s, liste, false);
    EXPECT_EQ(Texte(std::vector<Zug_t>(liste, ende), s), "e2e4 d2d4");
}

TEST_F(MovesTest, GameMovesKeepTheHistory)
{
    Spiel sp(nullptr);
    const char* kreis[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 104; ++i) {
        StellungsInfo_t nach;
        ASSERT_TRUE(ZugImSpiel(sp.info, nach, ZugVonText(kreis[i % 4], sp.s), sp.s));
        sp.info = nach;
        EXPECT_EQ(sp.s.historieAnzahl, std::min(i + 2, 101));
    }
    EXPECT_EQ(RemisTest(sp.s, sp.info.schluessel, true), 50);
    StellungsInfo_t nach;
    const Stellung_t vorher = sp.s;
    EXPECT_FALSE(ZugImSpiel(sp.info, nach, ZugVonText("e1e2", sp.s), sp.s)); // own pawn there: not generated
    EXPECT_EQ(std::memcmp(&vorher, &sp.s, sizeof vorher), 0);
    ASSERT_TRUE(ZugImSpiel(sp.info, nach, ZugVonText("e2e4", sp.s), sp.s));
    EXPECT_EQ(sp.s.historieAnzahl, 1);
    EXPECT_EQ(sp.s.historie[0], nach.schluessel);

    Spiel neunundneunzig("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
    EXPECT_EQ(neunundneunzig.s.historieAnzahl, 100);
    EXPECT_EQ(neunundneunzig.s.historie[0], 0u);
    EXPECT_EQ(neunundneunzig.s.historie[99], neunundneunzig.info.schluessel);
    Spiel hundert("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
    EXPECT_EQ(hundert.s.historieAnzahl, 1);
    Spiel ohneZaehler("4k3/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_EQ(ohneZaehler.s.historieAnzahl, 1);
}

TEST_F(MovesTest, KeysAndRightsAfterSpecialMoves)
{
    auto ziehen = [](Spiel& sp, Zug_t z) {
        Ruecknahme_t r;
        StellungsInfo_t nach, neu;
        EXPECT_TRUE(ZugMitZustand(sp.info, r, z, sp.s, nach));
        ZustandBerechnen(sp.s, neu);
        EXPECT_TRUE(GleicherZustand(nach, neu));
        sp.info = nach;
    };
    Spiel doppel(nullptr);
    ziehen(doppel, Z("e2", "e4", BauernZug));
    EXPECT_EQ(doppel.s.epFeld, 0);
    Spiel mitNachbar("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
    ziehen(mitNachbar, Z("e2", "e4", BauernZug));
    EXPECT_EQ(mitNachbar.s.epFeld, Sq("e3"));

    Spiel turm("r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq -");
    ziehen(turm, Z("g2", "a8", LaeuferZug));
    EXPECT_EQ(turm.s.rochade, RechtWeissKurz | RechtWeissLang | RechtSchwarzKurz);
    Spiel turmZug("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    ziehen(turmZug, Z("h1", "h5", TurmZug));
    EXPECT_EQ(turmZug.s.rochade, RechtWeissLang | RechtSchwarzKurz | RechtSchwarzLang);

    Spiel laeufer("7k/1P6/8/8/8/8/8/K2b4 w - -");
    EXPECT_FALSE(laeufer.info.materialSchluessel & (1ULL << 29));
    ziehen(laeufer, Z("b7", "b8", UmwandlungLaeufer));
    EXPECT_TRUE(laeufer.info.materialSchluessel & (1ULL << 29));

    Spiel nullzug("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    ASSERT_EQ(nullzug.s.epFeld, Sq("e3"));
    StellungsInfo_t nach, neu;
    NullZugZiehen(nullzug.info, nullzug.s, nach);
    ZustandBerechnen(nullzug.s, neu);
    EXPECT_EQ(nullzug.s.amZug, unsigned(Weiss));
    EXPECT_EQ(nullzug.s.epFeld, 0);
    EXPECT_EQ(nach.schluessel, neu.schluessel);
}

TEST_F(MovesTest, ReadingSan)
{
    struct Fall {
        const char* fen; // null: start position
        const char* san;
        Zug_t zug;
    };
    const char* epFen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6";
    const char* zweiSpringer = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
    const char* gefesselt = "4k3/8/8/3b4/8/5N2/8/1N5K w - -";
    const char* schlag = "4k3/8/3n4/4P3/8/8/8/4K3 w - -";
    const char* rochaden = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const char* umwandlung = "7k/4P3/8/8/8/8/8/K7 w - -";
    const char* matt = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3";
    const Fall faelle[] = {
        {nullptr, "e4", Z("e2", "e4", BauernZug)},
        {nullptr, "e4!", Z("e2", "e4", BauernZug)},
        {nullptr, "e4!!", Z("e2", "e4", BauernZug)},
        {nullptr, "e4?!", Z("e2", "e4", BauernZug)},
        {nullptr, "e4!!!", 0},
        {nullptr, "e3", Z("e2", "e3", BauernZug)},
        {nullptr, "e5", 0},
        {nullptr, "Nf3", Z("g1", "f3", SpringerZug)},
        {nullptr, "Sf3", Z("g1", "f3", SpringerZug)},
        {nullptr, "Ng1-f3", Z("g1", "f3", SpringerZug)},
        {nullptr, "N-f3", Z("g1", "f3", SpringerZug)},
        {nullptr, "  Nf3 ", Z("g1", "f3", SpringerZug)},
        {nullptr, "Nf3+", 0},
        {nullptr, "Nxf3", 0},
        {nullptr, "Qh5#", 0},
        {nullptr, "Kf3", 0},
        {nullptr, "Xf3", 0},
        {nullptr, "N", 0},
        {nullptr, "Nf3++#", 0},
        {epFen, "exf6 e.p.", Z("e5", "f6", EnPassant)},
        {epFen, "exf6e.p.", Z("e5", "f6", EnPassant)},
        {epFen, "exf6 e. p.", Z("e5", "f6", EnPassant)},
        {epFen, "exf6ep", Z("e5", "f6", EnPassant)},
        {epFen, "exf6", Z("e5", "f6", EnPassant)},
        {epFen, "f6", 0},
        {schlag, "exd6", Z("e5", "d6", BauernZug)},
        {schlag, "exd6 e.p.", 0},
        {schlag, "ed6", 0},
        {zweiSpringer, "Nbd2", Z("b1", "d2", SpringerZug)},
        {zweiSpringer, "Nfd2", Z("f3", "d2", SpringerZug)},
        {zweiSpringer, "N3d2", Z("f3", "d2", SpringerZug)},
        {zweiSpringer, "Nd2", 0},
        {gefesselt, "Nd2", Z("b1", "d2", SpringerZug)},
        {rochaden, "O-O", Z("e1", "g1", Rochade)},
        {rochaden, "0-0-0", Z("e1", "c1", Rochade)},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", "O-O-O", 0},
        {umwandlung, "e8=Q", Z("e7", "e8", UmwandlungDame)},
        {umwandlung, "e8D", Z("e7", "e8", UmwandlungDame)},
        {umwandlung, "e8=S", Z("e7", "e8", UmwandlungSpringer)},
        {umwandlung, "e8/T", Z("e7", "e8", UmwandlungTurm)},
        {umwandlung, "e8L+", Z("e7", "e8", UmwandlungLaeufer) * 0},
        {umwandlung, "e8", 0},
        {matt, "Qh4#", Z("d8", "h4", DameZug)},
        {matt, "Dh4++", Z("d8", "h4", DameZug)},
        {matt, "Qh4+", Z("d8", "h4", DameZug)},
        {matt, "Qh4", Z("d8", "h4", DameZug)},
        {matt, "Qg5#", 0},
    };
    for (const Fall& f : faelle) {
        Spiel sp(f.fen);
        const Stellung_t vorher = sp.s;
        EXPECT_EQ(SanLesen(sp.s, f.san, sp.info), f.zug) << (f.fen ? f.fen : "start") << " " << f.san;
        EXPECT_EQ(std::memcmp(&vorher, &sp.s, sizeof vorher), 0);
    }
}

} // namespace
} // namespace pelgrave
