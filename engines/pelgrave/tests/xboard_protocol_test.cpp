// The program over XBoard, games between two engine processes over both protocols, and
// malformed input to both.
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "board/move_text.h"
#include "moves/legal.h"
#include "test_util.h"
#include "testing/engine_process.h"

namespace pelgrave {
namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

const std::vector<std::string> Merkmale = {
    "feature done=0",
    "feature myname=\"Pelgrave 2017-01-01\"",
    "feature ping=1",
    "feature setboard=1",
    "feature playother=1",
    "feature usermove=1",
    "feature sigint=0",
    "feature variants=\"normal,fischerandom\"",
    "feature colors=0",
    "feature ics=0",
    "feature name=1",
    "feature memory=1",
    "feature smp=1",
    "feature analyze=1",
};

bool IstDenkzeile(const std::string& z) { return std::regex_match(z, std::regex("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+( .*)?")); }
bool IstErgebnis(const std::string& z)
{
    return z.rfind("1-0 {", 0) == 0 || z.rfind("0-1 {", 0) == 0 || z.rfind("1/2-1/2 {", 0) == 0;
}

// A thinking line whose principal variation has a reply to ponder on.
const std::string DenkzeileMitAntwort = "[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [a-h][1-8][a-h][1-8][qrbn]? [a-h].*";

// An XBoard engine process after the handshake, started in a scratch folder (no initialisation file).
class XBoardProgramm : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartInit();
        ASSERT_TRUE(Starten(p));
    }
    bool Starten(EngineProcess& e)
    {
        if (!e.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()))
            return false;
        e.send("xboard");
        e.send("protover 2");
        return e.expect("feature done=1").has_value();
    }
    // The next move the engine plays, or "" when it announces a result or resigns instead.
    static std::string Zug(EngineProcess& e, std::string* ergebnis = nullptr)
    {
        for (;;) {
            auto z = e.readLine();
            EXPECT_TRUE(z.has_value()) << "no move line";
            if (!z)
                return "";
            if (z->rfind("move ", 0) == 0)
                return z->substr(5);
            if (IstErgebnis(*z) || *z == "resign") {
                if (ergebnis)
                    *ergebnis = *z;
                return "";
            }
        }
    }
    // A new game with thinking output, a quiet opening entered in force mode, the time control and
    // pondering on; the engine moves for White on the next "go". Answers the board.
    enginetest::chess::Position Eroeffnung(const char* level)
    {
        static const char* const partie[] = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                                             "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};
        enginetest::chess::Position brett = enginetest::chess::startPosition();
        p.send("new");
        p.send("post");
        p.send("force");
        for (const char* zug : partie) {
            EXPECT_TRUE(enginetest::chess::makeMove(brett, zug)) << zug;
            p.send(std::string("usermove ") + zug);
        }
        p.send(level);
        p.send("hard");
        return brett;
    }
    // The move the engine ponders on, by "hint" (a ping frames the answer), or "".
    std::string Hinweis()
    {
        p.send("hint");
        p.send("ping 70");
        if (!p.expect("pong 70"))
            return "";
        for (const std::string& z : p.before())
            if (z.rfind("Hint: ", 0) == 0)
                return z.substr(6);
        return "";
    }
    // The opening, both clocks at `uhr`, "go", and "?" once a thinking line has a reply to ponder
    // on: the engine's move for White, made on `brett`; then the move it ponders on. A search that
    // "?" ends early may report no reply to ponder on; the opening is then played again (three
    // tries). "" when it never pondered.
    std::string WeissZiehtUndPondert(const char* level, const std::string& uhr, enginetest::chess::Position& brett)
    {
        for (int versuch = 0; versuch < 3; ++versuch) {
            brett = Eroeffnung(level);
            p.send("time " + uhr);
            p.send("otim " + uhr);
            p.send("go");
            if (!p.expectMatch(DenkzeileMitAntwort))
                return "";
            p.send("?");
            auto zeile = p.expectPrefix("move ", enginetest::scaled(std::chrono::milliseconds(10000)));
            if (!zeile || !enginetest::chess::makeMove(brett, zeile->substr(5))) {
                ADD_FAILURE() << "no legal move for White: " << (zeile ? *zeile : "none");
                return "";
            }
            if (std::string hinweis = Hinweis(); !hinweis.empty())
                return hinweis;
        }
        return "";
    }
    enginetest::ScratchDir ordner;
    EngineProcess p;
};

TEST(XBoardStart, HandshakeWithAndWithoutInitialisationFile)
{
    enginetest::ScratchDir ordner;
    {
        EngineProcess p;
        ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
        p.send("xboard");
        p.send("protover 2");
        ASSERT_TRUE(p.expect("feature done=1"));
        std::vector<std::string> erwartet = Merkmale;
        // XBoard drops an engine for a line saying "not found" unless it is a comment after
        // debug output was announced.
        erwartet.push_back("feature debug=1");
        erwartet.push_back("# Error (file 'Pelgrave.ini' not found): protover");
        EXPECT_EQ(p.before(), erwartet);
        p.send("xboard");
        EXPECT_TRUE(p.expect(""));
    }
    ordner.write("Pelgrave.ini", "setoption name NumberOfProcessors value 2\r\nsetoption name Hash value 8\n");
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
    p.send("xboard");
    p.send("protover 2");
    ASSERT_TRUE(p.expect("feature done=1"));
    EXPECT_EQ(p.before(), Merkmale);
    p.send("quit");
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
}

TEST(XBoardStart, CommandBeforeProtocolTwoEndsTheEngine)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("pelgrave")));
    p.send("xboard");
    p.send("new");
    EXPECT_TRUE(p.expect("Error (protocol version 2 required): new"));
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
}

TEST_F(XBoardProgramm, ErrorLines)
{
    p.send("foo");
    EXPECT_TRUE(p.expect("Error (unknown command): foo"));
    p.send("usermove e2e5");
    EXPECT_TRUE(p.expect("Illegal move: e2e5  "));
    p.send("setboard rnbqkbnr/pppppppp/8/8 w KQkq - 0 1");
    EXPECT_TRUE(p.expect("Error (Illegal position): rnbqkbnr/pppppppp/8/8 w KQkq - 0 1"));
    p.send("level 5 0");
    EXPECT_TRUE(p.expect("Error (bad parameters): level 5 0"));
}

// A refused board is named and nothing is played from the start position it leaves in its
// place: a move is illegal there, and "go", "playother", "hint" and "analyze" bring no move, hint
// or thinking until "new" or a valid board. Rights without their rooks are dropped and the rest of
// the board stands.
TEST_F(XBoardProgramm, RefusedSetboardPlaysNothingUntilANewBoard)
{
    auto ohneZug = [&](const std::string& nach, int nummer) {
        p.send("ping " + std::to_string(nummer));
        ASSERT_TRUE(p.expect("pong " + std::to_string(nummer))) << nach;
        for (const std::string& z : p.before())
            EXPECT_TRUE(z.rfind("Illegal move: ", 0) == 0) << nach << ": " << z;
    };
    p.send("new");
    p.send("post");
    p.send("sd 3");
    p.send("force");
    int ping = 20;
    for (const char* fen : {"8/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
                            "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
                            "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        p.send(std::string("setboard ") + fen);
        EXPECT_TRUE(p.expect(std::string("Error (Illegal position): ") + fen));
        for (const char* zug : {"e7e5", "e2e4"}) {
            p.send(std::string("usermove ") + zug);
            EXPECT_TRUE(p.expect(std::string("Illegal move: ") + zug + "  "));
        }
        // A search would hold the pong back for its move.
        p.send("go");
        ohneZug("go", ++ping);
        p.send("usermove e2e4");
        p.send("hint");
        ohneZug("a move and hint out of force mode", ++ping);
        p.send("playother");
        p.send("usermove e2e4");
        ohneZug("playother", ++ping);
        p.send("analyze");
        p.send("usermove e2e4");
        p.send("hint");
        p.send("exit");
        ohneZug("analyze", ++ping);
        p.send("force");
    }
    p.send("setboard 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    p.send("usermove e8g8");
    p.send("ping 99");
    ASSERT_TRUE(p.expect("pong 99"));
    EXPECT_EQ(p.before(), std::vector<std::string>{});
    // "new" plays again.
    p.send("setboard 8/8/8/8/8/8/8/4K3 w - - 0 1");
    p.send("new");
    p.send("sd 3");
    p.send("go");
    const std::string zug = Zug(p);
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    EXPECT_TRUE(ZugIstLegal(info, s, ZugVonText(zug.c_str(), s))) << zug;
}

TEST_F(XBoardProgramm, MoveThenDeferredPong)
{
    p.send("new");
    p.send("st 2");
    p.send("usermove e2e4");
    p.send("ping 7");
    const std::string zug = Zug(p);
    Stellung_t s{};
    StellungsInfo_t info, nach;
    StellungSetzen(nullptr, info, s);
    ASSERT_TRUE(ZugImSpiel(info, nach, ZugVonText("e2e4", s), s));
    EXPECT_TRUE(ZugIstLegal(nach, s, ZugVonText(zug.c_str(), s))) << zug;
    auto danach = p.readLine();
    ASSERT_TRUE(danach);
    EXPECT_EQ(*danach, "pong 7");
    p.send("ping 8");
    EXPECT_TRUE(p.expect("pong 8"));
}

TEST_F(XBoardProgramm, ResultLinesAndNoSearchAfterThem)
{
    struct Fall {
        const char* fen;
        const char* zug;
        const char* ergebnis;
    };
    const Fall faelle[] = {
        {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", "g1g8", "1-0 {White mates}"},
        {"K7/8/1k6/8/8/8/8/6q1 b - - 0 1", "g1g8", "0-1 {Black mates}"},
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1c7", "1/2-1/2 {Stalemate}"},
        {"k7/8/8/8/8/8/1p6/K1B5 w - - 0 1", "c1b2", "1/2-1/2 {Insufficient material}"},
        {"k7/8/8/8/8/8/8/KQ6 w - - 99 80", "b1b2", "1/2-1/2 {Draw by 50 move rule}"},
    };
    int ping = 0;
    for (const Fall& f : faelle) {
        p.send("new");
        p.send("sd 3");
        p.send(std::string("setboard ") + f.fen);
        p.send(std::string("usermove ") + f.zug);
        p.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(p.expect("pong " + std::to_string(ping))) << f.fen;
        std::vector<std::string> zeilen;
        for (const std::string& z : p.before())
            if (!IstDenkzeile(z))
                zeilen.push_back(z);
        EXPECT_EQ(zeilen, std::vector<std::string>{f.ergebnis}) << f.fen;
    }
    p.send("new");
    p.send("sd 2");
    p.send("force");
    for (const char* zug : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"})
        p.send(std::string("usermove ") + zug);
    p.send("go");
    const std::string zug = Zug(p);
    if (zug == "f6g8") { // the engine may choose the repetition itself
        EXPECT_TRUE(p.expect("1/2-1/2 {Draw by repetition}"));
    }
}

// After the game has ended, "hint" offers nothing: not the hint of the move before.
// Castling in a Chess960 game is "O-O"/"O-O-O" after a KQkq field (also from the standard
// squares) and king takes rook after rook files; in a normal game the king's move. Each castling mates.
TEST_F(XBoardProgramm, CastlingTextsOfTheVariant)
{
    const struct {
        const char* variant;
        const char* fen;
        const char* zug;
    } faelle[] = {
        {"fischerandom", "4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1", "O-O"},
        {"fischerandom", "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1", "g1h1"},
        {"fischerandom", "8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1", "O-O-O"},
        {"fischerandom", "8/8/8/7B/2ppp3/2pkp3/8/R3K3 w A - 0 1", "e1a1"},
        {"normal", "8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1", "e1c1"},
    };
    for (const auto& f : faelle) {
        p.send("new");
        p.send(std::string("variant ") + f.variant);
        p.send("sd 3");
        p.send("force");
        p.send(std::string("setboard ") + f.fen);
        p.send("go");
        EXPECT_EQ(Zug(p), f.zug) << f.variant << ", " << f.fen;
        EXPECT_TRUE(p.expect("1-0 {White mates}")) << f.fen;
    }
}

TEST_F(XBoardProgramm, NoHintAfterTheGameEnds)
{
    int ping = 0;
    // Two engine moves mate (Kf7 or Kg6, then the rook); the engine's hint is Black's only reply.
    const char* const mattInZwei = "setboard 7k/8/5K2/8/8/8/8/R7 w - - 0 1";
    for (const char* ende : {"", "result 1/2-1/2 {agreed}"}) {
        SCOPED_TRACE(*ende ? ende : "mate");
        p.send("new");
        p.send("nopost");
        p.send("sd 4");
        p.send("force");
        p.send(mattInZwei);
        p.send("go");
        ASSERT_FALSE(Zug(p).empty());
        p.send("hint");
        auto hinweis = p.expectPrefix("Hint: ");
        ASSERT_TRUE(hinweis);
        if (*ende) {
            p.send(ende);
        } else {
            p.send("usermove " + hinweis->substr(6));
            ASSERT_FALSE(Zug(p).empty());
            ASSERT_TRUE(p.expect("1-0 {White mates}"));
        }
        p.send("hint");
        p.send("ping " + std::to_string(++ping));
        ASSERT_TRUE(p.expect("pong " + std::to_string(ping)));
        EXPECT_EQ(p.before(), std::vector<std::string>{});
    }
}

TEST_F(XBoardProgramm, AnalysisStatusAndExit)
{
    p.send("analyze");
    EXPECT_TRUE(p.expectMatch("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ .*"));
    p.send(".");
    EXPECT_TRUE(p.expectMatch("stat01: +[0-9]+ +[0-9]+ +[0-9]+ +-?[0-9]+ +20 ?.*"));
    p.send("usermove e2e4");
    // The hint is the first move of the new analysis's last line: ask until it has one.
    bool hinweis = false;
    const auto bis = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
    while (!hinweis && std::chrono::steady_clock::now() < bis) {
        p.send("hint");
        hinweis = p.expectMatch("Hint: [a-h][1-8][a-h][1-8]", 200ms).has_value();
    }
    EXPECT_TRUE(hinweis);
    p.send("exit");
    p.send("ping 1");
    EXPECT_TRUE(p.expect("pong 1"));
    p.send("ping 2");
    EXPECT_TRUE(p.expect("pong 2"));
    for (const std::string& z : p.before())
        EXPECT_FALSE(IstDenkzeile(z) || z.rfind("move ", 0) == 0) << "after exit: " << z;
}

TEST_F(XBoardProgramm, PonderHitAndQuitDuringASearch)
{
    p.send("new");
    p.send("hard");
    p.send("level 0 1 0");
    p.send("usermove e2e4");
    const std::string antwort = Zug(p);
    ASSERT_FALSE(antwort.empty());
    p.send("hint"); // the expected reply, pondered on now
    auto hinweis = p.expectPrefix("Hint: ");
    if (hinweis) {
        p.send("usermove " + hinweis->substr(6));
        EXPECT_FALSE(Zug(p).empty());
    }
    p.send("analyze");
    p.send("quit");
    auto ende = p.readUntilExit();
    EXPECT_TRUE(ende.exited);
    EXPECT_EQ(ende.code, 0);
}

// The user switches sides while the engine ponders: XBoard sends the clocks and "go" (the engine
// declares colors=0). The ponder search ends as on a missed reply, its move is never printed, and
// the new search is the engine's own: on a clock too long to move by itself, "?" brings its move
// and a ping waits for it; on a short clock it moves by itself. The game then goes on.
TEST_F(XBoardProgramm, GoWhilePonderingStartsTheEnginesOwnSearch)
{
    namespace regeln = enginetest::chess;
    const struct {
        const char* level;
        const char* uhr; // both clocks, centiseconds
        bool fragezeichen; // the clock is too long: "?" brings the move after the switch
    } faelle[] = {
        {"level 0 180 0", "1080000", true},
        {"level 0 5 0", "30000", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.level);
        regeln::Position brett;
        ASSERT_NE(WeissZiehtUndPondert(f.level, f.uhr, brett), "") << "the engine does not ponder";
        // The engine's move (brought by "?" when `fragen`).
        auto motorzug = [&](bool fragen, const char* wofuer) -> bool {
            if (fragen) {
                if (!p.expectMatch(DenkzeileMitAntwort))
                    return false;
                p.send("?");
            }
            auto zeile = p.expectPrefix("move ", enginetest::scaled(fragen ? 10000ms : 60000ms));
            EXPECT_TRUE(zeile) << "no move " << wofuer;
            if (!zeile)
                return false;
            const std::string zug = zeile->substr(5);
            EXPECT_TRUE(regeln::makeMove(brett, zug)) << wofuer << ": " << zug;
            return !::testing::Test::HasFailure();
        };
        std::this_thread::sleep_for(1s);
        p.send(std::string("time ") + f.uhr);
        p.send(std::string("otim ") + f.uhr);
        p.send("go");
        if (f.fragezeichen) {
            p.send("ping 1"); // the engine's own search: answered after its move
            std::this_thread::sleep_for(1s);
            p.send("?");
            auto zeile = p.expectPrefix("move ", enginetest::scaled(10000ms));
            ASSERT_TRUE(zeile) << "no move for Black after \"?\"";
            for (const std::string& z : p.before())
                EXPECT_NE(z, "pong 1") << "before the move";
            const std::string zug = zeile->substr(5);
            ASSERT_TRUE(regeln::makeMove(brett, zug)) << "for Black: " << zug;
            EXPECT_TRUE(p.expect("pong 1"));
        } else {
            ASSERT_TRUE(motorzug(false, "for Black"));
            continue;
        }
        // A White reply the engine did not expect (it may expect none), and its answer.
        const std::string hinweis = Hinweis();
        std::string antwort;
        for (const std::string& zug : regeln::legalMoves(brett))
            if (zug != hinweis)
                antwort = zug;
        ASSERT_FALSE(antwort.empty());
        ASSERT_TRUE(regeln::makeMove(brett, antwort));
        p.send("usermove " + antwort);
        ASSERT_TRUE(motorzug(true, "after the White reply"));
    }
}

// The user plays the expected reply (a ponder hit) on a clock too long for the engine to move by
// itself: from then on the search is the engine's own. "?" brings its move, "easy" (pondering
// switched off) leaves it running, and a ping is answered after its move; with pondering on, the
// next hit is taken the same way.
TEST_F(XBoardProgramm, SearchAfterAPonderHitIsTheEnginesOwn)
{
    namespace regeln = enginetest::chess;
    const struct {
        const char* befehle[3]; // after the hit, each followed by a short pause
        const char* pong;       // the answer expected after the move line
        bool pondern;           // pondering stays on
    } faelle[] = {
        {{"?"}, nullptr, true},
        {{"easy", "?"}, nullptr, false},
        {{"ping 9", "?"}, "pong 9", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.befehle[0]);
        regeln::Position brett;
        const std::string erster = WeissZiehtUndPondert("level 0 180 0", "1080000", brett);
        ASSERT_NE(erster, "") << "the engine does not ponder";
        auto motorzug = [&](const char* wofuer) -> bool {
            auto zeile = p.expectPrefix("move ", enginetest::scaled(10000ms));
            EXPECT_TRUE(zeile) << "no move " << wofuer;
            if (!zeile)
                return false;
            EXPECT_TRUE(regeln::makeMove(brett, zeile->substr(5))) << wofuer << ": " << *zeile;
            return !::testing::Test::HasFailure();
        };
        // The reply it expects, as the user's move: a ponder hit.
        auto ponderTreffer = [&](const std::string& hinweis) -> bool {
            if (!regeln::makeMove(brett, hinweis))
                return false;
            p.send("time 1080000");
            p.send("otim 1080000");
            p.send("usermove " + hinweis);
            std::this_thread::sleep_for(500ms);
            return true;
        };
        ASSERT_TRUE(ponderTreffer(erster)) << erster;
        for (const char* befehl : f.befehle) {
            if (!befehl)
                break;
            p.send(befehl);
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(motorzug("after the hit"));
        for (const std::string& z : p.before())
            EXPECT_FALSE(f.pong && z == f.pong) << "before the move";
        if (f.pong) {
            EXPECT_TRUE(p.expect(f.pong));
        }
        if (!f.pondern)
            continue;
        // The move "?" brought may name no reply to ponder on; the second hit then has none.
        const std::string zweiter = Hinweis();
        if (zweiter.empty())
            continue;
        ASSERT_TRUE(ponderTreffer(zweiter)) << zweiter;
        p.send("?");
        ASSERT_TRUE(motorzug("after the second hit"));
    }
}

// Plays `text` on the test's own board after checking it with the generator.
void Spielen(Stellung_t& s, StellungsInfo_t& info, const std::string& text, int ply)
{
    const Zug_t zug = ZugVonText(text.c_str(), s);
    ASSERT_TRUE(zug != 0 && ZugIstLegal(info, s, zug)) << "ply " << ply << ": " << text;
    StellungsInfo_t nach;
    ASSERT_TRUE(ZugImSpiel(info, nach, zug, s));
    info = nach;
}

bool Vorbei(Stellung_t& s, const StellungsInfo_t& info)
{
    int ergebnis;
    return SpielEndeTest(&ergebnis, info, s) || RemisTest(s, info.schluessel, true) != 0;
}

TEST_F(XBoardProgramm, GameBetweenTwoProcesses)
{
    EngineProcess schwarz;
    ASSERT_TRUE(Starten(schwarz));
    EngineProcess* seite[2] = {&p, &schwarz};
    for (EngineProcess* e : seite) {
        e->send("new");
        e->send("sd 3");
    }
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    p.send("go");
    int ply = 0;
    std::string ergebnis;
    for (; ply < 100; ++ply) {
        const std::string zug = Zug(*seite[ply % 2], &ergebnis);
        if (zug.empty())
            break;
        Spielen(s, info, zug, ply);
        if (HasFatalFailure())
            return;
        seite[1 - ply % 2]->send("usermove " + zug);
    }
    EXPECT_TRUE(ply >= 80 || !ergebnis.empty()) << ply << " plies";
    if (IstErgebnis(ergebnis)) {
        EXPECT_TRUE(Vorbei(s, info)) << ergebnis;
    }
    for (EngineProcess* e : seite) {
        e->send("quit");
        auto ende = e->readUntilExit();
        EXPECT_TRUE(ende.exited);
        EXPECT_EQ(ende.code, 0);
    }
}

TEST(UciGame, GameBetweenTwoProcesses)
{
    StartInit();
    EngineProcess seite[2];
    for (EngineProcess& e : seite) {
        ASSERT_TRUE(e.start(enginetest::programPath("pelgrave")));
        e.send("uci");
        ASSERT_TRUE(e.expect("uciok"));
    }
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    std::string zuege;
    int ply = 0;
    for (; ply < 100 && !Vorbei(s, info); ++ply) {
        EngineProcess& e = seite[ply % 2];
        e.send("position startpos" + (zuege.empty() ? std::string() : " moves" + zuege));
        e.send("go depth 3");
        auto zeile = e.expectPrefix("bestmove ");
        ASSERT_TRUE(zeile.has_value()) << "ply " << ply;
        std::string zug = zeile->substr(9);
        zug = zug.substr(0, zug.find(' '));
        Spielen(s, info, zug, ply);
        if (HasFatalFailure())
            return;
        zuege += " " + zug;
    }
    EXPECT_TRUE(ply >= 80 || Vorbei(s, info)) << ply << " plies";
    for (EngineProcess& e : seite) {
        e.send("quit");
        auto ende = e.readUntilExit();
        EXPECT_TRUE(ende.exited);
        EXPECT_EQ(ende.code, 0);
    }
}

// Lines no interface should send: the engine neither crashes nor hangs and still answers.
const std::vector<std::string> Unsinn = {
    "",
    "   ",
    "\r",
    std::string(50000, 'x'),
    "usermove " + std::string(20000, 'e'),
    "position fen",
    "position startpos moves " + std::string(3000, 'a'),
    "go depth",
    "setoption name",
    "setoption name Hash value -5\r",
    "perft depth -3",
    "usermove",
    "usermove zz9",
    "level",
    "level a b c",
    "level 40 99999999999:99999999999 0",
    "time",
    "time -999999999999999999999",
    "st",
    "st 1e300",
    "sd",
    "ping",
    "setboard",
    "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
    "memory -5",
    "cores 99999999999999999999",
    "undo",
    "remove",
    "hint",
    "protover 2 extra",
    "\x01\x02\xff\xfe garbage",
    "isready\r",
};

TEST(Robustness, MalformedLinesToBothProtocols)
{
    for (const char* protokoll : {"uci", "xboard"}) {
        enginetest::ScratchDir ordner;
        EngineProcess p;
        ASSERT_TRUE(p.start(enginetest::programPath("pelgrave"), {}, ordner.path().string()));
        p.send(protokoll);
        const bool xboard = std::string(protokoll) == "xboard";
        if (xboard) {
            p.send("protover 2");
            ASSERT_TRUE(p.expect("feature done=1"));
            p.send("sd 2");
        }
        for (const std::string& zeile : Unsinn)
            p.send(zeile);
        p.send(xboard ? "usermove e2e4\r" : "position startpos moves e2e4\r");
        p.send(xboard ? "ping 99" : "go depth 2");
        EXPECT_TRUE(xboard ? p.expect("pong 99") : p.expectPrefix("bestmove ")) << protokoll;
        p.send("quit");
        auto ende = p.readUntilExit();
        EXPECT_TRUE(ende.exited) << protokoll;
        EXPECT_EQ(ende.code, 0) << protokoll;
    }
}

} // namespace
} // namespace pelgrave
