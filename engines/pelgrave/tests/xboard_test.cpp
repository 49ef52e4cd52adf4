// XBoard front end without a search: the queue, the output lines, the translated UCI commands,
// clocks, game ends, draw offers and resignation. A recorder stands in for the UCI interpreter
// and the engine's moves are reported to the output as the search would.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "app/xboard.h"
#include "app/xboard_output.h"
#include "app/xboard_queue.h"
#include "board/move_text.h"
#include "moves/legal.h"
#include "search/time_control.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using namespace std::chrono_literals;


// Records the UCI command lines; can hold the queue thread until released.
class Rekorder : public Eingabe_t {
public:
    void HandleLine(const char* zeile) override
    {
        std::unique_lock<std::mutex> lock(m_);
        zeilen_.push_back(zeile);
        ++angekommen_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return !halten_; });
    }
    std::vector<std::string> Nehmen()
    {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<std::string> z;
        z.swap(zeilen_);
        return z;
    }
    void Halten(bool an)
    {
        std::lock_guard<std::mutex> lock(m_);
        halten_ = an;
        cv_.notify_all();
    }
    void WartenAuf(int n)
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return angekommen_ >= n; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> zeilen_;
    int angekommen_ = 0;
    bool halten_ = false;
};

std::string Zusammengefasst(std::string s)
{
    std::string r;
    for (char c : s)
        if (c != ' ' || r.empty() || r.back() != ' ')
            r += c;
    return r;
}

TEST(XBoardWert, CentipawnsAndMates)
{
    const std::pair<int, int> faelle[] = {{500000 - 5, 32767 - 5}, {-(500000 - 5), -(32767 - 5)}, {1, 0}, {-1, 0},
                                          {0, 0}, {15, 2}, {-15, -2}, {10, 1}, {450000, 45000}};
    for (auto [wert, cp] : faelle)
        EXPECT_EQ(XBoardWert(wert), cp) << wert;
}

class XBoardQueue : public test::Tabellen {
protected:
    test::Aufnahme aus;
    Zeitvorgabe_t zeitvorgabe;
    Optionen_t optionen{EngineOptionen};
    XBoardAusgabe_t ausgabe{&zeitvorgabe, aus.Datei()};
    Rekorder uci;
};

TEST_F(XBoardQueue, BuffersBySizeOrderAndErrorForm)
{
    XboardUciQueue_t queue(&uci, &ausgabe);
    uci.Halten(true); // the first command keeps its buffer busy, so later items take lower ones
    ASSERT_TRUE(queue.Einreihen("first", XboardUciQueue_t::UciBefehl));
    uci.WartenAuf(1);
    EXPECT_EQ(queue.LetzterPuffer(), 63);
    ASSERT_TRUE(queue.Einreihen(std::string(998, 'a').c_str(), XboardUciQueue_t::UciBefehl));
    EXPECT_EQ(queue.LetzterPuffer(), 62);
    ASSERT_TRUE(queue.Einreihen(std::string(1500, 'b').c_str(), XboardUciQueue_t::UciBefehl));
    EXPECT_EQ(queue.LetzterPuffer(), 5);
    ASSERT_TRUE(queue.Einreihen(std::string(5000, 'c').c_str(), XboardUciQueue_t::UciBefehl));
    EXPECT_EQ(queue.LetzterPuffer(), 2);
    ASSERT_TRUE(queue.Einreihen("bad parameters", XboardUciQueue_t::Fehlerzeile, "level 5 0"));
    ASSERT_TRUE(queue.Einreihen("kind", XboardUciQueue_t::Fehlerzeile, ""));
    ASSERT_TRUE(queue.Einreihen("a line", XboardUciQueue_t::Druckzeile));
    EXPECT_TRUE(aus.Zeilen().empty()) << "printed before the commands queued ahead of it";
    uci.Halten(false);
    queue.Abwarten();
    const std::vector<std::string> befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 4u);
    EXPECT_EQ(befehle[0], "first");
    EXPECT_EQ(befehle[3], std::string(5000, 'c'));
    const std::vector<std::string> erwartet = {"Error (bad parameters): level 5 0", "Error (kind): internal error",
                                               "a line"};
    EXPECT_EQ(aus.Zeilen(), erwartet);
}

TEST_F(XBoardQueue, MoreItemsThanBuffersWaitAndKeepTheirOrder)
{
    XboardUciQueue_t queue(&uci, &ausgabe);
    uci.Halten(true);
    std::thread erzeuger([&] {
        for (int i = 0; i < 200; ++i)
            queue.Einreihen(std::to_string(i).c_str(), XboardUciQueue_t::UciBefehl);
    });
    uci.WartenAuf(1);
    std::this_thread::sleep_for(50ms);
    uci.Halten(false);
    erzeuger.join();
    queue.Abwarten();
    const std::vector<std::string> befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(befehle[i], std::to_string(i));
}

TEST_F(XBoardQueue, OversizedItemIsRefusedWithAnErrorLine)
{
    XboardUciQueue_t queue(&uci, &ausgabe);
    EXPECT_FALSE(queue.Einreihen(std::string(80000, 'x').c_str(), XboardUciQueue_t::UciBefehl));
    EXPECT_TRUE(queue.Einreihen(std::string(74998, 'y').c_str(), XboardUciQueue_t::UciBefehl));
    queue.Abwarten();
    EXPECT_EQ(uci.Nehmen().size(), 1u);
    const std::vector<std::string> zeilen = aus.Zeilen();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0].rfind("Error (queue item too long): xxx", 0), 0u) << zeilen[0];
}

TEST_F(XBoardQueue, ThinkingLines)
{
    Stellung_t s = test::AusFen(test::StartFen);
    const Zug_t pv[] = {ZugVonText("e2e4", s), ZugVonText("d2d4", s)};
    ausgabe.SucheBeginnt(1, 20, "d7d5  ", false);
    zeitvorgabe.start = JetztMs();
    ausgabe.Hauptvariante(s, pv, 2, 155, -1000, 1000, 3, 5, 0, 12345, 0, 0, false);
    ausgabe.Hauptvariante(s, pv, 2, -7, -1000, 1000, 4, 5, 0, 23456, 0, 0, true); // suppressed, score kept
    EXPECT_EQ(ausgabe.LetzterWert(), -7);
    std::vector<std::string> zeilen = aus.Zeilen();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_TRUE(std::regex_match(zeilen[0], std::regex("3 16 [0-9]+ 12345 \\(d7d5\\) e2e4 d2d4"))) << zeilen[0];

    std::vector<Zug_t> lang(400, pv[0]);
    ausgabe.Hauptvariante(s, lang.data(), int(lang.size()), 0, -1, 1, 9, 9, 0, 1, 0, 0, false);
    zeilen = aus.Zeilen();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_LT(zeilen[0].size(), 1000u);
    EXPECT_GT(zeilen[0].size(), 990u);
    EXPECT_EQ(zeilen[0].substr(zeilen[0].size() - 5), " e2e4") << "cut inside a move";

    ausgabe.DenkenSetzen(false); // "nopost": no line, the score is not recorded
    ausgabe.SucheBeginnt(2, 20, "", false);
    ausgabe.Hauptvariante(s, pv, 2, -3000, -1000, 1000, 3, 5, 0, 1, 0, 0, false);
    EXPECT_EQ(ausgabe.LetzterWert(), 500000);
    EXPECT_TRUE(aus.Zeilen().empty());
}

TEST_F(XBoardQueue, AnalysisStatusAndHint)
{
    Stellung_t s = test::AusFen(test::StartFen);
    const Zug_t pv[] = {ZugVonText("g1f3", s)};
    ausgabe.Statuszeile(); // not in analysis mode
    EXPECT_TRUE(aus.Zeilen().empty());
    ausgabe.AnalyseSetzen(true);
    ausgabe.SucheBeginnt(1, 20, "", true);
    ausgabe.AktuellerZug(s, ZugVonText("b1c3", s), 4, 0);
    ausgabe.Hauptvariante(s, pv, 1, 20, -1000, 1000, 6, 8, 0, 777, 0, 0, false);
    EXPECT_EQ(ausgabe.Hinweis(), "g1f3");
    aus.Zeilen();
    ausgabe.Statuszeile();
    const std::vector<std::string> zeilen = aus.Zeilen();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_TRUE(std::regex_match(zeilen[0], std::regex("stat01: +[0-9]+ +777 +6  17  20 b1c3"))) << zeilen[0];
    ausgabe.BesterZug(s, pv[0], 0); // analysis: no move line
    EXPECT_TRUE(aus.Zeilen().empty());
}

// The interpreter with a recorder in place of the UCI interpreter.
class XBoard : public XBoardQueue {
protected:
    void SetUp() override
    {
        XBoardQueue::SetUp();
        xb = std::make_unique<XBoardInterface_t>(&uci, &optionen, &ausgabe);
        ausgabe.interpreter = xb.get();
        Senden("protover 2");
        aus.Zeilen();
        uci.Nehmen();
    }
    void TearDown() override { xb.reset(); }
    void Senden(const std::string& zeile)
    {
        xb->HandleLine(zeile.c_str());
        xb->Warteschlange().Abwarten();
    }
    // What the search reports: a thinking line with the score, then the move.
    void Motorzug(const char* text, int wert = 0, const char* ponder = nullptr)
    {
        Stellung_t s = xb->Brett();
        const Zug_t zug = ZugVonText(text, s);
        const Zug_t pv[] = {zug};
        ausgabe.Hauptvariante(s, pv, 1, wert, -1000, 1000, 3, 3, 0, 100, 0, 0, false);
        Stellung_t nach = s;
        StellungsInfo_t info, danach;
        ZustandBerechnen(nach, info);
        ASSERT_TRUE(ZugImSpiel(info, danach, zug, nach)) << text;
        ausgabe.BesterZug(s, zug, ponder ? ZugVonText(ponder, nach) : 0);
        xb->Warteschlange().Abwarten();
    }
    // The last "go" command with its blanks collapsed.
    std::string LetztesGo()
    {
        std::string go;
        for (const std::string& z : uci.Nehmen())
            if (z.rfind("go", 0) == 0)
                go = Zusammengefasst(z);
        return go;
    }
    // Lines printed, thinking lines left out.
    std::vector<std::string> Gedruckt()
    {
        std::vector<std::string> z;
        for (const std::string& zeile : aus.Zeilen())
            if (!std::regex_match(zeile, std::regex("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+.*")))
                z.push_back(zeile);
        return z;
    }
    std::unique_ptr<XBoardInterface_t> xb;
};

using Zeilen = std::vector<std::string>;

TEST_F(XBoard, CommandsBeforeProtocolTwoEndTheEngine)
{
    XBoardInterface_t alt(&uci, &optionen, &ausgabe);
    alt.HandleLine("xboard");
    alt.HandleLine("new");
    alt.Warteschlange().Abwarten();
    EXPECT_EQ(Gedruckt(), (Zeilen{"", "Error (protocol version 2 required): new"}));
    EXPECT_EQ(uci.Nehmen(), Zeilen{"quit"});
    alt.HandleLine("new"); // nothing after the end
    alt.Warteschlange().Abwarten();
    EXPECT_TRUE(uci.Nehmen().empty());

    XBoardInterface_t eins(&uci, &optionen, &ausgabe);
    eins.HandleLine("protover 1");
    eins.Warteschlange().Abwarten();
    EXPECT_EQ(Gedruckt(), Zeilen{"Error (protocol version 2 required): protover 1"});
    EXPECT_EQ(uci.Nehmen(), Zeilen{"quit"});
}

TEST_F(XBoard, InitialisationFileLinesReachTheInterpreterBeforeDone)
{
    enginetest::ScratchDir ordner(enginetest::ScratchDir::Enter::yes);
    ordner.write("Pelgrave.ini", "# comment\r\nsetoption name Hash value 7\r\nHash 9\nsetoption name Resign value 900\n");
    XBoardInterface_t neu(&uci, &optionen, &ausgabe);
    neu.HandleLine("protover 2");
    neu.Warteschlange().Abwarten();
    EXPECT_EQ(uci.Nehmen(),
              (Zeilen{"debug on", "setoption name Hash value 7", "setoption name Resign value 900"}));
    const Zeilen zeilen = Gedruckt();
    ASSERT_EQ(zeilen.size(), 15u);
    EXPECT_EQ(zeilen.back(), "feature done=1");
}

TEST_F(XBoard, SimpleTranslations)
{
    Senden("memory 2");
    Senden("memory 68");
    Senden("cores 0");
    Senden("cores 3");
    Senden("name Some Body");
    Senden("variant fischerandom");
    Senden("variant normal");
    Senden("accepted done");
    Senden("otim 100");
    EXPECT_EQ(uci.Nehmen(), (Zeilen{"setoption name Hash value 1", "setoption name Hash value 64",
                                    "setoption name NumberOfProcessors value 1",
                                    "setoption name NumberOfProcessors value 3",
                                    "setoption name Opponent value Some Body",
                                    "setoption name UCI_Chess960 value true",
                                    "setoption name UCI_Chess960 value false"}));
    Senden("foo bar");
    Senden("usermove e2e5");
    Senden("setboard 8/8/8 w - -");
    EXPECT_EQ(Gedruckt(), (Zeilen{"Error (unknown command): foo bar", "Illegal move: e2e5  ",
                                  "Error (Illegal position): 8/8/8 w - -"}));
    EXPECT_EQ(xb->Zugliste(), "");
    EXPECT_EQ(test::Fen(xb->Brett()), test::StartFen);
}

// A refused board starts no search until "new" or a valid board; an analysis asked for
// meanwhile starts with that board.
TEST_F(XBoard, RefusedBoardStartsNoSearch)
{
    Senden("new");
    Senden("hard");
    Senden("setboard 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(Gedruckt(), Zeilen{"Error (Illegal position): 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"});
    EXPECT_TRUE(xb->BrettVerweigert());
    for (const char* befehl : {"go", "usermove e2e4", "playother", "usermove e2e4", "hint", "bk", "analyze",
                               "usermove e2e4", "hint", "undo", "remove"}) {
        Senden(befehl);
        for (const std::string& z : uci.Nehmen())
            EXPECT_NE(z.rfind("go", 0), 0u) << befehl << ": " << z;
    }
    EXPECT_EQ(Gedruckt(), (Zeilen{"Illegal move: e2e4  ", "Illegal move: e2e4  ", "", "Illegal move: e2e4  "}));
    EXPECT_EQ(xb->Zugliste(), "");
    Senden("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_FALSE(xb->BrettVerweigert());
    EXPECT_EQ(LetztesGo(), "go infinite");
    Senden("setboard 8/8/8 w - -");
    EXPECT_EQ(LetztesGo(), "");
    Senden("new");
    EXPECT_FALSE(xb->BrettVerweigert());
    EXPECT_EQ(LetztesGo(), "go infinite");
}

TEST_F(XBoard, NewUsermoveAndTheEnginesMove)
{
    Senden("new");
    EXPECT_EQ(uci.Nehmen(), (Zeilen{"setoption name NoOutput value true", "stop",
                                    "setoption name NoOutput value false", "position startpos",
                                    "setoption name UCI_Chess960 value false",
                                    "setoption name Clear Hash value true", "ucinewgame"}));
    Senden("usermove e2e4");
    const Zeilen befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_EQ(befehle[0], "position startpos moves e2e4  ");
    EXPECT_EQ(Zusammengefasst(befehle[1]), "go wtime 300000 btime 300000 winc 0 binc 0");
    Senden("ping 7"); // own search running: answered after the move
    EXPECT_TRUE(Gedruckt().empty());
    Motorzug("e7e5");
    EXPECT_EQ(Gedruckt(), (Zeilen{"move e7e5", "pong 7"}));
    EXPECT_EQ(xb->Zugliste(), "e2e4  e7e5  ");
    Senden("ping 8");
    EXPECT_EQ(Gedruckt(), Zeilen{"pong 8"});
    Senden("usermove g1f3");
    EXPECT_EQ(uci.Nehmen()[0], "position startpos moves e2e4  e7e5  g1f3  ");
}

TEST_F(XBoard, StoppedSearchLeavesNoMove)
{
    Senden("new");
    Senden("usermove e2e4");
    Senden("ping 4"); // held back for the move, then due when the search is stopped
    Senden("force");
    EXPECT_EQ(Gedruckt(), Zeilen{"pong 4"});
    Motorzug("e7e5"); // reported after "force": dropped
    EXPECT_TRUE(Gedruckt().empty());
    Senden("analyze");
    Senden("go"); // not a move the engine plays: the pong is not held back
    Senden("ping 5");
    EXPECT_EQ(Gedruckt(), Zeilen{"pong 5"});
    Senden("exit");
    Senden("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    Senden("go");
    Senden("ping 6");
    EXPECT_TRUE(Gedruckt().empty());
    ausgabe.BesterZug(xb->Brett(), 0, 0); // mated: no move, the game's result and the pong
    xb->Warteschlange().Abwarten();
    EXPECT_EQ(Gedruckt(), (Zeilen{"1-0 {White mates}", "pong 6"}));
    Senden("new");
    uci.Nehmen();
    Senden("force");
    Senden("usermove e2e4");
    EXPECT_EQ(xb->Zugliste(), "e2e4  ");
    Senden("undo");
    EXPECT_EQ(xb->Zugliste(), "");
    Senden("go");
    Motorzug("e2e4");
    EXPECT_EQ(Gedruckt(), Zeilen{"move e2e4"});
}

TEST_F(XBoard, MutedMoveDoesNotWaitForTheInterpretersLock)
{
    Senden("new");
    Senden("usermove e2e4");
    optionen.OptionSetzen("setoption name NoOutput value true");
    Stellung_t s = xb->Brett();
    std::future<void> bericht;
    {
        std::lock_guard<std::mutex> lock(xb->Sperre()); // as a command line being handled
        bericht = std::async(std::launch::async, [&] { ausgabe.BesterZug(s, ZugVonText("e7e5", s), 0); });
        ASSERT_EQ(bericht.wait_for(enginetest::defaultTimeout()), std::future_status::ready);
    }
    optionen.OptionSetzen("setoption name NoOutput value false");
    EXPECT_TRUE(Gedruckt().empty());
    EXPECT_EQ(xb->Zugliste(), "e2e4  ");
}

TEST_F(XBoard, PonderingOnTheExpectedReply)
{
    Senden("new");
    Senden("hard");
    Senden("usermove e2e4");
    uci.Nehmen();
    Motorzug("e7e5", 0, "g1f3");
    Zeilen befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 2u);
    EXPECT_EQ(befehle[0], "position startpos moves e2e4  e7e5  g1f3  ");
    EXPECT_TRUE(std::regex_match(Zusammengefasst(befehle[1]),
                                 std::regex("go wtime (300000|29[0-9]{4}) btime (300000|29[0-9]{4}) winc 0 binc 0 ponder")))
        << befehle[1];
    Senden("hint");
    EXPECT_EQ(Gedruckt(), (Zeilen{"move e7e5", "Hint: g1f3"}));
    Senden("ping 3"); // pondering: at once
    EXPECT_EQ(Gedruckt(), Zeilen{"pong 3"});
    Senden("usermove g1f3");
    EXPECT_EQ(uci.Nehmen(), Zeilen{"ponderhit"});
    Motorzug("b8c6", 0, "f1b5");
    uci.Nehmen();
    Senden("usermove d2d4"); // not the expected reply: stop quietly, think on the new position
    befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 5u);
    EXPECT_EQ(befehle[1], "stop");
    EXPECT_EQ(befehle[3], "position startpos moves e2e4  e7e5  g1f3  b8c6  d2d4  ");
    EXPECT_EQ(LetztesGo(), "");
    EXPECT_TRUE(std::regex_match(Zusammengefasst(befehle[4]), std::regex("go wtime (300000|29[0-9]{4}) btime (300000|29[0-9]{4}) winc 0 binc 0")))
        << befehle[4];
    Senden("remove");
    EXPECT_EQ(xb->Zugliste(), "e2e4  e7e5  g1f3  ");
    Senden("force");
    Senden("remove");
    Senden("remove");
    EXPECT_EQ(xb->Zugliste(), "");
}

// "go" while pondering (the user switched sides): the ponder search stops quietly and the new
// search is the engine's own, so "?" moves at once and a ping waits for the move.
TEST_F(XBoard, GoWhilePonderingStopsThePonderSearch)
{
    Senden("new");
    Senden("hard");
    Senden("usermove e2e4");
    Motorzug("e7e5", 0, "g1f3");
    Gedruckt();
    uci.Nehmen();
    Senden("time 30000");
    Senden("go");
    const Zeilen befehle = uci.Nehmen();
    ASSERT_EQ(befehle.size(), 5u);
    EXPECT_EQ(befehle[0], "setoption name NoOutput value true");
    EXPECT_EQ(befehle[1], "stop");
    EXPECT_EQ(befehle[2], "setoption name NoOutput value false");
    EXPECT_EQ(befehle[3], "position startpos moves e2e4  e7e5  ");
    EXPECT_EQ(Zusammengefasst(befehle[4]), "go wtime 300000 btime 300000 winc 0 binc 0");
    Senden("ping 2");
    Senden("?");
    EXPECT_EQ(uci.Nehmen(), Zeilen{"stop"});
    EXPECT_TRUE(Gedruckt().empty());
    Motorzug("g1f3", 0, "b8c6");
    EXPECT_EQ(Gedruckt(), (Zeilen{"move g1f3", "pong 2"}));
    EXPECT_EQ(xb->Zugliste(), "e2e4  e7e5  g1f3  ");
    Senden("usermove b8c6"); // the next ponder cycle: a hit
    const Zeilen danach = uci.Nehmen();
    ASSERT_FALSE(danach.empty());
    EXPECT_EQ(danach.back(), "ponderhit");
}

// After a ponder hit the search is the engine's own: "?" stops it, a ping waits for its move,
// "easy" leaves it running, its thinking lines lose the ponder text, and "remove" or "force"
// stop it with no move.
TEST_F(XBoard, SearchAfterAPonderHitIsTheEnginesOwn)
{
    const struct {
        const char* befehle[3];
        Zeilen uciDanach; // commands the lines above send
        Zeilen gedruckt;  // when the search ends: its move, if played, and what comes with it
        const char* zugliste;
        bool pondern; // the next ponder cycle starts
    } faelle[] = {
        {{"ping 3", "?"}, {"stop"}, {"move b8c6", "pong 3"}, "e2e4  e7e5  g1f3  b8c6  ", true},
        {{"easy", "ping 4", "?"}, {"stop"}, {"move b8c6", "pong 4"}, "e2e4  e7e5  g1f3  b8c6  ", false},
        {{"remove"}, {"setoption name NoOutput value true", "stop", "setoption name NoOutput value false"}, {},
         "e2e4  ", false},
        {{"force"}, {"setoption name NoOutput value true", "stop", "setoption name NoOutput value false"}, {},
         "e2e4  e7e5  g1f3  ", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.befehle[0]);
        Senden("new");
        Senden("hard");
        Senden("usermove e2e4");
        Motorzug("e7e5", 0, "g1f3");
        Senden("usermove g1f3");
        ASSERT_EQ(uci.Nehmen().back(), "ponderhit");
        const Stellung_t brett = xb->Brett(); // the board the search runs on
        aus.Zeilen();
        for (const char* befehl : f.befehle)
            if (befehl)
                Senden(befehl);
        EXPECT_EQ(uci.Nehmen(), f.uciDanach);
        EXPECT_TRUE(aus.Zeilen().empty()) << "before the search ends";
        // What the search reports when it ends.
        const Zug_t pv[] = {ZugVonText("b8c6", brett)};
        ausgabe.Hauptvariante(brett, pv, 1, 0, -1000, 1000, 3, 3, 0, 100, 0, 0, false);
        const Stellung_t nach = test::AusFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
        ausgabe.BesterZug(brett, pv[0], ZugVonText("f1b5", nach));
        xb->Warteschlange().Abwarten();
        const Zeilen alle = aus.Zeilen();
        Zeilen gedruckt;
        for (const std::string& z : alle) {
            if (std::regex_match(z, std::regex("[0-9]+ -?[0-9]+ [0-9]+ [0-9]+.*")))
                EXPECT_EQ(z.find('('), std::string::npos) << "ponder text after the hit: " << z;
            else
                gedruckt.push_back(z);
        }
        EXPECT_EQ(gedruckt, f.gedruckt);
        EXPECT_EQ(xb->Zugliste(), f.zugliste);
        const Zeilen danach = uci.Nehmen();
        if (f.pondern) {
            ASSERT_FALSE(danach.empty());
            EXPECT_EQ(danach.front(), "position startpos moves e2e4  e7e5  g1f3  b8c6  f1b5  ");
            EXPECT_NE(danach.back().find(" ponder"), std::string::npos) << danach.back();
        } else {
            EXPECT_TRUE(danach.empty()) << danach.front();
        }
    }
}

TEST_F(XBoard, TakeBacks)
{
    Senden("new");
    Senden("usermove e2e4");
    Motorzug("e7e5");
    Senden("undo"); // neither force nor analysis: nothing
    EXPECT_EQ(xb->Zugliste(), "e2e4  e7e5  ");
    Senden("force");
    Senden("undo");
    EXPECT_EQ(xb->Zugliste(), "e2e4  ");
    Senden("remove"); // one ply: empty
    EXPECT_EQ(xb->Zugliste(), "");
    EXPECT_EQ(test::Fen(xb->Brett()), test::StartFen);
    Senden("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    Senden("usermove e2e4");
    Senden("usermove e8d7");
    Senden("undo");
    EXPECT_EQ(test::Fen(xb->Brett()), "4k3/8/8/8/4P3/8/8/4K3 b - -");
    uci.Nehmen();
    Senden("go");
    EXPECT_EQ(uci.Nehmen()[0], "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4  ");
}

// "remove" while the engine thinks stops that search; its late move is not played.
TEST_F(XBoard, RemoveDuringTheEnginesSearchOrAnAnalysis)
{
    Senden("new");
    Senden("usermove e2e4");
    Motorzug("e7e5");
    Senden("usermove g1f3");
    uci.Nehmen();
    Senden("remove");
    EXPECT_EQ(xb->Zugliste(), "e2e4  ");
    Zeilen befehle = uci.Nehmen();
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_EQ(befehle[1], "stop");
    Motorzug("b8c6");
    EXPECT_EQ(Gedruckt(), Zeilen{"move e7e5"});
    EXPECT_EQ(xb->Zugliste(), "e2e4  ");
    Senden("analyze");
    uci.Nehmen();
    Senden("remove");
    befehle = uci.Nehmen();
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_EQ(befehle[befehle.size() - 2], "position startpos");
    EXPECT_EQ(befehle.back(), "go infinite");
}

TEST_F(XBoard, Analysis)
{
    Senden("analyze");
    Zeilen befehle = uci.Nehmen();
    ASSERT_GE(befehle.size(), 2u);
    EXPECT_EQ(befehle[befehle.size() - 2], "position startpos");
    EXPECT_EQ(befehle.back(), "go infinite");
    Senden("usermove e2e4");
    befehle = uci.Nehmen();
    EXPECT_EQ(befehle[befehle.size() - 2], "position startpos moves e2e4  ");
    EXPECT_EQ(befehle.back(), "go infinite");
    Senden(".");
    Zeilen zeilen = Gedruckt();
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0].rfind("stat01:", 0), 0u);
    Senden("new"); // analysis goes on from the start position
    befehle = uci.Nehmen();
    EXPECT_EQ(befehle.back(), "go infinite");
    Senden("exit");
    befehle = uci.Nehmen();
    EXPECT_EQ(befehle.back(), "setoption name Clear Hash value true");
    Senden(".");
    EXPECT_TRUE(Gedruckt().empty());
}

TEST_F(XBoard, ClockCommands)
{
    Senden("level 40 5 0");
    EXPECT_EQ(xb->Periode(0).zuege, 40);
    EXPECT_EQ(xb->Periode(0).basis, 300000.0);
    EXPECT_EQ(xb->Periode(1).zuege, -1);
    Senden("level 40 0:30 0");
    EXPECT_EQ(xb->Periode(0).basis, 30000.0);
    EXPECT_EQ(xb->Restzeit(), 30000);
    Senden("level 5 0");
    EXPECT_EQ(Gedruckt(), Zeilen{"Error (bad parameters): level 5 0"});
    EXPECT_EQ(xb->Periode(0).zuege, 40) << "a rejected level changes nothing";
    EXPECT_EQ(xb->Periode(0).basis, 30000.0);
    Senden("level 1 2 3 4");
    EXPECT_EQ(Gedruckt(), Zeilen{"Error (bad parameters): level 1 2 3 4"});

    Senden("st 5");
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go movetime 5000");
    Senden("force");
    Senden("sd 7");
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go depth 7");
    Senden("force");
    Senden("st 2.5");
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go movetime 2500");
    Senden("force");
    Senden("level 0 2 12");
    Senden("time 1000");
    EXPECT_EQ(xb->Restzeit(), 10000);
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go wtime 10000 btime 10000 winc 12000 binc 12000");
    EXPECT_EQ(xb->Zeitgutschrift(), 12000);

    // Out-of-range values are held to +-2^40 ms, so the clock arithmetic cannot overflow.
    constexpr std::int64_t Grenze = std::int64_t{1} << 40;
    Senden("force");
    Senden("time -999999999999999999999");
    EXPECT_EQ(xb->Restzeit(), -Grenze);
    Senden("level 0 99999999999999999999 1e300");
    EXPECT_EQ(xb->Periode(0).basis, double(Grenze));
    EXPECT_EQ(xb->Zeitgutschrift(), Grenze);
    Senden("st 1e300");
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go movetime 1099511627776");
}

// 20 plies of a quiet opening.
const char* const Eroeffnung[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "f8c5", "c2c3", "d7d6",
                                  "b1d2", "a7a6", "a2a4", "c8e6", "e1g1", "e8g8", "h2h3", "h7h6", "f1e1", "f8e8"};

TEST_F(XBoard, MovesToGoAndCredits)
{
    Senden("level 40 5 0");
    Senden("force");
    for (const char* zug : Eroeffnung)
        Senden(std::string("usermove ") + zug);
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go wtime 300000 btime 300000 winc 0 binc 0 movestogo 30");

    // Knights back and forth up to the engine's 40th move (78 plies before it).
    Senden("new");
    Senden("level 40 5 0 0 2 0");
    Senden("force");
    const char* pendel[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 78; ++i)
        Senden(std::string("usermove ") + pendel[i % 4]);
    EXPECT_EQ(xb->Zeitgutschrift(), 120000);
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go wtime 300000 btime 300000 winc 0 binc 0 movestogo 1");
    Motorzug("f3g1");
    EXPECT_GT(xb->Restzeit(), 300000 + 120000 - 5000);
    Senden("force");
    Senden("usermove f6g8");
    Senden("go");
    EXPECT_EQ(LetztesGo(), "go wtime " + std::to_string(xb->Restzeit()) + " btime " +
                               std::to_string(xb->Restzeit()) + " winc 0 binc 0");

    Senden("new");
    Senden("level 40 5 0");
    Senden("force");
    for (int i = 0; i < 78; ++i)
        Senden(std::string("usermove ") + pendel[i % 4]);
    EXPECT_EQ(xb->Zeitgutschrift(), 300000) << "the repeating period is credited again";

    Senden("new");
    Senden("time 5"); // 50 ms left: after the move the clock stays at 150 ms
    Senden("go");
    Motorzug("e2e4");
    EXPECT_EQ(xb->Restzeit(), 150);
}

// The result texts of the other endings are checked over the protocol.
TEST_F(XBoard, RepetitionByTheEnginesMove)
{
    Senden("new");
    for (int i = 0; i < 2; ++i) {
        Senden("usermove g1f3");
        Motorzug("g8f6");
        Senden("usermove f3g1");
        Motorzug("f6g8");
    }
    EXPECT_EQ(Gedruckt(), (Zeilen{"move g8f6", "move f6g8", "move g8f6", "move f6g8", "1/2-1/2 {Draw by repetition}"}));
    Senden("usermove g1f3");
    EXPECT_EQ(Gedruckt(), Zeilen{"1/2-1/2 {Draw by repetition}"});
}

TEST_F(XBoard, DrawOffers)
{
    Senden("new");
    Senden("usermove e2e4");
    Motorzug("e7e5", 0);
    Senden("draw"); // stays pending until four scores are known
    for (const char* paar : {"g1f3 b8c6", "f1c4 g8f6"}) {
        const std::string s(paar);
        Senden("usermove " + s.substr(0, 4));
        Motorzug(s.substr(5).c_str(), -3000);
    }
    EXPECT_EQ(Gedruckt(), (Zeilen{"move e7e5", "move b8c6", "move g8f6"}));
    Senden("usermove d2d3");
    Motorzug("f8c5", -2000);
    EXPECT_EQ(Gedruckt(), (Zeilen{"offer draw", "move f8c5"}));
    Senden("usermove c2c3");
    Motorzug("d7d6", 0);
    EXPECT_EQ(Gedruckt(), Zeilen{"move d7d6"}) << "the offer was answered";
}

TEST_F(XBoard, Resignation)
{
    Senden("new");
    const char* zuege[][2] = {{"e2e4", "e7e5"}, {"g1f3", "b8c6"}, {"f1c4", "g8f6"}, {"d2d3", "f8c5"},
                              {"c2c3", "d7d6"}};
    const int werte[] = {-7000, -7000, -9000, -7000, -9500};
    for (int i = 0; i < 5; ++i) {
        Senden(std::string("usermove ") + zuege[i][0]);
        Motorzug(zuege[i][1], werte[i]);
    }
    // The fourth move: all four at most -7000 but the newest above the one before; the fifth resigns.
    const Zeilen zeilen = Gedruckt();
    ASSERT_EQ(zeilen.size(), 6u);
    EXPECT_EQ(zeilen[4], "move d7d6");
    EXPECT_EQ(zeilen[5], "resign");

    Senden("new");
    optionen.OptionSetzen("setoption name Resign value 2000");
    for (int i = 0; i < 4; ++i) {
        Senden(std::string("usermove ") + zuege[i][0]);
        Motorzug(zuege[i][1], -19999);
    }
    for (const std::string& z : Gedruckt())
        EXPECT_NE(z, "resign") << "threshold -20000";
}

} // namespace
} // namespace pelgrave
