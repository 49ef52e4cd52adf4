// The real program: start-up, console commands, UCI commands and searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "engine.h"
#include "testing/chess_rules.h"
#include "testing/uci_score_checks.h"

namespace cavore::test {
namespace {

TEST(Startup, BannerHelpAndEnd)
{
    Program p;
    ASSERT_TRUE(p.started);
    p.send({"help"});
    Lines lines = p.until("mirrorside\t");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Cavore 707 by the Cavore developers");
    EXPECT_EQ(lines[2], "KPK bitbase found");
    EXPECT_EQ(lines[4], "DBG: Alloc Hash 4194304 entries using 67108864 bytes");
    EXPECT_TRUE(contains(lines, "d\t\tPrint the current position as an ascii board"));
    EXPECT_TRUE(contains(lines, "All Console commands: "));
    EXPECT_EQ(lines.back(), "mirrorside\tMirror the current position over 4th and 5th file.");
    const auto first = std::find(lines.begin(), lines.end(), "All Console commands: ");
    EXPECT_EQ(lines.end() - first - 1, 24);
    p.send({"quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_TRUE(std::regex_match(r.lines.back(), std::regex(">?Total session time 0:0:[0-9]+")));
    EXPECT_NE(p.file("Cavore.log").find("Total session time 0:0:"), std::string::npos);
}

TEST(Startup, WithoutBitbaseAndArguments)
{
    Program p(false, {"/ini", "foo.ini", "x", "y"});
    p.send({"q"});
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.lines, "Problem opening the KPK bitbase file"));
    EXPECT_TRUE(contains(r.lines, " foo.ini"));
    EXPECT_EQ(countPrefix(r.lines, "Too many command line parmaters"), 2);
}

TEST(Startup, ShortBitbaseAndClosedInput)
{
    enginetest::ScratchDir dir;
    std::filesystem::copy_file(CAVORE_KPK_FILE, dir.file("KPK.dat"));
    std::filesystem::resize_file(dir.file("KPK.dat"), 45039);
    enginetest::EngineProcess e;
    ASSERT_TRUE(e.start(enginetest::programPath("cavore"), {}, dir.path().string()));
    const enginetest::ExitResult r = e.readUntilExit(Wait);  // closed input ends the engine
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.lines, "Read 11259 items"));
    EXPECT_TRUE(contains(r.lines, "KPK bitbase found"));
}

TEST(Console, SmallCommands)
{
    Program p;
    p.send({"quiet on", "quiet off", "debug on", "debug off", "foo", "debug", "a/b/c/d/e/f/g/h", "help d", "help perft"});
    p.send({"uci"});
    Lines lines = p.until("uciok");
    EXPECT_TRUE(contains(lines, "info string quiet now"));
    EXPECT_TRUE(contains(lines, ">info string not quiet anymore"));
    EXPECT_TRUE(contains(lines, ">info string debug is on"));
    EXPECT_TRUE(contains(lines, "Error (unknown command): foo"));
    EXPECT_TRUE(contains(lines, "Error (unknown command): debug"));
    EXPECT_TRUE(contains(lines, "Error (unknown command): a/b/c/d/e/f/g/h"));
    EXPECT_TRUE(contains(lines, "d\t\tPrint the current position as an ascii board"));
}

TEST(Console, BoardListingsAndMirrors)
{
    Program p;
    p.send({"uci", "d"});
    Lines lines = p.until("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id c");
    EXPECT_TRUE(contains(lines, " 8 | r | n | b | q | k | b | n | r |"));
    EXPECT_TRUE(contains(lines, " 1 | R | N | B | Q | K | B | N | R |"));
    EXPECT_TRUE(contains(lines, "   +---+---+---+---+---+---+---+---+"));
    EXPECT_TRUE(contains(lines, "     A   B   C   D   E   F   G   H"));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(".* id c[0-9]+;")));
    p.send({"mirror rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"});
    EXPECT_EQ(p.until("rnbqkbnr").back(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
    p.send({"mirrorside rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"});
    EXPECT_EQ(p.until("rnbkqbnr").back(), "rnbkqbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBKQBNR b - d3 0 1");
    p.send({"pieces"});
    lines = p.until("p at ");
    EXPECT_TRUE(contains(lines, "K at e1"));
    EXPECT_TRUE(contains(lines, "R at a1 h1"));
    EXPECT_TRUE(contains(lines, "P at a2 b2 c2 d2 e2 f2 g2 h2"));
    p.send({"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "printepd"});
    EXPECT_TRUE(std::regex_match(p.until("rnbqkbnr").back(), std::regex("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - id c[0-9]+;")));
    p.send({"position startpos", "perft 3"});
    EXPECT_EQ(p.until("8902").back(), "8902");
    p.send({"perftm 2"});
    lines = p.until("total:  ");
    EXPECT_TRUE(contains(lines, "01 b1a3 20"));
    p.send({"perft 0", "perft -1", "moves"});
    EXPECT_EQ(p.until("20 moves").back(), "20 moves");
}

TEST(Console, LogOfTheDialogue)
{
    Program p;
    p.send({"uci", "setoption name Log value true", "isready"});
    EXPECT_TRUE(p.process.expect("readyok", Wait));
    p.send({"quiet on", "isready", "quiet off", "quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(countPrefix(r.lines, "readyok"), 0);  // quiet: nothing printed
    const std::string log = p.file("Cavore.log");
    EXPECT_NE(log.find("> isready\nreadyok\n"), std::string::npos) << log;
    // While quiet only the "> " of each line reaches the log.
    EXPECT_NE(log.find("> quiet on\n> > > quit\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Total session time 0:0:"), std::string::npos);
}

TEST(Console, FatalPauseAndMessage)
{
    Program p;
    // A test suite's FEN that cannot be set up is fatal.
    {
        std::ofstream epd(p.scratch.file("bad.epd"));
        epd << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1\n";
    }
    p.send({"suite eval bad.epd"});
    p.send({"go"});  // the pause takes the next line
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(p.file("stderr.txt").find("info string SetupFEN(): bad rownumber (position=34)\n"), std::string::npos)
        << p.file("stderr.txt");
}

TEST(Uci, HandshakeAndOptions)
{
    Program p;
    p.send({"uci"});
    Lines lines = p.until("uciok");
    const Lines expected = {
        "id name Cavore 707",
        "id author the Cavore developers",
        "option name LazyEval  type check default true",
        "option name LazyNull type check default false",
        "option name LMRresearch type check default true",
        "option name NullEval type check default true",
        "option name OwnBook type check default true",
        "option name Ponder type check default true",
        "option name Log type check default false",
        "option name Hash type spin default 64 min 16 max 4096",
        "option name HistoryValue type spin default 60 min 0 max 100",
        "option name LazyEvalLimit type spin default 200 min 0 max 700",
        "option name LearnDepth type spin default 8 min 0 max 20",
        "option name LMRMoveNumber type spin default 3 min 1 max 5",
        "option name LMRreduction type spin default 100 min 0 max 600",
        "option name LMRStartDepth type spin default 300 min 0 max 600",
        "option name NullReduction type spin default 300 min 0 max 600",
        "option name NullStartDepth type spin default 200 min 0 max 600",
        "option name BookFile type string default QX_Cavore_3.book",
        "option name Clear Hash type button",
        "uciok",
    };
    const auto start = std::find(lines.begin(), lines.end(), "id name Cavore 707");
    EXPECT_EQ(Lines(start, lines.end()), expected);
    p.send({"uci"});
    lines = p.until("uciok");
    EXPECT_EQ(Lines(std::find(lines.begin(), lines.end(), "id name Cavore 707"), lines.end()), expected);
    p.send({"setoption name Hash value 128"});
    EXPECT_TRUE(contains(p.sync(), "DBG: Alloc Hash 8388608 entries using 134217728 bytes"));
    p.send({"setoption name Hash value 16", "setoption name LMRreduction value 150", "setoption name LazyEval value false",
            "setoption name LazyEvalLimit value 300", "ucinewgame"});
    lines = p.sync();
    EXPECT_TRUE(contains(lines, "DBG: Alloc Hash 1048576 entries using 16777216 bytes"));
    EXPECT_TRUE(contains(lines, "info string OwnBook=true with QX_Cavore_3.book"));
    EXPECT_TRUE(contains(lines, "info string LazyEval =0"));
    EXPECT_TRUE(contains(lines, "info string LazyEvalLimit=300"));
    EXPECT_TRUE(contains(lines, "info string LMRreduction=150"));
    EXPECT_TRUE(contains(lines, "info string Hash=16"));
    EXPECT_TRUE(contains(lines, "info string Couldn't find Learning File learn.bin. Will create a new one."));
    EXPECT_TRUE(std::filesystem::exists(p.scratch.file("learn.bin")));
    p.send({"isready   "});
    EXPECT_TRUE(p.process.expect("readyok", Wait));
    p.send({"  isready"});
    EXPECT_TRUE(contains(p.sync(), "Error (unknown command):   isready"));
}

TEST(Uci, PositionCommand)
{
    Program p;
    p.send({"uci", "position startpos moves e2e4 e7e5", "printepd"});
    EXPECT_TRUE(std::regex_match(p.until("rnbq").back(), std::regex("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - id c[0-9]+;")));
    p.send({"position STARTPOS", "printepd"});
    Lines lines = p.until("rnbq");
    EXPECT_TRUE(contains(lines, "ERROR in the Position string - no startpos of fen-command"));
    EXPECT_EQ(lines.back().substr(0, 43), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQ");
    p.send({"position startpos moves e2e4 e2e4", "printepd"});
    lines = p.until("rnbq");
    EXPECT_TRUE(contains(lines, "info string illegal move e2e4"));
    EXPECT_EQ(lines.back().substr(0, 47), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b");
    p.send({"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7", "printepd"});
    EXPECT_EQ(p.until("8/3k4").back().substr(0, 25), "8/3k4/8/8/4P3/8/8/4K3 w -");
}

TEST(Uci, SearchOutput)
{
    Program p;
    p.send({"uci", "setoption name OwnBook value false", "position startpos", "go depth 9"});
    Lines lines = p.until("bestmove");
    EXPECT_TRUE(contains(lines, "info depth 9"));
    EXPECT_GE(countPrefix(lines, "info depth 9 score cp "), 1);
    EXPECT_GE(countPrefix(lines, "info hashfull "), 1);
    int iterationLines = 0;
    for (const std::string& l : lines) iterationLines += std::regex_match(l, std::regex("info depth [0-9]+ nodes [0-9]+ time [0-9]+ nps [0-9]+"));
    EXPECT_EQ(iterationLines, 9);
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]")));
    Program q;
    q.send({"uci", "setoption name OwnBook value false", "position startpos", "go depth 9"});
    Lines again = q.until("bestmove");
    EXPECT_EQ(again.back(), lines.back());
    auto nodes = [](const Lines& l) {
        Lines out;
        for (const std::string& s : l)
            if (s.find(" nodes ") != std::string::npos && s.find(" time ") != std::string::npos)
                out.push_back(s.substr(0, s.find(" time ")));
        return out;
    };
    EXPECT_EQ(nodes(again), nodes(lines));

    p.send({"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 6"});
    lines = p.until("bestmove");
    EXPECT_EQ(lines.back(), "bestmove a1a8");
    EXPECT_EQ(countPrefix(lines, "info depth 1 score mate 1 nodes "), 1);
    EXPECT_EQ(countPrefix(lines, "info depth 4 "), 0);

    // Mated at the root: the mate score goes out without a pv field, there being no move.
    p.send({"position fen 6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1", "go depth 3"});
    lines = p.until("bestmove");
    EXPECT_EQ(lines.back(), "bestmove 0000");
    ASSERT_EQ(countPrefix(lines, "info depth 1 score mate -1 "), 1);
    const auto mated = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("info depth 1 score mate -1 "); });
    EXPECT_TRUE(std::regex_match(*mated, std::regex("info depth 1 score mate -1 nodes 0 nps 0 time [0-9]+"))) << *mated;
    p.send({"position fen 7k/8/6Q1/8/8/8/8/6K1 b - - 0 1", "go depth 3"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
    p.send({"debug on", "position fen 7k/8/8/8/8/8/1r6/K7 w - - 0 1", "go depth 10"});
    lines = p.until("bestmove");
    EXPECT_TRUE(contains(lines, "Break due to only one root move"));
    p.send({"debug off", "position startpos", "go mate 5 depth 3"});
    lines = p.until("bestmove");
    EXPECT_TRUE(contains(lines, "info depth 10"));
}

TEST(Uci, HashHeldToItsBounds)
{
    Program p;
    p.send({"uci", "setoption name Hash value 20000"});
    // Filling 4 GB takes seconds, many more on a loaded machine.
    const Lines largest = p.sync(4 * Wait);
    ASSERT_FALSE(contains(largest, "<no readyok>"));
    EXPECT_TRUE(contains(largest, "DBG: Alloc Hash 268435456 entries using 4294967296 bytes"));
    for (const char* low : {"setoption name Hash value 1", "setoption name Hash value -5"}) {
        p.send({low});
        EXPECT_TRUE(contains(p.sync(), "DBG: Alloc Hash 1048576 entries using 16777216 bytes")) << low;
    }
}

TEST(Uci, ValuesBelowTheMinimumAreHeldAtIt)
{
    // A negative null-move reduction made each null move search deeper than
    // its node, until the depth overflowed.
    Program p;
    p.send({"uci", "setoption name NullReduction value -999999999", "setoption name NullStartDepth value -5",
            "ucinewgame"});
    const Lines lines = p.sync();
    EXPECT_TRUE(contains(lines, "info string NullReduction=0"));
    EXPECT_TRUE(contains(lines, "info string NullStartDepth=0"));
    p.send({"position startpos moves e2e4 e7e5 g1f3 b8c6", "go depth 6"});
    EXPECT_TRUE(p.until("bestmove").back().starts_with("bestmove "));
}

// On a refused position every go answers "bestmove 0000": an infinite go
// holds it until "stop", a ponder go until "ponderhit".
void goesAnswerNoMove(Program& p)
{
    p.send({"go wtime 60000 btime 60000"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
    p.send({"go infinite"});
    EXPECT_EQ(countPrefix(p.sync(), "bestmove"), 0);
    p.send({"stop"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
    p.send({"go ponder wtime 60000 btime 60000"});
    EXPECT_EQ(countPrefix(p.sync(), "bestmove"), 0);
    p.send({"ponderhit"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
}

TEST(Uci, AMoveListWithAnIllegalMoveIsAnsweredWithNoMove)
{
    Program p;
    p.send({"uci", "setoption name OwnBook value false"});
    // d5e6 is no capture here (a knight, not a double-stepped pawn, stands on e5):
    // the e6 field is dropped and the move is illegal, so there is no position to search.
    const char* const refused[] = {
        "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6",
        "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
        "position startpos moves e2e4 e2e4 e7e5",
    };
    for (const char* position : refused) {
        p.send({position, "go depth 4"});
        const Lines lines = p.until("bestmove");
        EXPECT_EQ(countPrefix(lines, "info string illegal move "), 1) << position;
        EXPECT_EQ(countPrefix(lines, "info depth"), 0) << position;
        EXPECT_EQ(lines.back(), "bestmove 0000") << position;
    }
    goesAnswerNoMove(p);

    // With the pawn that made the double step, d5e6 takes it; a position is searched again.
    p.send({"position fen 4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6", "go depth 3"});
    EXPECT_TRUE(std::regex_match(p.until("bestmove").back(), std::regex("bestmove e8(d8|f8|e7|d7|f7)( ponder .*)?")));
    p.send({"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "go depth 3"});
    const std::string best = p.until("bestmove").back();
    EXPECT_TRUE(std::regex_match(best, std::regex("bestmove (d5d6|e1[d-f][12])( ponder .*)?"))) << best;
}

// A FEN the engine refuses is named and refuses the position as an illegal
// move does: every go answers "bestmove 0000" until a position is taken; the
// engine goes on.
TEST(Uci, AFenItRefusesIsAnsweredWithNoMove)
{
    Program p;
    p.send({"uci", "setoption name OwnBook value false"});
    const struct {
        const char* fen;
        const char* reason;
    } cases[] = {
        {"8/8/8/8/8/8/8/8 w - - 0 1", "InitPosition(): illegal position - number of kings"},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "InitPosition(): illegal position - number of kings"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "InitPosition(): illegal position - in check but not the side to move"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "InitPosition(): pawn on illegal square"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "SetupFEN(): bad FEN - which color to move? (position=20)"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "SetupFEN(): bad rownumber (position=17)"},
        {"4k3/8/8/8/8/8/8/4K3 w - e5 0 1 moves e1e2", "SetupFEN(): bad bad e.p square - who made the last move? (position=25)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        p.send({std::string("position fen ") + c.fen, "go depth 4"});
        Lines lines = p.until("bestmove");
        EXPECT_EQ(countPrefix(lines, std::string("info string position refused: ") + c.reason), 1);
        EXPECT_EQ(countPrefix(lines, "info depth"), 0);
        EXPECT_EQ(lines.back(), "bestmove 0000");
        goesAnswerNoMove(p);
        p.send({"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1", "go depth 3"});
        const std::string best = p.until("bestmove").back();
        EXPECT_TRUE(std::regex_match(best, std::regex("bestmove e8[df][78]( ponder .*)?|bestmove e8e7( ponder .*)?"))) << best;
    }
    p.send({"quit"});
    EXPECT_EQ(p.process.readUntilExit(Wait).code, 0);
    EXPECT_EQ(p.file("stderr.txt"), "");
}

TEST(Uci, AStopInTheFirstIterationIsNoMateScore)
{
    // The first iteration here takes far more than the 10000 nodes before the first check.
    const char* const fen = "position fen rnbqkbnr/8/8/pppppppp/PPPPPPPP/8/8/RNBQKBNR w KQkq - 0 1";
    Program p;
    p.send({"uci", "setoption name OwnBook value false", fen, "go nodes 1"});
    Lines lines = p.until("bestmove");
    EXPECT_EQ(countPrefix(lines, "info depth"), 0);
    EXPECT_TRUE(contains(lines, "info string  break"));
    EXPECT_EQ(lines.back(), "bestmove c4d5");
    for (const char* go : {"go movetime 50", "go infinite"}) {
        p.send({fen, go});
        if (std::string(go) == "go infinite") p.send({"stop"});
        lines = p.until("bestmove");
        for (const std::string& l : lines) EXPECT_EQ(l.find("score mate"), std::string::npos) << go << ": " << l;
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder .*)?"))) << go;
    }
}

// A mated first root move is no score of the position while a later move may
// escape: Kc3 is mated in 2, Ka3 only in 3. The move played is the one of the
// last line printed.
TEST(Uci, AMatedFirstRootMoveWaitsForTheOthers)
{
    const std::string position = "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55";
    Program p;
    p.send({"uci", "setoption name OwnBook value false"});
    for (const char* go : {"go depth 1", "go depth 2", "go depth 3"}) {
        SCOPED_TRACE(go);
        p.send({position, go});
        Lines lines = p.until("bestmove");
        const std::string best = lines.back();
        lines.pop_back();
        for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(position), lines))
            ADD_FAILURE() << fault;
        std::string last;
        for (const std::string& l : lines)
            if (l.find(" pv ") != std::string::npos) last = l.substr(l.find(" pv ") + 4, 4);
        if (!last.empty()) {
            EXPECT_EQ(best.substr(9, 4), last);
        }
    }
}

TEST(Uci, AZeroOrMissingClockIsOutOfTime)
{
    // Each is answered without "stop": a clock at zero plays within its increment,
    // a limit without its number or of zero gives the quickest answer.
    Program p;
    p.send({"uci", "setoption name OwnBook value false", "position startpos moves e2e4"});
    for (const char* go : {"go wtime 0 btime 0 winc 1000 binc 1000", "go wtime 0 btime 0", "go movetime", "go wtime",
                           "go btime 0", "go mate 0", "go nodes 0", "go movetime 0"}) {
        p.send({go});
        const Lines lines = p.until("bestmove");
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder .*)?"))) << go;
        EXPECT_TRUE(contains(lines, "info string Q4  break")) << go;
    }
}

TEST(Uci, InfoLinesStartWithInfoAndKnownFields)
{
    Program p;
    p.send({"uci", "debug on", "setoption name OwnBook value false", "position startpos", "go movetime 300"});
    Lines lines = p.until("bestmove");
    EXPECT_TRUE(contains(lines, "info string Q4  break"));
    EXPECT_TRUE(contains(lines, "info string Q1-Q4 -0.001 -0.001 -0.001 0.3"));
    EXPECT_TRUE(contains(lines, "info string MyColr 0"));
    EXPECT_EQ(countPrefix(lines, "info string mtogo=26 mtim=0.3 time=0 inc=0 alloc=0 "), 1);
    p.send({"go infinite"});
    p.sync();
    p.send({"stop"});
    lines = p.until("bestmove");
    EXPECT_TRUE(contains(lines, "info string Break set from 'stop'"));
    for (const std::string& l : lines) EXPECT_NE(l.rfind(" info", 0), 0u) << l;
}

TEST(Uci, CommandsDuringSearch)
{
    Program p;
    p.send({"uci", "setoption name OwnBook value false", "position startpos", "go infinite"});
    p.send({"isready"});
    EXPECT_TRUE(p.process.expect("readyok", Wait));
    // Settings and a new board wait for the bestmove; the board ends the infinite search.
    p.send({"setoption name Hash value 32", "ucinewgame", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "stop"});
    Lines lines = p.until("bestmove");
    EXPECT_EQ(countPrefix(lines, "DBG: Alloc Hash"), 0);
    EXPECT_NE(lines.back().rfind("bestmove e1", 0), 0u) << lines.back();
    lines = p.sync();
    EXPECT_EQ(countPrefix(lines, "bestmove"), 0);
    EXPECT_TRUE(contains(lines, "DBG: Alloc Hash 2097152 entries using 33554432 bytes"));
    p.send({"printepd"});
    EXPECT_EQ(p.until("4k3").back().substr(0, 25), "4k3/8/8/8/8/8/8/4K3 w - -");
    p.send({"position startpos"});
    p.send({"go movetime 1000"});
    EXPECT_TRUE(std::regex_match(p.until("bestmove").back(), std::regex("bestmove .*")));
    p.send({"go ponder wtime 60000 btime 60000"});
    p.send({"ponderhit"});
    EXPECT_TRUE(std::regex_match(p.until("bestmove").back(), std::regex("bestmove .*")));
    p.send({"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go ponder depth 2"});
    p.send({"isready"});
    EXPECT_TRUE(p.process.expect("readyok", Wait));  // finished ponder search waits
    p.send({"ponderhit"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove a1a8");
    p.send({"go infinite", "quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(countPrefix(r.lines, "bestmove"), 1);
}

// Lines written at once while a search runs, as a pipelining interface does:
// each "go" gets one bestmove, in order, each a move of its own board (white
// to move, then black).
TEST(Uci, PipelinedSearchesEachGetTheirBestmove)
{
    struct Case {
        const char* name;
        std::string first, second, after;
        std::string firstReaches;  // a line the first search prints before its bestmove
    };
    const Case cases[] = {
        {"two timed searches", "go movetime 200", "go movetime 200", "", ""},
        {"a depth runs to its limit", "go depth 7", "go depth 1", "", "info depth 7 nodes "},
        // The stop belongs to the second search; the first ends for the new board.
        {"infinite, then infinite and stop", "go infinite", "go infinite", "stop\n", ""},
        {"ponder, then a depth", "go ponder", "go depth 1", "", ""},
        // A stop ends the far search before the waiting one too.
        {"far depths, then a stop", "go depth 999", "go depth 999", "stop\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.send({"uci", "setoption name OwnBook value false", "isready"});
        ASSERT_TRUE(p.process.expect("readyok", Wait));
        ASSERT_TRUE(p.process.sendRaw("position startpos\n" + c.first + "\nposition startpos moves e2e4\n" + c.second + "\n" +
                                      c.after + "isready\n"));
        const Lines first = p.until("bestmove");
        const Lines second = p.until("bestmove");
        // The rank of the move's from-square tells the side that moves.
        EXPECT_TRUE(std::regex_match(first.back(), std::regex("bestmove [a-h][12][a-h][34].*"))) << first.back();
        EXPECT_TRUE(std::regex_match(second.back(), std::regex("bestmove [a-h][78][a-h][56].*"))) << second.back();
        if (!c.firstReaches.empty()) {
            EXPECT_EQ(countPrefix(first, c.firstReaches), 1);
        }
        Lines rest = p.sync();
        if (countPrefix(first, "readyok") + countPrefix(second, "readyok") == 0) {
            const Lines more = p.sync();
            rest.insert(rest.end(), more.begin(), more.end());
        }
        EXPECT_EQ(countPrefix(rest, "bestmove"), 0);
    }
}

TEST(Uci, EndOfInputDuringSearch)
{
    Program p;
    p.send({"uci", "go infinite"});
    p.process.closeInput();
    EXPECT_EQ(p.process.readUntilExit(Wait).code, 0);
}

TEST(Uci, Learning)
{
    Program p;
    p.send({"uci", "setoption name OwnBook value false", "setoption name LearnDepth value 2", "ucinewgame"});
    p.sync();
    EXPECT_EQ(p.file("learn.bin").size(), 0u);
    // Learning takes a search stopped by its clock inside the tree past its
    // first iteration: two are remembered and the third writes the list. A
    // clock that runs out just as an iteration ends stops the search without
    // learning, so more positions stand by for such a search.
    const char* const games[] = {"position startpos",
                                 "position startpos moves e2e4",
                                 "position startpos moves e2e4 e7e5",
                                 "position startpos moves d2d4",
                                 "position startpos moves d2d4 d7d5",
                                 "position startpos moves c2c4",
                                 "position startpos moves c2c4 e7e5",
                                 "position startpos moves g1f3"};
    const std::string go = "go movetime " + std::to_string(enginetest::scaled(std::chrono::milliseconds(500)).count());
    std::string bytes;
    for (const char* g : games) {
        p.send({g, go});
        p.until("bestmove");
        bytes = p.file("learn.bin");
        if (!bytes.empty()) break;
    }
    ASSERT_EQ(bytes.size(), 26u);
    p.send({"quit"});
    p.process.readUntilExit(Wait);
    Program q;
    std::filesystem::copy_file(p.scratch.file("learn.bin"), q.scratch.file("learn.bin"));
    q.send({"uci", "debug on", "ucinewgame"});
    EXPECT_EQ(countPrefix(q.sync(), "info string Hash filled"), 2);
    Program zero;
    zero.send({"uci", "setoption name OwnBook value false", "setoption name LearnDepth value 0", "ucinewgame", "go movetime 300"});
    zero.until("bestmove");
    EXPECT_EQ(zero.file("learn.bin").size(), 0u);
    Program odd;
    odd.scratch.write("learn.bin", bytes + std::string(9, '\0'));
    odd.send({"uci", "debug on", "ucinewgame"});
    EXPECT_EQ(countPrefix(odd.sync(), "info string Hash filled"), 2);
}

TEST(Uci, BenchNodesArePinned)
{
    enginetest::EngineProcess bench;
    enginetest::ScratchDir dir;
    ASSERT_TRUE(bench.start(enginetest::programPath("cavore_bench"), {"search", "6"}, dir.path().string()));
    const auto line = bench.expectPrefix("bench nodes ", enginetest::scaled(enginetest::Milliseconds{120000}));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "bench nodes 217833");
}

} // namespace
} // namespace cavore::test
