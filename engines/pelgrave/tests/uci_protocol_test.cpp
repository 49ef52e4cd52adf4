// The program over UCI: handshake, position, perft, go in its forms, stop/ponder/quit, a game.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "moves/legal.h"
#include "test_util.h"
#include "testing/engine_process.h"
#include "testing/last_line.h"

namespace pelgrave {
namespace {

using enginetest::EngineProcess;

class Uci : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartInit();
        ASSERT_TRUE(p.start(enginetest::programPath("pelgrave")));
        ASSERT_TRUE(p.send("uci"));
        ASSERT_TRUE(p.expect("uciok"));
    }
    std::string Bestmove()
    {
        auto zeile = p.expectPrefix("bestmove ");
        EXPECT_TRUE(zeile.has_value());
        if (!zeile)
            return "";
        std::string z = zeile->substr(9);
        return z.substr(0, z.find(' '));
    }
    EngineProcess p;
};

TEST(UciStart, HandshakeAndWrongFirstLine)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave")));
    p.send("UCI"); // answered on standard error only
    p.send("uci");
    ASSERT_TRUE(p.expect("uciok"));
    const std::vector<std::string> erwartet = {
        "id name Pelgrave 2017-01-01",
        "id author the Pelgrave developers",
        "option name Hash type spin default 3 min 1 max 1000",
        "option name Ponder type check default true",
        "option name OwnBook type check default true",
        "option name Clear Hash type button",
        "option name MultiPV type spin default 1 min 1 max 10",
        "option name MultiPV_Score type spin default 0 min 0 max 1000",
        "option name UCI_Chess960 type check default false",
        "option name BookFile type string default Pelgrave.opn",
        "option name UCI_Opponent type string default none none human none",
        "option name NumberOfProcessors type spin default 1 min 1 max 32",
        "option name TimeLogfile type string default nul:",
    };
    EXPECT_EQ(p.before(), erwartet);
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
}

TEST_F(Uci, Perft)
{
    p.send("position startpos");
    p.send("perft depth 5");
    EXPECT_TRUE(p.expectMatch("info depth 5 time [0-9]+ nodes 4865609"));
    p.send("perft depth 2 divide");
    EXPECT_TRUE(p.expectMatch("info depth 2 time [0-9]+ nodes 400"));
    int zeilen = 0;
    for (const std::string& z : p.before())
        if (std::regex_match(z, std::regex("info string move [a-h][1-8][a-h][1-8] depth 1 time [0-9]+ nodes 20")))
            ++zeilen;
    EXPECT_EQ(zeilen, 20);
    p.send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    p.send("perft depth 3 Hash 4");
    EXPECT_TRUE(p.expectMatch("info depth 3 time [0-9]+ nodes 97862"));
    // A depth below 1 counts the smallest depth.
    for (const char* zeile : {"perft depth 0", "perft depth -3"}) {
        p.send(zeile);
        EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 48")) << zeile;
    }
    p.send("perft");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
}

TEST_F(Uci, PositionCommands)
{
    p.send("position startpos moves e2e4 e7e5 e1e3");
    p.send("perft depth 1");
    EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 29"));
    p.send("position Chess960");
    p.send("perft depth 1");
    EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 29"));
    p.send("position fen this is no fen");
    p.send("perft depth 1");
    EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 20"));
    p.send("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4, e8d7");
    p.send("perft depth 1");
    EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 6"));
    p.send("position Chess960 518 moves O-O");
    p.send("position");
    p.send("position startpos moves");
    p.send("perft depth 1");
    EXPECT_TRUE(p.expectMatch("info depth 1 time [0-9]+ nodes 20"));
}

// Castling texts: with "UCI_Chess960" on the king takes its rook whatever form the castling
// field has (and in standard-looking positions); off, the king's move of two squares.
TEST_F(Uci, CastlingTextsFollowUciChess960)
{
    const struct {
        bool chess960;
        const char* position;
        const char* go;
        const char* bestmove;
    } faelle[] = {
        // KQkq field with the king on g1: castling (the only mate) keeps it there.
        {true, "position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1", "go depth 3", "g1h1"},
        {true, "position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1", "go depth 3", "g1h1"},
        // Standard squares, long castling mates.
        {true, "position fen 8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1", "go depth 3", "e1a1"},
        {false, "position fen 8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1", "go depth 3", "e1c1"},
        // A game from the start position; the move list and searchmoves read either form.
        {true, "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "go depth 3 searchmoves e1g1", "e1h1"},
        {false, "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "go depth 3 searchmoves e1h1", "e1g1"},
        {true, "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1", "go depth 3 searchmoves e8g8", "e8h8"},
        {false, "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1h1", "go depth 3 searchmoves e8h8", "e8g8"},
        {true, "position Chess960 518 moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "go depth 3 searchmoves O-O", "e1h1"},
    };
    for (const auto& f : faelle) {
        p.send(std::string("setoption name UCI_Chess960 value ") + (f.chess960 ? "true" : "false"));
        p.send(f.position);
        p.send(f.go);
        EXPECT_EQ(Bestmove(), f.bestmove) << f.position << ", " << f.go;
        const std::vector<std::string>& info = p.before();
        ASSERT_FALSE(info.empty()) << f.position;
        EXPECT_NE(info.back().find(std::string(" pv ") + f.bestmove), std::string::npos) << info.back();
    }
}

// Option names and check values are taken in any case, as interfaces write them.
TEST_F(Uci, OptionNamesAndCheckValuesInAnyCase)
{
    p.send("setoption name MultiPv value 3");
    p.send("position startpos");
    p.send("go depth 5");
    EXPECT_NE(Bestmove(), "");
    const std::vector<std::string> zeilen = p.before();
    EXPECT_NE(std::find_if(zeilen.begin(), zeilen.end(),
                           [](const std::string& z) { return z.rfind("info multipv 3 depth 5 ", 0) == 0; }),
              zeilen.end())
        << "no third line at depth 5";
    // Long castling mates; in Chess960 it is the king's move onto its rook.
    const struct {
        const char* setoption;
        const char* bestmove;
    } faelle[] = {
        {"setoption name uci_chess960 value TRUE", "e1a1"},
        {"setoption name UCI_CHESS960 value False", "e1c1"},
    };
    for (const auto& f : faelle) {
        p.send(f.setoption);
        p.send("setoption name multipv value 1");
        p.send("position fen 8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1");
        p.send("go depth 3");
        EXPECT_EQ(Bestmove(), f.bestmove) << f.setoption;
    }
}

// Whether `text` is a legal move after `zuege` from `fen`, playing them all on the way.
bool LegalNach(const std::string& fen, const std::vector<std::string>& zuege, const std::string& text)
{
    StartInit();
    Stellung_t s{};
    StellungsInfo_t info[2];
    if (!StellungSetzen(fen.c_str(), info[0], s))
        return false;
    int i = 0;
    for (const std::string& t : zuege) {
        const Zug_t zug = ZugVonText(t.c_str(), s);
        if (zug == 0 || !ZugIstLegal(info[i], s, zug) || !ZugImSpiel(info[i], info[1 - i], zug, s))
            return false;
        i = 1 - i;
    }
    const Zug_t zug = ZugVonText(text.c_str(), s);
    return zug != 0 && ZugIstLegal(info[i], s, zug);
}

TEST_F(Uci, RefusedPositionsAnswerNoMoveUntilOneIsTaken)
{
    const struct {
        const char* position;
        const char* antwort;
    } faelle[] = {
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1",
         "info string position: Illegal FEN string: 8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1",
         "info string position: Illegal FEN string: 4k3/8/8/8/8/8/8/8 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
         "info string position: Illegal FEN string: 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
         "info string position: Illegal FEN string: 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1",
         "info string position: Illegal FEN string: 4k3/8/8/8/8/8/4K3 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1",
         "info string position: Illegal FEN string: 4k3/8/8/8/8/8/8/4K2 w - - 0 1"},
        {"position fen this is no fen", "info string position: Illegal FEN string: this is no fen"},
        {"position", "info string 'position' without 'startpos' and without 'fen'"},
        {"position Chess960", "info string 'position Chess960' without number"},
        {"position startpos moves e2e4 e7e5 e1e3", "info string position: illegal move: e1e3"},
        // A knight, not a pawn, in front of the en-passant square: no capture onto it.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string position: illegal move: d5e6"},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
         "info string position: illegal move: d5e6"},
    };
    for (const auto& f : faelle) {
        p.send(f.position);
        p.send("isready");
        ASSERT_TRUE(p.expect("readyok"));
        EXPECT_EQ(p.before(), std::vector<std::string>{f.antwort}) << f.position;
        for (const char* go : {"go depth 4", "go wtime 1000 btime 1000"}) {
            p.send(go);
            p.send("isready");
            ASSERT_TRUE(p.expect("readyok"));
            EXPECT_EQ(p.before(), std::vector<std::string>{"bestmove 0000"}) << f.position << ", " << go;
        }
        // Infinite and ponder searches hold the answer until "stop" (or "ponderhit").
        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            p.send(go);
            p.send("isready");
            ASSERT_TRUE(p.expect("readyok"));
            EXPECT_EQ(p.before(), std::vector<std::string>{}) << f.position << ", " << go;
            p.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
            p.send("isready");
            ASSERT_TRUE(p.expect("readyok"));
            EXPECT_EQ(p.before(), std::vector<std::string>{"bestmove 0000"}) << f.position << ", " << go;
        }
    }
    p.send("position startpos moves e2e4");
    p.send("go depth 3");
    const std::string zug = Bestmove();
    EXPECT_TRUE(LegalNach("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4"}, zug)) << zug;
}

TEST_F(Uci, BogusCastlingAndEnPassantFieldsAreDropped)
{
    const struct {
        const char* fen;
        std::vector<std::string> zuege;
        std::vector<std::string> antworten; // empty: any legal move
    } faelle[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6"}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6", "e5d3"}, {"e1d1", "e1d2", "e1e2", "e1f1"}},
    };
    for (const auto& f : faelle) {
        std::string zeile = std::string("position fen ") + f.fen;
        if (!f.zuege.empty())
            zeile += " moves";
        for (const std::string& z : f.zuege)
            zeile += " " + z;
        p.send(zeile);
        p.send("go depth 4");
        const std::string zug = Bestmove();
        for (const std::string& z : p.before())
            EXPECT_NE(z.rfind("info string", 0), 0u) << z;
        EXPECT_TRUE(LegalNach(f.fen, f.zuege, zug)) << f.fen << ": " << zug;
        if (!f.antworten.empty()) {
            EXPECT_NE(std::find(f.antworten.begin(), f.antworten.end(), zug), f.antworten.end()) << zug;
        }
    }
    EXPECT_TRUE(LegalNach("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}, "e8g8"));
}

TEST(UciStart, SameDepthSameMove)
{
    // Table, history and killers persist between searches ("ucinewgame" does nothing), so two
    // fresh processes are compared.
    std::string zuege[2];
    for (std::string& zug : zuege) {
        EngineProcess p;
        ASSERT_TRUE(p.start(enginetest::programPath("pelgrave")));
        p.send("uci");
        p.send("ucinewgame");
        p.send("position startpos moves d2d4 g8f6");
        p.send("go depth 5");
        auto zeile = p.expectPrefix("bestmove ");
        ASSERT_TRUE(zeile.has_value());
        zug = *zeile;
    }
    EXPECT_EQ(zuege[0], zuege[1]);
}

TEST_F(Uci, GoForms)
{
    p.send("position startpos");
    p.send("go depth 4 searchmoves e2e4 d2d4");
    const std::string eins = Bestmove();
    EXPECT_TRUE(eins == "e2e4" || eins == "d2d4") << eins;
    p.send("go depth 3 excludemoves e2e4 d2d4 g1f3 b1c3 c2c4");
    const std::string ohne = Bestmove();
    EXPECT_TRUE(ohne != "e2e4" && ohne != "d2d4" && ohne != "g1f3" && ohne != "b1c3" && ohne != "c2c4") << ohne;
    p.send("go wtime 10000 btime 10000");
    EXPECT_NE(Bestmove(), "");
    p.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    p.send("go depth 3");
    EXPECT_EQ(Bestmove(), "0000");
    p.send("position startpos");
    p.send("go nodes 5000");
    EXPECT_NE(Bestmove(), "");
}

TEST_F(Uci, StopPonderAndOptionsDuringASearch)
{
    p.send("position startpos");
    p.send("go infinite");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    p.send("setoption name Hash value 64");
    p.send("stop");
    EXPECT_NE(Bestmove(), "");
    p.send("isready");
    ASSERT_TRUE(p.expect("readyok"));
    for (const std::string& z : p.before())
        EXPECT_NE(z.rfind("bestmove", 0), 0u) << "a second bestmove: " << z;
    p.send("go ponder wtime 2000 btime 2000");
    p.send("ponderhit");
    EXPECT_NE(Bestmove(), "");
    p.send("go depth 2");
    EXPECT_NE(Bestmove(), "");
}

// A new job while a search waits for "stop" (infinite or pondering) ends that search: the
// interpreter must not block and leave the following lines unread.
TEST_F(Uci, NewJobEndsASearchThatWaitsForStop)
{
    p.send("position startpos");
    p.send("go infinite");
    p.send("isready");
    ASSERT_TRUE(p.expect("readyok"));
    p.send("position startpos moves e2e4");
    EXPECT_NE(Bestmove(), "");
    p.send("go ponder wtime 60000 btime 60000");
    p.send("isready");
    ASSERT_TRUE(p.expect("readyok"));
    p.send("go depth 2");
    EXPECT_NE(Bestmove(), "");
    EXPECT_NE(Bestmove(), "");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
}

// A "position" or "go" during a search with a depth or time limit stops it: the one
// "bestmove" of that search comes, the new job is taken, and "stop"/"isready" behind it are
// read at once.
TEST_F(Uci, PositionOrGoDuringALimitedSearchStopsIt)
{
    struct Fall {
        const char* befehl;
        int zuege; // "bestmove" lines owed before "readyok"
    };
    const Fall faelle[] = {
        {"position startpos moves ", 1},
        {"position startpos", 1},
        {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1},
        {"go depth 2", 2},
        {"go infinite", 2},
    };
    for (const char* suche : {"go depth 999", "go wtime 100000000 btime 100000000", "go movetime 100000000"}) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(std::string(suche) + " / " + f.befehl);
            p.send("position startpos");
            p.send(suche);
            p.send("isready");
            ASSERT_TRUE(p.expect("readyok"));
            p.send(f.befehl);
            p.send("stop");
            p.send("isready");
            ASSERT_TRUE(p.expect("readyok"));
            int zuege = 0;
            for (const std::string& z : p.before())
                zuege += z.rfind("bestmove ", 0) == 0;
            EXPECT_EQ(zuege, f.zuege);
        }
    }
    // The position given during the search is the one searched next.
    p.send("position startpos");
    p.send("go depth 999");
    p.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_NE(Bestmove(), "");
    p.send("go depth 3");
    EXPECT_EQ(Bestmove(), "0000");
}

TEST_F(Uci, QuitDuringASearch)
{
    p.send("position startpos");
    p.send("go infinite");
    p.send("isready");
    EXPECT_TRUE(p.expect("readyok"));
    p.send("quit");
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    for (const std::string& z : ende.lines)
        EXPECT_NE(z.rfind("bestmove", 0), 0u) << z;
}

TEST(UciStart, EndOfInputAndTimingMode)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave")));
    p.send("ucitest");
    p.send("position startpos");
    p.send("go depth 3");
    EXPECT_TRUE(p.expectMatch("  1 +[0-9]+\\.[0-9]{3} +[0-9]+\\.[0-9]{3} +[0-9]+\\.[0-9]{3}"));
    p.send(std::string(50000, 'x'));
    p.send("\r");
    p.send("");
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
    for (const std::string& z : ende.lines)
        EXPECT_NE(z.rfind("bestmove", 0), 0u) << z;
}

// Kc8 is mated in 2, Ka8 in 1. Ka8 is searched first: its mate in 1 was shown as the best line
// of depth 1 although Kc8 followed.
TEST_F(Uci, TheMatedSideIsShownItsLongestDefence)
{
    const std::regex matt(R"(info .*score mate (-?\d+) .*)");
    for (const char* multiPv : {"1", "3"}) {
        p.send(std::string("setoption name MultiPV value ") + multiPv);
        p.send("position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1");
        p.send("go depth 6");
        EXPECT_EQ(Bestmove(), "b8c8");
        int zeilen = 0;
        std::smatch m;
        for (const std::string& z : p.before()) {
            if (!std::regex_match(z, m, matt))
                continue;
            ++zeilen;
            // Only a further line of several may show Ka8's mate in 1.
            const bool ka8 = z.rfind("info multipv ", 0) == 0 && z.rfind("info multipv 1 ", 0) != 0 &&
                             z.find(" pv b8a8") != std::string::npos;
            EXPECT_EQ(std::stoi(m[1]), ka8 ? -1 : -2) << z;
        }
        EXPECT_GT(zeilen, 0) << multiPv;
    }
}

// Of several lines, the first one is the board's score: a3a2 and Ka8, both mated in 1 and
// searched first, filled two rows at depth 1 and were shown as the best line before Kc8 escaped.
TEST_F(Uci, SeveralLinesWaitForAMoveThatEscapesAMate)
{
    p.send("setoption name MultiPV value 2");
    p.send("position fen 1k6/8/1K6/8/8/p7/8/7R b - - 0 1");
    p.send("go depth 4");
    EXPECT_EQ(Bestmove(), "b8c8");
    int ersteZeilen = 0;
    for (const std::string& z : p.before()) {
        if (z.rfind("info multipv 1 ", 0) != 0)
            continue;
        ++ersteZeilen;
        EXPECT_NE(z.find(" pv b8c8"), std::string::npos) << z;
        EXPECT_EQ(z.find(" mate "), std::string::npos) << z;
    }
    EXPECT_GT(ersteZeilen, 0);
}

// With several lines the move played is the first move of the last row 1 shown. From the
// start at depth 5 with 20 lines, d2d4 and b2b3 both score 20: row 1 showed b2b3 (more
// nodes) and the answer was d2d4, the first found.
TEST_F(Uci, SeveralLinesPlayTheMoveOfTheLastFirstRow)
{
    const struct {
        int zeilen;
        const char* stellung;
        const char* go;
    } suchen[] = {
        {20, "position startpos", "go depth 5"},
        {3, "position startpos moves e2e4 e7e5", "go depth 6"},
        {3, "position startpos moves e2e4 e7e5", "go movetime 300"},
    };
    for (const auto& s : suchen) {
        SCOPED_TRACE(std::string(s.stellung) + ", " + s.go);
        p.send("setoption name MultiPV value " + std::to_string(s.zeilen));
        p.send("ucinewgame");
        p.send(s.stellung);
        p.send(s.go);
        auto antwort = p.expectPrefix("bestmove ");
        ASSERT_TRUE(antwort);
        EXPECT_EQ(enginetest::uciLastLineFault(p.before(), *antwort), "");
    }
}

// With several lines, every depth that prints shows all of them: the two mates in 1 stood side
// by side only from depth 5 on, which this board's search never reaches.
TEST_F(Uci, SeveralLinesFromTheFirstDepth)
{
    p.send("setoption name MultiPV value 3");
    p.send("position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1");
    p.send("go depth 4");
    EXPECT_EQ(Bestmove(), "a1a8");
    const std::regex zeile(R"(info (?:multipv (\d+) )?depth (\d+) .*score (\w+ -?\d+) .* pv (\w+).*)");
    std::smatch m;
    std::vector<int> tiefen;                // depths of the scored lines, in order
    std::vector<std::string> reihen;        // the last rows of several lines, "1 mate 1 a1a8", ...
    std::vector<std::vector<std::string>> volleTiefe(8); // rows of each depth when all rows show it
    for (const std::string& z : p.before()) {
        if (!std::regex_match(z, m, zeile))
            continue;
        const int tiefe = std::stoi(m[2]);
        tiefen.push_back(tiefe);
        if (!m[1].matched)
            continue;
        const int nummer = std::stoi(m[1]);
        if (nummer == 1)
            reihen.clear();
        reihen.push_back(m[3].str() + " " + m[4].str());
        if (nummer == 3 && tiefe < 8)
            volleTiefe[std::size_t(tiefe)] = reihen;
    }
    ASSERT_FALSE(tiefen.empty());
    for (int tiefe = tiefen.front(); tiefe <= tiefen.back(); ++tiefe) {
        SCOPED_TRACE(tiefe);
        const std::vector<std::string>& r = volleTiefe[std::size_t(tiefe)];
        ASSERT_EQ(r.size(), 3u) << "no three rows at this depth";
        std::vector<std::string> matt{r[0], r[1]};
        std::sort(matt.begin(), matt.end());
        EXPECT_EQ(matt, (std::vector<std::string>{"mate 1 a1a8", "mate 1 b2b8"}));
        EXPECT_NE(r[2].rfind("mate 1 ", 0), 0u) << r[2]; // no third mate in 1
    }
}

// Every scored line carries time and nodes, with one line and with several: interfaces such as
// ChessX show no line without them.
TEST_F(Uci, ScoredLinesCarryTimeAndNodes)
{
    p.send("setoption name MultiPV value 3");
    p.send("position startpos");
    p.send("go depth 7");
    Bestmove();
    int mehrere = 0, gezaehlt = 0;
    for (const std::string& z : p.before()) {
        if (z.find(" score ") == std::string::npos)
            continue;
        ++gezaehlt;
        mehrere += z.rfind("info multipv ", 0) == 0;
        EXPECT_TRUE(std::regex_search(z, std::regex(" time \\d+ nodes \\d+ nps \\d+ hashfull \\d+ pv "))) << z;
    }
    EXPECT_GT(mehrere, 2);
    EXPECT_GT(gezaehlt, mehrere);
}

// A game against itself: every move the engine plays is legal.
TEST_F(Uci, GameOfLegalMoves)
{
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    std::string zuege;
    for (int ply = 0; ply < 40; ++ply) {
        int ergebnis;
        if (SpielEndeTest(&ergebnis, info, s) || RemisTest(s, info.schluessel, true))
            break;
        p.send("position startpos" + (zuege.empty() ? std::string() : " moves" + zuege));
        p.send("go depth 3");
        const std::string text = Bestmove();
        const Zug_t zug = ZugVonText(text.c_str(), s);
        ASSERT_TRUE(zug != 0 && ZugIstLegal(info, s, zug)) << "ply " << ply << ": " << text;
        StellungsInfo_t nach;
        ASSERT_TRUE(ZugImSpiel(info, nach, zug, s));
        info = nach;
        zuege += " " + text;
    }
}

} // namespace
} // namespace pelgrave
