#include "testing/engine_process.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fstream>
#include "testing/scratch_dir.h"
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using enginetest::EngineProcess;

std::string echo() { return enginetest::programPath("echo_program"); }

TEST(EngineProcess, ExpectReturnsTheMatchingLineAndKeepsTheLinesBefore)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("one");
    p.send("two");
    p.send("three");
    EXPECT_EQ(p.expect("echo: three"), "echo: three");
    EXPECT_EQ(p.before(), (std::vector<std::string>{"echo: one", "echo: two"}));
    p.send("info depth 7");
    auto line = p.expectMatch("echo: info depth [0-9]+");
    EXPECT_EQ(line, "echo: info depth 7");
    p.send("bestmove e2e4");
    EXPECT_EQ(p.expectPrefix("echo: bestmove"), "echo: bestmove e2e4");
}

TEST(EngineProcess, SendRawWritesSeveralLinesAtOnceAndNotesEach)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    ASSERT_TRUE(p.sendRaw("one\nuci\n"));
    EXPECT_EQ(p.expect("echo: uci"), "echo: uci");
    EXPECT_EQ(p.before(), (std::vector<std::string>{"echo: one"}));
    EXPECT_TRUE(p.uciSession());
}

TEST(TimeScale, TheEnvironmentValueIsANumberOfAtLeastOne)
{
    struct Case {
        const char* text;
        double scale;
    } cases[] = {{nullptr, 1}, {"", 1}, {"2", 2}, {"2.5", 2.5}, {"1", 1}, {"0.5", 1}, {"0", 1},
                 {"-3", 1}, {"two", 1}, {"3x", 1}, {"inf", 1}, {"nan", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(enginetest::timeScaleFrom(c.text), c.scale) << (c.text ? c.text : "(unset)");
}

TEST(EngineProcess, ExpectTimesOutWhenNoLineMatches)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("silent");
    p.send("ping");
    EXPECT_EQ(p.expect("echo: ping", 200ms), std::nullopt);
    EXPECT_TRUE(p.running());
}

TEST(EngineProcess, ExitCodeIsReported)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("hello");
    p.send("exit 3");
    auto result = p.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"echo: hello"}));
    EXPECT_FALSE(p.running());
}

TEST(EngineProcess, ClosingInputEndsAProgramThatReadsToTheEnd)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    auto result = p.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"bye"}));
}

TEST(EngineProcess, AfterClosingOutputTheChildsNextWriteFailsWhileItsInputStaysOpen)
{
    // The echo program keeps the default SIGPIPE action: its next line kills it.
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("one");
    EXPECT_EQ(p.readLine(), "echo: one");
    p.closeOutput();
    EXPECT_TRUE(p.outputEnded());
    EXPECT_EQ(p.readLine(10ms), std::nullopt);
    p.send("silent");
    auto quiet = p.waitForExit(100ms);
    EXPECT_FALSE(quiet.exited) << "a child that writes nothing runs on and is killed at the deadline";
    EXPECT_EQ(quiet.signal, 0);
    ASSERT_TRUE(p.start(echo()));
    p.closeOutput();
    p.send("two");
    auto result = p.waitForExit();
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, SIGPIPE);
    EXPECT_FALSE(p.running());
}

TEST(EngineProcess, AProgramThatDoesNotEndIsKilledAtTheDeadline)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    auto result = p.readUntilExit(200ms);
    EXPECT_FALSE(result.exited);
    EXPECT_FALSE(p.running());
}

TEST(EngineProcess, ArgumentsAndWorkingDirectoryReachTheProgram)
{
    auto dir = std::filesystem::temp_directory_path();
    EngineProcess p;
    ASSERT_TRUE(p.start(echo(), {"-console", "two words"}, dir.string()));
    p.send("args");
    EXPECT_EQ(p.readLine(), "-console");
    EXPECT_EQ(p.readLine(), "two words");
    p.send("pwd");
    EXPECT_EQ(p.readLine(), std::filesystem::canonical(dir).string());
}

// A relative path means the current folder's file, also when the program runs
// in another folder.
TEST(EngineProcess, ARelativePathIsTheCurrentFoldersFileInAnyWorkingDirectory)
{
    const auto relative = std::filesystem::relative(echo(), std::filesystem::current_path());
    ASSERT_FALSE(relative.empty());
    ASSERT_TRUE(relative.is_relative()) << relative;
    enginetest::ScratchDir elsewhere;
    EngineProcess p;
    ASSERT_TRUE(p.start(relative.string(), {}, elsewhere.path().string())) << relative;
    p.send("pwd");
    EXPECT_EQ(p.readLine(), std::filesystem::canonical(elsewhere.path()).string());
}

TEST(EngineProcess, MissingProgramFailsToStart)
{
    EngineProcess p;
    EXPECT_FALSE(p.start("/nonexistent/engine"));
    EXPECT_FALSE(p.running());
    EXPECT_FALSE(p.send("uci"));
}

TEST(EngineProcess, DestructorEndsAChildThatIgnoresEndOfInput)
{
    {
        EngineProcess p;
        ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
    }
    // Killed and reaped: this process has no child left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(EngineProcess, SendFailsOnceTheChildIsGone)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo()));
    p.send("exit 0");
    p.readUntilExit();
    EXPECT_FALSE(p.send("uci"));
}

TEST(XboardFailurePhrase, FindsEachPhraseXBoardTakesForAFailedStart)
{
    const struct {
        const char* line;
        bool commentsAnnounced;
        const char* phrase;
    } cases[] = {
        {"Engame tables  : not found", false, "not found"},
        {"Engame tables  : not found", true, "not found"},
        {"WARNING: Nessary.ini not found, create new", false, "not found"},
        {"open book.bin: No such file or directory", false, "No such file"},
        {"log: Permission denied", false, "Permission denied"},
        {"hash: can't alloc 64 MB", false, "can't alloc"},
        {"ics: unknown host", false, "unknown host"},
        // XBoard reads a "#" comment like any other line until "feature debug=1".
        {"# Engame tables  : not found", false, "not found"},
        {"# Engame tables  : not found", true, nullptr},
        {"#not found", true, nullptr},
        {" # not found", true, "not found"},
        {"Error (file 'Pelgrave.ini' not found): protover", false, nullptr},
        {"Error: book not found", false, "not found"},
        {"Not Found", false, nullptr},
        {"move e2e4", false, nullptr},
    };
    for (const auto& c : cases) {
        const char* found = enginetest::xboardFailurePhrase(c.line, c.commentsAnnounced);
        EXPECT_EQ(found ? std::string(found) : "", c.phrase ? std::string(c.phrase) : "")
            << c.line << (c.commentsAnnounced ? " (comments announced)" : "");
    }
}

TEST(UciLineFault, HoldsInfoAndBestmoveLinesToUciGrammar)
{
    const struct {
        const char* line;
        const char* fault; // null: the line is sound
    } cases[] = {
        {"info depth 5 seldepth 9 multipv 1 score cp 31 nodes 4120 nps 41200 hashfull 12 tbhits 0 time 100 pv e2e4 e7e5 g1f3", nullptr},
        {"info depth 3 score mate -2 upperbound time 5 nodes 80 pv e1d2", nullptr},
        {"info score cp 12 lowerbound depth 7 nodes 9 time 0", nullptr},
        {"info time 3 nodes 40 score cp 5 string more text", nullptr},
        {"info currmove e7e8q currmovenumber 3", nullptr},
        {"info refutation d1h5 g6h5", nullptr},
        {"info currline 1 e2e4 e7e5", nullptr},
        {"info currline", nullptr},
        {"info sbhits 0 cpuload 500 seldepth 4", nullptr},
        {"info string score cp 3 mate 4 pv and anything else", nullptr},
        {"info string", nullptr},
        {"info depth 2 string two words", nullptr},
        {"info  depth 1  nodes 20 ", nullptr},
        {"info", nullptr},
        {"bestmove e2e4", nullptr},
        {"bestmove e7e8q ponder a1h8", nullptr},
        {"bestmove 0000", nullptr},
        {"readyok", nullptr},
        {"id name Engine 1.0", nullptr},
        {"option name Hash type spin default 16 min 1 max 1024", nullptr},
        {"Fatal: some text the engine prints", nullptr},
        {"information", nullptr},
        {" info string Q2  break", "a blank before a line's first word"},
        {"\tbestmove e2e4", "a blank before a line's first word"},
        {"info OwnBook=true with QX_Cavore_3.book", "a word in an info line that is no UCI field (a text goes out as \"info string <text>\")"},
        {"info LazyEval =1", "a word in an info line that is no UCI field (a text goes out as \"info string <text>\")"},
        {"info depth 4 pv e2e4 nonsense", "a word after the pv (the pv ends the line)"},
        {"info depth 2 pv g1f3 g8f6 hashfull 0", "a word after the pv (the pv ends the line)"},
        {"info depth 1 pv d2d4   hashfull 0 time 0 nodes 54 tbhits 0", "a word after the pv (the pv ends the line)"},
        {"info depth 3 pv c1g5 g8f6 time 0", "a word after the pv (the pv ends the line)"},
        {"info depth 3 pv c1g5 string text", "a word after the pv (the pv ends the line)"},
        {"info depth 3 refutation d1h5 g6h5 pv e2e4", nullptr},
        // Interfaces show no scored line without both, with one line and with several.
        {"info depth 1 score cp 20 time 10 pv e2e4", "a score without \"nodes\" (interfaces show no such line)"},
        {"info depth 1 multipv 2 score cp 20 nodes 10 pv e2e4", "a score without \"time\" (interfaces show no such line)"},
        {"info depth 0 score cp 8", "a score without \"time\" and \"nodes\" (interfaces show no such line)"},
        {"info depth 1 score mate 1 string text", "a score without \"time\" and \"nodes\" (interfaces show no such line)"},
        {"info score cp 11995 mate 6 depth 9", "more than one score in an info line"},
        {"info score cp 10 depth 3 score cp 12", "more than one score in an info line"},
        {"info score mate 3 lowerbound cp 4", "more than one score in an info line"},
        {"info hashfull 10 nodes 5 hashfull 10", "an info field given twice"},
        {"info score mate -22 nodes 103103 pv ", "a pv without a coordinate move"},
        {"info depth 2 pv depth 3", "a pv without a coordinate move"},
        {"info pv E2E4", "a pv without a coordinate move"},
        {"info pv e2e9", "a pv without a coordinate move"},
        {"info pv 0000", "a pv without a coordinate move"},
        {"info refutation", "a refutation without a coordinate move"},
        {"info depth five", "an info field that takes a number without one"},
        {"info depth -1", "an info field that takes a number without one"},
        {"info nodes 12.5", "an info field that takes a number without one"},
        {"info time", "an info field that takes a number without one"},
        {"info score 31", "a score that is neither \"cp\" nor \"mate\""},
        {"info score cp", "a score without its number"},
        {"info score cp +5", "a score without its number"},
        {"info currmove e2", "a currmove that is no coordinate move"},
        {"bestmove", "a bestmove that is neither a coordinate move nor \"0000\""},
        {"bestmove (none)", "a bestmove that is neither a coordinate move nor \"0000\""},
        {"bestmove e7e8Q", "a bestmove that is neither a coordinate move nor \"0000\""},
        {"bestmove O-O", "a bestmove that is neither a coordinate move nor \"0000\""},
        {"bestmove e2e4 ponder", "a bestmove followed by anything but \"ponder <coordinate move>\""},
        {"bestmove e2e4 ponder 0000", "a bestmove followed by anything but \"ponder <coordinate move>\""},
        {"bestmove e2e4 e7e5", "a bestmove followed by anything but \"ponder <coordinate move>\""},
        {"bestmove e2e4 ponder e7e5 draw", "a bestmove followed by anything but \"ponder <coordinate move>\""},
        {"bestmove e2e4 ", "a bestmove line with blanks other than one between its words"},
        {"bestmove d7d5 ponder g1f3 ", "a bestmove line with blanks other than one between its words"},
        {"bestmove  e2e4", "a bestmove line with blanks other than one between its words"},
        {"bestmove e2e4\tponder e7e5", "a bestmove line with blanks other than one between its words"},
        {"bestmove 0000\t", "a bestmove line with blanks other than one between its words"},
        {"offer draw", "an XBoard line in a UCI session"},
        {"move e2e4", "an XBoard line in a UCI session"},
        {"resign", "an XBoard line in a UCI session"},
        {"feature done=1", "an XBoard line in a UCI session"},
        {"1-0 {White mates}", "an XBoard line in a UCI session"},
        {"1/2-1/2 {Draw by threefold repetition}", "an XBoard line in a UCI session"},
        {"tellall [s=+0.69] [d=4]", "an XBoard line in a UCI session"},
        {"pong 12", "an XBoard line in a UCI session"},
        {"move x\t  Play usermove x. e.g. e2e4, e7e8q", nullptr}, // a help text
        {"feature list", nullptr},
        {"resign game", nullptr},
    };
    for (const auto& c : cases) {
        const char* found = enginetest::uciLineFault(c.line);
        EXPECT_EQ(found ? std::string(found) : "", c.fault ? std::string(c.fault) : "") << "\"" << c.line << "\"";
    }
    // Before the engine answers in UCI, its start-up lines may be XBoard's.
    EXPECT_EQ(enginetest::uciLineFault("feature debug=1", false), nullptr);
    EXPECT_STREQ(enginetest::uciLineFault("info depth x", false), "an info field that takes a number without one");
}

TEST(XboardLineFault, AMoveLineIsExactlyMoveAndOneWord)
{
    const char* const fault =
        "a move line that is not exactly \"move <move>\" (interfaces take the rest of the line as the move)";
    const struct {
        const char* line;
        bool sound;
    } cases[] = {
        {"move e2e4", true},   {"move O-O", true},          {"move e7e8q", true},    {"move Nf3", true},
        {"moves e2e4", true},  {"Hint: e2e4", true},        {"move d7d5 ", false},   {"move e2e4 e7e5", false},
        {"move  e2e4", false}, {"move e2e4\t", false},      {"move ", false},        {"move e2e4 {book}", false},
    };
    for (const auto& c : cases) {
        const char* found = enginetest::xboardLineFault(c.line);
        EXPECT_EQ(found ? std::string(found) : "", c.sound ? "" : fault) << "\"" << c.line << "\"";
    }
}

TEST(UciIllegalMove, NamesTheFirstIllegalMoveOfAPvABestmoveOrItsPonderMove)
{
    auto position = enginetest::chess::readFen("6k1/p4pp1/b3p3/4P3/8/KPB5/P1q5/R7 w - - 4 42");
    ASSERT_TRUE(position);
    const struct {
        const char* line;
        const char* illegal; // empty: every move is legal
    } cases[] = {
        {"info score cp -746 depth 3 seldepth 11 nodes 319 pv c3b4 c2c7 a2b3",
         "the pv move a2b3 (move 3 of the pv) is not legal where it is played"},
        {"info depth 3 pv d4c5 a8b8 d4c5", "the pv move d4c5 (move 1 of the pv) is not legal where it is played"},
        {"info depth 3 pv c3b4 c2c7 b4a5 multipv 1", ""},
        {"info depth 1 multipv 2 pv c3b2", ""},
        {"info string pv a1a8", ""},
        {"bestmove c3b4 ponder c2c7", ""},
        {"bestmove c3b4 ponder a2b3", "the ponder move a2b3 is not legal after the bestmove c3b4"},
        {"bestmove e1e2", "the bestmove e1e2 is not legal in the position searched"},
        {"bestmove 0000", ""},
        {"readyok", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enginetest::uciIllegalMove(*position, c.line), c.illegal) << c.line;
}

TEST(UciIllegalMove, APonderMoveIsJudgedInThePositionAfterTheBestmove)
{
    const struct {
        const char* fen;
        const char* line;
        const char* illegal;
    } cases[] = {
        // Legal in the position searched, but a move of the side that just moved.
        {"6k1/p4pp1/b3p3/4P3/8/KPB5/P1q5/R7 w - - 4 42", "bestmove c3b4 ponder a1b1",
         "the ponder move a1b1 is not legal after the bestmove c3b4"},
        // The reply of another line: after Qb2+ the king may go to d1, after Qd4+ not.
        {"1k6/1p6/8/2b5/2P5/8/3K4/q7 b - - 1 102", "bestmove a1b2 ponder d2d1", ""},
        {"1k6/1p6/8/2b5/2P5/8/3K4/q7 b - - 1 102", "bestmove a1d4 ponder d2d1",
         "the ponder move d2d1 is not legal after the bestmove a1d4"},
    };
    for (const auto& c : cases) {
        auto position = enginetest::chess::readFen(c.fen);
        ASSERT_TRUE(position) << c.fen;
        EXPECT_EQ(enginetest::uciIllegalMove(*position, c.line), c.illegal) << c.line;
    }
}

TEST(UciFalseMateScore, MateZeroOnlyOnAMate)
{
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::string mate = "k1Q5/8/1K6/8/8/8/8/8 b - - 1 1";
    const std::string stalemate = "k7/2Q5/1K6/8/8/8/8/8 b - - 1 1";
    const std::string moves = "\"score mate 0\" (the side to move is mated) where the side to move has legal moves";
    const struct {
        const std::string& fen;
        const char* line;
        std::string fault; // empty: none
    } cases[] = {
        {start, "info depth 1 score mate 0 hashfull 0 time 0 nodes 52 tbhits 0 pv d2d4", moves},
        {start, "info depth 1 score mate -0 pv d2d4", moves},
        {start, "info depth 1 score mate 0 lowerbound", moves},
        {start, "info depth 1 multipv 2 score mate 0 pv e2e4", moves},
        {start, "info depth 1 score mate 1 pv d2d4", ""},
        {start, "info depth 1 score cp 0 pv d2d4", ""},
        {start, "info string score mate 0", ""},
        {start, "bestmove d2d4", ""},
        {mate, "info depth 0 score mate 0", ""},
        {mate, "info depth 0 score mate -0", ""},
        {stalemate, "info depth 0 score mate 0", "\"score mate 0\" (the side to move is mated) on a stalemate"},
        {stalemate, "info depth 0 score cp 0", ""},
    };
    for (const auto& c : cases) {
        auto position = enginetest::chess::readFen(c.fen);
        ASSERT_TRUE(position) << c.fen;
        EXPECT_EQ(enginetest::uciFalseMateScore(*position, c.line), c.fault) << c.fen << ": " << c.line;
    }
}

// A stand-in engine whose output the test writes (through a named pipe),
// apart from the lines the driver sends it (which it drops).
class ScriptedEngine {
public:
    ScriptedEngine()
    {
        fifo_ = folder_.file("out");
        EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        EXPECT_TRUE(p.start("/bin/sh", {"-c", "cat >/dev/null & exec cat '" + fifo_ + "'"}));
        out_.open(fifo_);
    }
    void say(const std::string& line) { out_ << line << std::endl; }
    // Says `line` and reads it back.
    std::optional<std::string> echo(const std::string& line)
    {
        say(line);
        return p.expect(line);
    }
    EngineProcess p;

private:
    enginetest::ScratchDir folder_;
    std::string fifo_;
    std::ofstream out_;
};

TEST(EngineProcess, AnIllegalMoveOfASearchWhosePositionIsKnownFailsTheTest)
{
    ScriptedEngine e;
    auto& p = e.p;
    p.send("uci");
    e.echo("uciok");
    p.send("position startpos moves e2e4");
    p.send("go depth 1");
    e.echo("info depth 1 pv e7e5 g1f3");
    EXPECT_NONFATAL_FAILURE(e.echo("info depth 2 pv e7e5 e7e5"), "the pv move e7e5 (move 2 of the pv)");
    EXPECT_NONFATAL_FAILURE(e.echo("bestmove e2e4"), "the bestmove e2e4 is not legal");
    // Answered: the next bestmove belongs to no search the driver knows.
    e.echo("bestmove a1a8");
    // Two searches owed a bestmove: which one answers is not known.
    p.send("position startpos");
    p.send("go depth 1");
    p.send("position startpos");
    p.send("go depth 1");
    e.echo("bestmove a1a8");
    e.echo("bestmove a1a8");
    // After "ucinewgame" the engine may have set up the start position.
    p.send("position startpos moves e2e4");
    p.send("ucinewgame");
    p.send("go depth 1");
    e.echo("bestmove e2e4");
    // "isready" between them keeps the position.
    p.send("position startpos");
    p.send("isready");
    e.echo("readyok");
    p.send("go depth 1");
    EXPECT_NONFATAL_FAILURE(e.echo("bestmove a1a8"), "the bestmove a1a8 is not legal");
    // A second go without a new position may search the board after the engine's own move.
    p.send("go depth 1");
    e.echo("bestmove a1a8");
    // A command UCI does not know may set the board or run a search of its
    // own: nothing is judged until an isready after it is answered.
    p.send("perft 2");
    p.send("position startpos");
    p.send("go depth 1");
    e.echo("info depth 1 pv a1a8");
    e.echo("bestmove a1a8");
    p.send("isready");
    e.echo("readyok");
    p.send("position startpos");
    p.send("go depth 1");
    EXPECT_NONFATAL_FAILURE(e.echo("info depth 1 pv a1a8"), "the pv move a1a8 (move 1 of the pv)");
    e.echo("bestmove e2e4");
    // A position the rules refuse is not judged here.
    p.send("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1");
    p.send("go depth 1");
    e.echo("bestmove e2e4");
    // A new position does not change the running search's.
    p.send("position startpos");
    p.send("go depth 1");
    p.send("position startpos moves e2e4");
    e.echo("bestmove e2e4 ponder e7e5");
    // ... nor is it known to be taken: some engines drop a position that
    // arrives during their search, so the next search is not judged.
    p.send("go depth 1");
    p.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    e.echo("bestmove e2e4");
    p.send("go depth 1");
    e.echo("bestmove e2e4");
    // An option may set up the start position anew.
    p.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    p.send("setoption name Material value 100");
    p.send("go depth 1");
    e.echo("bestmove e2e4");
    // A value of UCI_Chess960 the driver cannot read leaves castling unjudged ...
    // (engines differ on "TRUE": one reads it as true, another as false).
    for (const char* value : {"1", "TRUE", "True"}) {
        SCOPED_TRACE(value);
        p.send(std::string("setoption name uci_chess960 value ") + value);
        p.send("position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5");
        p.send("go depth 1");
        e.echo("info depth 1 pv e1g1");
        e.echo("bestmove e1h1");
    }
    // ... "true" judges it as Chess960 writes it, the king taking its rook.
    const std::string castles = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    p.send("setoption name UCI_Chess960 value true");
    p.send(castles);
    p.send("go depth 1");
    e.echo("bestmove e1h1");
    p.send(castles);
    p.send("go depth 1");
    EXPECT_NONFATAL_FAILURE(e.echo("bestmove e1g1"), "the bestmove e1g1 is not legal");
    p.send("setoption name UCI_Chess960 value false");
    p.send(castles);
    p.send("go depth 1");
    e.echo("bestmove e1g1");
}

TEST(EngineProcess, AMateZeroOfASearchWhosePositionIsKnownFailsTheTestWhereTheSideToMoveIsNotMated)
{
    ScriptedEngine e;
    auto& p = e.p;
    p.send("uci");
    e.echo("uciok");
    p.send("position startpos");
    p.send("go infinite");
    p.send("stop");
    EXPECT_NONFATAL_FAILURE(e.echo("info depth 1 score mate 0 time 0 nodes 52 pv d2d4"),
                            "a false mate score in this engine line (\"score mate 0\" (the side to move is mated) "
                            "where the side to move has legal moves): \"info depth 1 score mate 0 time 0 nodes 52 pv d2d4\"");
    e.echo("bestmove d2d4");
    p.send("position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1 moves c1c8");
    p.send("go infinite");
    p.send("stop");
    e.echo("info depth 0 time 0 nodes 1 score mate 0");
    e.echo("bestmove 0000");
}

TEST(EngineProcess, APonderMoveIsJudgedAfterTheBestmoveOfEverySearchWhosePositionIsKnown)
{
    ScriptedEngine e;
    auto& p = e.p;
    p.send("uci");
    e.echo("uciok");
    const std::string position = "position fen 1k6/1p6/8/2b5/2P5/8/3K4/q7 b - - 1 102";
    // A search by depth, an infinite one stopped, a ponder search after "ponderhit".
    for (const char* go : {"go depth 3", "go infinite", "go ponder wtime 1000 btime 1000"}) {
        SCOPED_TRACE(go);
        p.send(position);
        p.send(go);
        p.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
        EXPECT_NONFATAL_FAILURE(e.echo("bestmove a1d4 ponder d2d1"),
                                "the ponder move d2d1 is not legal after the bestmove a1d4");
        p.send(position);
        p.send(go);
        e.echo("bestmove a1b2 ponder d2d1");
    }
}

TEST(EngineProcess, ALineUciDoesNotAllowFailsTheTestOfAUciSessionNamingTheLine)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("uci");
    EXPECT_TRUE(p.uciSession());
    EXPECT_EQ(p.readLine(), "uci");
    p.send("info depth 1 score cp 3 time 1 nodes 20 pv e2e4");
    EXPECT_EQ(p.readLine(), "info depth 1 score cp 3 time 1 nodes 20 pv e2e4");
    p.send("info score cp 11995 mate 6");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "(more than one score in an info line): \"info score cp 11995 mate 6\"");
    p.send("offer draw");
    p.send("bestmove e2e4");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.expectPrefix("bestmove"), "bestmove e2e4"), "\"offer draw\"");
    p.send("xboard"); // the protocol changes: XBoard lines are sound again
    p.send("move e2e4");
    EXPECT_EQ(p.expect("move e2e4"), "move e2e4");
}

TEST(EngineProcess, AUciSessionStartsWithAUciArgumentOrALineOnlyUciHas)
{
    for (const char* argument : {"uci", "-uci"}) {
        EngineProcess p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec cat", argument}));
        EXPECT_TRUE(p.uciSession());
        p.send("bestmove none");
        EXPECT_NONFATAL_FAILURE(p.readLine(), "\"bestmove none\"");
    }
    for (const char* first : {"uciok", "readyok", "id name E", "option name Hash type spin", "bestmove e2e4",
                              "info depth 1"}) {
        EngineProcess p;
        ASSERT_TRUE(p.start("/bin/cat"));
        p.send(first);
        EXPECT_EQ(p.readLine(), first);
        EXPECT_TRUE(p.uciSession()) << first;
        p.send("bestmove none");
        EXPECT_NONFATAL_FAILURE(p.readLine(), "\"bestmove none\"");
    }
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("Your next? bestmove (none)"); // a console line settles nothing
    EXPECT_EQ(p.readLine(), "Your next? bestmove (none)");
    EXPECT_FALSE(p.uciSession());
    EXPECT_FALSE(p.xboardSession());
}

TEST(EngineProcess, StartUpLinesOfAnotherProtocolPassUntilTheEngineAnswersInUci)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("uci");
    EXPECT_EQ(p.readLine(), "uci");
    p.send("feature debug=1"); // printed at start, before the engine read "uci"
    EXPECT_EQ(p.readLine(), "feature debug=1");
    p.send("uciok");
    p.send("tellusererror illegal position");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.expect("tellusererror illegal position"), "tellusererror illegal position"),
                            "an XBoard line in a UCI session");
}

TEST(EngineProcess, AProtocolFaultGoesToTheHandlerInPlaceOfATestFailure)
{
    EngineProcess p;
    std::vector<std::string> faults;
    p.onProtocolFault([&](const std::string& what) { faults.push_back(what); });
    ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec cat", "uci"}));
    p.send("bestmove e2e4 ponder");
    EXPECT_EQ(p.readLine(), "bestmove e2e4 ponder");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("\"bestmove e2e4 ponder\""), std::string::npos) << faults[0];
}

// /bin/cat prints every line it is sent back unchanged.
TEST(EngineProcess, AFailurePhraseReadInAnXBoardSessionFailsTheTestNamingTheLine)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("xboard");
    EXPECT_TRUE(p.xboardSession());
    EXPECT_EQ(p.readLine(), "xboard");
    p.send("Engame tables  : not found");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"Engame tables  : not found\"");
    p.send("# Engame tables  : not found");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"# Engame tables  : not found\"");
    p.send("feature done=0 debug=1");
    p.send("# Engame tables  : not found");
    EXPECT_EQ(p.expect("# Engame tables  : not found"), "# Engame tables  : not found");
    p.send("WARNING: Nessary.ini not found, create new");
    p.send("move e2e4");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.expect("move e2e4"), "move e2e4"), "Nessary.ini not found");
}

TEST(EngineProcess, AMoveLineWithAWordAfterTheMoveFailsAnXBoardSessionOnly)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("move d7d5 "); // no protocol chosen: a console's text
    EXPECT_EQ(p.readLine(), "move d7d5 ");
    p.send("xboard");
    EXPECT_EQ(p.readLine(), "xboard");
    p.send("move d7d5 ");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "XBoard does not allow this engine line (a move line that is not exactly "
                                          "\"move <move>\" (interfaces take the rest of the line as the move)): \"move "
                                          "d7d5 \"");
    p.send("move d7d5");
    EXPECT_EQ(p.readLine(), "move d7d5");
}

// Lines read from the pipe together carry the time of that read, however
// late each is taken from the buffer.
TEST(EngineProcess, ALineCarriesTheTimeItArrivedNotTheTimeItWasTaken)
{
    using Clock = std::chrono::steady_clock;
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.sendRaw("one\ntwo\n");
    // Both lines are in the pipe before the first read.
    std::this_thread::sleep_for(enginetest::scaled(std::chrono::milliseconds(200)));
    ASSERT_EQ(p.readLine(), "one");
    const auto first = p.lastLineArrival();
    EXPECT_LE(first, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto taken = Clock::now();
    ASSERT_EQ(p.readLine(), "two");
    EXPECT_EQ(p.lastLineArrival(), first);
    EXPECT_LT(p.lastLineArrival(), taken);
    p.send("three");
    const auto sent = Clock::now();
    ASSERT_EQ(p.readLine(), "three");
    EXPECT_GE(p.lastLineArrival(), sent);
    p.sendRaw("unterminated");
    p.closeInput();
    ASSERT_EQ(p.readLine(), "unterminated");
    EXPECT_GE(p.lastLineArrival(), sent);
}

TEST(EngineProcess, AnXBoardSessionStartsWithAnXboardArgumentOrLineAndEndsWithUci)
{
    EngineProcess p;
    ASSERT_TRUE(p.start(echo(), {"-xboard"}));
    EXPECT_TRUE(p.xboardSession());
    p.send("No such file");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "echo: No such file");

    ASSERT_TRUE(p.start("/bin/cat"));
    EXPECT_FALSE(p.xboardSession());
    p.send("Engame tables  : not found"); // a UCI or console session keeps such texts
    EXPECT_EQ(p.readLine(), "Engame tables  : not found");
    p.send("xboard");
    p.send("uci");
    p.send("info string book.bin not found");
    EXPECT_EQ(p.expect("info string book.bin not found"), "info string book.bin not found");
    EXPECT_FALSE(p.xboardSession());
    p.send("open: Permission denied");
    EXPECT_EQ(p.expect("open: Permission denied"), "open: Permission denied");
    p.send("feature done=0"); // after "uci" (and an answer in UCI) a feature line starts no XBoard session
    EXPECT_NONFATAL_FAILURE(p.readLine(), "an XBoard line in a UCI session");
    EXPECT_FALSE(p.xboardSession());
    p.setXboardSession(true);
    p.send("Permission denied");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "Permission denied");
}

TEST(EngineProcess, AFeatureLineReadStartsAnXBoardSessionWhenNoProtocolWasChosen)
{
    EngineProcess p;
    ASSERT_TRUE(p.start("/bin/cat"));
    p.send("feature done=0");
    EXPECT_EQ(p.readLine(), "feature done=0");
    EXPECT_TRUE(p.xboardSession());
    p.send("WARNING: Nessary.ini not found, create new");
    EXPECT_NONFATAL_FAILURE(p.readLine(), "\"WARNING: Nessary.ini not found, create new\"");
}

} // namespace
