// The real program over its standard input and output: start-up and the configuration
// file, XBoard and console commands, UCI, perft and the test suite.
#include "game/game_record.h"
#include "moves/make_move.h"
#include "test_util.h"

#include <gtest/gtest.h>
#include <testing/chess_rules.h>
#include <testing/engine_process.h>
#include <testing/uci_score_checks.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <regex>
#include <thread>

namespace nessary::test {
namespace {

using enginetest::EngineProcess;
using enginetest::Milliseconds;
using enginetest::ScratchDir;

const std::vector<std::string> kStartUpLines = {
    "Nessary",
    "XBoard, console and UCI chess engine",
    "",
    "feature done=0",
    "feature debug=1",  // for XBoard the warning is a comment; plain on a terminal
    "# WARNING: Nessary.ini not found, create new",
    "Hash size 16 Mbytes",
    "Reading main book...",
    "# no opening book Nessary.book",  // missing, not damaged
    "Reading style book...",
    "# no opening book NVstyle.book",
    "feature myname=\"Nessary 8\"",
    "feature analyze=1",
    "feature done=1",
};

const char kDefaultIni[] =
    "BookLearn         FALSE\n"
    "ExtraPlySearch    3\n"
    "TbPath            D:\\tablebases\n"
    "TbCache           1\n"
    "Hash              16\n"
    "Resign            TRUE\n";

const std::string kMove = "[a-h][1-8][a-h][1-8][qrbnQRBN]?";

class ProtocolTest : public EngineTest {
protected:
    // Starts the program in the scratch folder and reads its start-up lines.
    void start() {
        ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
        ASSERT_TRUE(engine.expect("feature done=1"));
    }
    void send(const std::vector<std::string>& lines) {
        for (const auto& l : lines) ASSERT_TRUE(engine.send(l)) << l;
    }
    void expect(const std::string& line, Milliseconds timeout = enginetest::defaultTimeout()) {
        ASSERT_TRUE(engine.expect(line, timeout)) << "expected: " << line;
    }
    std::string expectMatch(const std::string& pattern, Milliseconds timeout = enginetest::defaultTimeout()) {
        auto line = engine.expectMatch(pattern, timeout);
        EXPECT_TRUE(line) << "expected a line matching: " << pattern;
        return line.value_or("");
    }
    // A marker the loop answers at once: "score" prints the evaluation of the side to move.
    void sync() {
        send({"ping-marker"});
        expect("Error (unknown command): ping-marker");
    }
    ScratchDir folder;
    EngineProcess engine;
};

TEST_F(ProtocolTest, StartUpInAnEmptyFolderWritesTheDefaultFile) {
    ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
    for (const auto& line : kStartUpLines) {
        auto got = engine.readLine();
        ASSERT_TRUE(got) << line;
        EXPECT_EQ(*got, line);
    }
    EXPECT_EQ(ScratchDir::read(folder.file("Nessary.ini")), kDefaultIni);
    send({"quit"});
    const auto result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

// A person at a terminal reads the warning as plain text.
TEST_F(ProtocolTest, OnATerminalTheMissingFileWarningIsPlainText) {
    const std::string program = enginetest::programPath("nessary");
    const std::string dir = folder.path().string();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0) execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
    while (out.find("feature done=1") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char chunk[512];
        const ssize_t n = read(terminal, chunk, sizeof chunk);
        if (n <= 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_TRUE(write(terminal, "quit\n", 5) == 5);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(terminal);
    EXPECT_NE(out.find("\nWARNING: Nessary.ini not found, create new\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nno opening book Nessary.book\r\n"), std::string::npos) << out;
}

// A book file that is there but cannot be read as one is damaged; a missing one is only noted.
TEST_F(ProtocolTest, DamagedBooksAreToldFromMissingOnes) {
    const struct {
        const char* file;  // written with 43 bytes
        std::vector<std::string> lines;
    } cases[] = {
        {"Nessary.book",
         {"Reading main book...", "ERROR: opening book was damaged", "Reading style book...",
          "# no opening book NVstyle.book"}},
        {"NVstyle.book",
         {"Reading main book...", "# no opening book Nessary.book", "Reading style book...",
          "ERROR: opening book was damaged"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write(c.file, std::string(43, 'x'));
        EngineProcess program;
        ASSERT_TRUE(program.start(enginetest::programPath("nessary"), {}, dir.path().string()));
        ASSERT_TRUE(program.expect("feature myname=\"Nessary 8\"")) << c.file;
        const std::vector<std::string>& before = program.before();
        const auto books = std::find(before.begin(), before.end(), "Reading main book...");
        EXPECT_EQ(std::vector<std::string>(books, before.end()), c.lines) << c.file;
        program.send("quit");
        EXPECT_EQ(program.readUntilExit().code, 0) << c.file;
    }
}

TEST_F(ProtocolTest, ConfigurationFileKeys) {
    const struct {
        const char* contents;
        const char* line;  // an expected line before "feature done=1" or the error
        int exitCode;      // -1: runs on
    } cases[] = {
        {"BookLearn TRUE\n", "ERROR: option Hash not defined in Nessary.ini", 1},
        {"Hash 16\n", "ERROR: option BookLearn not defined in Nessary.ini", 1},
        {"Resign XYZ\n", "ERROR: option BookLearn not defined in Nessary.ini", 1},
        {"junk Hash 8 more BookLearn FALSE words Resign XYZ\n", "WARNING: unknown Resign value", -1},
        {"BookLearn MAYBE Hash 4 BookLearn TRUE\n", "WARNING: unknown BookLearn value", -1},
        {"Hash 2 BookLearn FALSE TbPath /a folder/tb\n", "Hash size 2 Mbytes", -1},
        {"BookLearn FALSE Hash x12 Resign TRUE\n", "ERROR: option Hash not defined in Nessary.ini", 1},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write("Nessary.ini", c.contents);
        EngineProcess program;
        ASSERT_TRUE(program.start(enginetest::programPath("nessary"), {}, dir.path().string()));
        EXPECT_TRUE(program.expect(c.line)) << c.contents;
        if (c.exitCode >= 0) {
            const auto result = program.readUntilExit();
            EXPECT_TRUE(result.exited) << c.contents;
            EXPECT_EQ(result.code, c.exitCode) << c.contents;
        } else {
            EXPECT_TRUE(program.expect("feature done=1")) << c.contents;
            program.send("quit");
            EXPECT_EQ(program.readUntilExit().code, 0) << c.contents;
        }
        EXPECT_EQ(ScratchDir::read(dir.file("Nessary.ini")), c.contents);
    }
}

TEST_F(ProtocolTest, ConsoleCommands) {
    start();
    send({"protover 2"});
    sync();
    EXPECT_TRUE(engine.before().empty());
    send({"list"});
    expect("");
    expect("  h2h3  h2h4  g2g3  g2g4  f2f3  f2f4  e2e3  e2e4  d2d3  d2d4");
    expect("  c2c3  c2c4  b2b3  b2b4  a2a3  a2a4  g1f3  g1h3  b1a3  b1c3");
    send({"score"});
    expect("0");
    send({"e2e5"});
    expect("Illegal move: e2e5");
    send({"draw", "ping 1"});
    expect("Error (unknown command): draw");
    expect("Error (unknown command): ping");
    expect("Error (unknown command): 1");
    send({"undo"});
    expect("Error undo: no moves");
    send({"result 1-0 {x y}", "nosuchcommand"});
    expect("Error (unknown command): nosuchcommand");
    EXPECT_TRUE(engine.before().empty());
    send({"new", "perft 0"});
    sync();
    EXPECT_TRUE(engine.before().empty());
    send({"perft 3"});
    expectMatch("Total nodes: 8902\ttime: [0-9.]+");
    send({"perft 5"});
    expectMatch("Total nodes: 4865609\ttime: [0-9.]+");
    send({"swap"});
    expect("List of captures");
    expect("end of list");
    send({"checks"});
    expect("white checks-caps:");
    expect("black checks-caps:");
    send({"display"});
    sync();
    EXPECT_FALSE(engine.before().empty());
    send({"quit"});
    const auto result = engine.readUntilExit();
    EXPECT_EQ(result.code, 0);
}

// The child of this process running `name` (0 when none).
pid_t childNamed(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm;
        char state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent)) continue;
        if (parent == getpid() && comm == "(" + name + ")") return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

TEST_F(ProtocolTest, SigintLeavesTheProgramRunning) {
    start();
    const pid_t child = childNamed("nessary");
    ASSERT_NE(child, 0);
    ASSERT_EQ(::kill(child, SIGINT), 0);
    send({"score"});
    expect("0");
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(ProtocolTest, XBoardGameMovesAndIcsLines) {
    start();
    send({"new", "level 0 1 0", "time 300", "go"});
    expectMatch("Eval = -?[0-9]+");
    expect("");
    const std::string move = expectMatch("move " + kMove).substr(5);
    expectMatch("tellics whisper -?[0-9.]+/[0-9]+ [0-9]+ Knps pv = .*");
    expectMatch("Time elapsed: [0-9]+");
    ASSERT_TRUE(MakeMoveFromText(move)) << move;

    send({"computer", "e7e5", "time 300"});
    // The engine is White and answers at once.
    expect("");
    const std::string second = expectMatch("move " + kMove).substr(5);
    expectMatch("tellics kibitz .*");
    ASSERT_TRUE(MakeMoveFromText("e7e5"));
    EXPECT_TRUE(MakeMoveFromText(second)) << second;

    // A single legal move is played without a search.
    send({"new", "force"});
    for (const char* m : {"e2e4", "f7f6", "d1h5"}) send({m});
    send({"go"});
    expect("move g7g6");
    expectMatch("tellics whisper 0/0 [0-9]+ Knps pv = ");
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(ProtocolTest, UciSessionNoBestmoveWithinShortWindowBeforeStop) {
    start();
    send({"uci"});
    expect("id name Nessary 8 UCI");
    expectMatch("id author .+");
    expect("option name Hash type spin default 32 min 1 max 1024");
    expect("option name NalimovPath type string default <empty>");
    expect("option name NalimovCache type spin default 4 min 1 max 1024");
    expect("uciok");
    send({"isready"});
    expect("readyok");
    send({"setoption name Hash value 64"});
    expect("Hash size 64 Mbytes");

    send({"position startpos moves e2e4 e7e5", "go wtime 60000 btime 60000"});
    expectMatch("info depth 1");
    expectMatch("info score cp -?[0-9]+ depth [0-9]+ nodes [0-9]+ time [0-9]+( nps [0-9]+)? pv (" + kMove + " )+");
    const std::string best = expectMatch("bestmove " + kMove + "( ponder " + kMove + ")?");
    ASSERT_TRUE(MakeMoveFromText("e2e4") && MakeMoveFromText("e7e5"));
    EXPECT_TRUE(MakeMoveFromText(best.substr(9, best.find(' ', 9) - 9))) << best;

    send({"position startpos", "go depth 3"});
    expect("info depth 3");
    expectMatch("bestmove " + kMove + ".*");
    EXPECT_EQ(engine.before().end(),
              std::find(engine.before().begin(), engine.before().end(), std::string("info depth 4")));

    // Infinite: runs until "stop", answering "isready" meanwhile.
    send({"go infinite"});
    expect("info depth 5");
    send({"isready"});
    expect("readyok");
    EXPECT_FALSE(engine.readLine(Milliseconds(200)).value_or("").starts_with("bestmove"));
    send({"stop"});
    expectMatch("bestmove " + kMove + ".*");

    // Ponder, then ponderhit: the search finishes as a timed one.
    send({"position startpos moves e2e4", "go ponder wtime 1000 btime 1000"});
    expect("info depth 2");
    send({"ponderhit"});
    expectMatch("bestmove " + kMove + ".*");

    // A ponder or infinite search that ends by itself (mate, stalemate) holds its
    // bestmove until "stop" or "ponderhit"; "isready" meanwhile is answered alone.
    for (const char* board : {"7k/6Q1/6K1/8/8/8/8/8 b - -", "k7/2Q5/1K6/8/8/8/8/8 b - -"}) {
        for (const char* go : {"go infinite", "go ponder wtime 5000 btime 5000"}) {
            for (const char* end : {"stop", "ponderhit"}) {
                if (std::string(go) == "go infinite" && std::string(end) == "ponderhit") continue;
                SCOPED_TRACE(std::string(board) + " / " + go + " / " + end);
                send({std::string("position fen ") + board, go});
                EXPECT_FALSE(engine.readLine(Milliseconds(300)).value_or("").starts_with("bestmove"));
                send({"isready"});
                expect("readyok");
                EXPECT_TRUE(engine.before().empty());
                EXPECT_FALSE(engine.readLine(Milliseconds(200)).value_or("").starts_with("bestmove"));
                send({end, "isready"});
                expect("readyok");
                EXPECT_EQ(engine.before(), std::vector<std::string>{"bestmove 0000"});
            }
        }
    }

    send({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 2"});
    expect("bestmove d1d8");
    // Promotion letters in lower case.
    send({"position fen k7/2P5/1K6/8/8/8/8/8 w - -", "go depth 2"});
    expectMatch("bestmove c7c8[qr]");
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// A refused FEN leaves no position to search: "go" answers the null move, and the
// line's moves are not played on the position before it, until a valid position arrives.
// A forced mate is reported in moves to the mate, negative for the side that is mated.
TEST_F(ProtocolTest, UciMateScoresAreMovesToTheMate) {
    const struct {
        const char* fen;
        const char* score;  // of the last info line with a score
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "mate 2"},
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", "mate -2"},
    };
    start();
    send({"uci"});
    expect("uciok");
    for (const auto& c : cases) {
        send({std::string("position fen ") + c.fen, "go movetime 1500"});
        expectMatch("bestmove .*");
        std::string last = "(none)";
        for (const std::string& line : engine.before())
            if (line.starts_with("info score ")) last = line;
        EXPECT_TRUE(last.starts_with(std::string("info score ") + c.score + " depth ")) << c.fen << ": " << last;
    }
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Every scored line, the fail highs and lows of the root too, carries time and
// nodes, and every mate it gives is the true distance of its first move. The
// first search is PyChess's MultiPV switch, which Nessary ignores: a search
// stopped at 0.5 s, MultiPV 3, the same position again.
TEST_F(ProtocolTest, UciScoredLinesCarryTimeNodesAndTrueMates) {
    const std::string kings = "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1";        // Kc8 mated in 2, Ka8 in 1
    const std::string backRank = "position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1";  // Ra8# and Qb8#
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3";
    start();
    send({"uci"});
    expect("uciok");
    send({kings, "go movetime 3000"});
    std::this_thread::sleep_for(Milliseconds(500));
    send({"stop"});
    expectMatch("bestmove .*");
    const struct {
        std::string position, go;
    } cases[] = {{kings, "go movetime 2000"}, {kings, "go depth 6"}, {backRank, "go depth 5"}, {backRank, "go movetime 1000"}, {opening, "go depth 6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position + ", " + c.go);
        send({"setoption name MultiPV value 3", c.position, c.go});
        expectMatch("bestmove .*");
        const std::vector<std::string> lines = engine.before();
        EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("info score "); }),
                  lines.end());
        for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(c.position), lines))
            ADD_FAILURE() << fault;
    }
}

// A mated first root move only bounds the position while later moves are
// unsearched (b3c3 is mated in 2, b3a3 only in 3), and the move played is the
// first move of the last line shown: a later move that fails high and then low
// on the wider window leads with the bound it proved.
TEST_F(ProtocolTest, UciMatedFirstRootMoveAndTheLineOfTheMovePlayed) {
    const std::string position = "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55";
    const auto board = enginetest::chess::fromUciPosition(position);
    ASSERT_TRUE(board);
    start();
    send({"uci"});
    expect("uciok");
    for (const char* go : {"go depth 1", "go depth 4"}) {
        SCOPED_TRACE(go);
        send({position, go});
        const auto best = expectMatch("bestmove .*");
        const std::vector<std::string> lines = engine.before();
        for (const std::string& fault : enginetest::mateProofFaults(*board, lines)) ADD_FAILURE() << fault;
        std::string first;
        for (const std::string& line : lines)
            if (const auto pv = line.find(" pv "); line.starts_with("info ") && pv != std::string::npos)
                first = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
        EXPECT_EQ(best.substr(0, best.find(' ', 9)), "bestmove " + first);
    }
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(ProtocolTest, UciRefusedPositionLeavesNothingToSearchNoBestmoveWithinShortWindowBeforeStop) {
    start();
    send({"uci"});
    expect("uciok");
    struct Case {
        const char* line;
        const char* info;
    } cases[] = {
        {"position fen garbage", "info string Position refused: garbage"},
        {"position fen garbage moves e7e5 g8f6", "info string Position refused: garbage"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string Position refused: 8/8/8/8/8/8/8/8 w - - 0 1"},
        {"position fen 4k3/8/8/8/8/8/8/r3K3 b - -", "info string Position refused: 4k3/8/8/8/8/8/8/r3K3 b - -"},
        {"position fen", "info string Position refused: no FEN"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "info string Position refused: 4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
        // An illegal move in the list: d5e6 is no capture here (a knight, not a double-stepped pawn, on e5).
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string Position refused: illegal move d5e6"},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3",
         "info string Position refused: illegal move d5e6"},
        {"position startpos moves e2e4 e2e4 e7e5", "info string Position refused: illegal move e2e4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        send({"position startpos moves e2e4", c.line});
        expect(c.info);
        for (const char* go : {"go wtime 1000 btime 1000", "go depth 2"}) {
            send({go});
            EXPECT_EQ(expectMatch("bestmove .*"), "bestmove 0000") << go;
            EXPECT_TRUE(engine.before().empty()) << go;
        }
        // Infinite: the answer still waits for "stop".
        send({"go infinite", "isready"});
        expect("readyok");
        EXPECT_TRUE(engine.before().empty());
        EXPECT_FALSE(engine.readLine(Milliseconds(300)).value_or("").starts_with("bestmove"));
        send({"stop", "isready"});
        expect("readyok");
        EXPECT_EQ(engine.before(), std::vector<std::string>{"bestmove 0000"});
        send({"position fen 4k3/8/8/8/8/8/8/4K2R w - -", "go depth 2"});
        expectMatch("bestmove (e1|h1)[a-h][1-8].*");
    }
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// An edited board that cannot be played is refused as over UCI: nothing is played,
// searched, pondered or moved on the board kept, until "new" or a valid board.
TEST_F(ProtocolTest, XBoardRefusedEditPlaysNothingUntilANewBoard) {
    start();
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"no black king", {"edit", "#", "Ke1", "c", "."}},
        {"two white kings", {"edit", "#", "Ke1", "Kf1", "c", "Ke8", "."}},
        {"white pawn on the last rank", {"edit", "#", "Ke1", "Pa8", "c", "Ke8", "."}},
        {"side not to move in check", {"edit", "#", "Ke1", "Re7", "c", "Ke8", "."}},
        {"black pawn on the first rank, Black to move", {"a2a3", "edit", "#", "Ke1", "c", "Ke8", "Pb1", "."}},
    };
    const auto quiet = [this](const char* after) {
        sync();
        for (const std::string& line : engine.before())
            EXPECT_FALSE(line.starts_with("move ") || line.starts_with("Eval") || line.starts_with("Start analyzing") ||
                         line.starts_with("Pondering") || line.starts_with("tellics"))
                << after << ": " << line;
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        send({"new", "level 0 1 0", "time 300", "force"});
        send(edit);
        expect("tellusererror Illegal position");
        quiet("the board");
        send({"go"});
        quiet("go");
        send({"force", "e2e4"});
        expect("Illegal move: e2e4");
        send({"analyze"});
        quiet("analyze");
        send({"exit", "hard", "black"});
        EXPECT_FALSE(engine.readLine(Milliseconds(300))) << "black";
        quiet("black");
        send({"white", "easy"});
        quiet("white");
        // "new" plays again.
        send({"new", "level 0 1 0", "time 300", "go"});
        const std::string move = expectMatch("move " + kMove).substr(5);
        setup(kStartFen);
        EXPECT_TRUE(MakeMoveFromText(move)) << move;
    }
    // A valid board after a refused one is played.
    send({"new", "force", "edit", "#", "Ke1", "c", "."});
    expect("tellusererror Illegal position");
    send({"edit", "#", "Ke1", "Rh1", "c", "Ke8", "Pa7", ".", "go"});
    expectMatch("move (e1|h1)[a-h][1-8]");
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Fields of a FEN that cannot hold are dropped: with the double-stepped pawn on e5,
// d5e6 takes it; a mate in the list is no XBoard result line over UCI.
TEST_F(ProtocolTest, UciEnPassantAndGameEndOfAMoveList) {
    start();
    send({"uci"});
    expect("uciok");
    send({"position fen 4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6", "go depth 3"});
    expectMatch("bestmove e8(d8|f8|e7|d7|f7).*");
    send({"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "go depth 3"});
    expectMatch("bestmove (d5d6|e1[d-f][12]).*");
    send({"position startpos moves f2f3 e7e5 g2g4 d8h4", "go depth 3"});
    EXPECT_EQ(expectMatch("bestmove .*"), "bestmove 0000");
    EXPECT_TRUE(engine.before().empty());
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(ProtocolTest, UciGameOfFortyPliesIsLegal) {
    start();
    send({"uci"});
    expect("uciok");
    std::string moves;
    int played = 0;
    for (int ply = 0; ply < 40; ++ply) {
        send({"position startpos moves" + moves, "go depth 3"});
        const std::string line = expectMatch("bestmove (" + kMove + "|0000).*");
        if (line.starts_with("bestmove 0000")) break;
        const std::string move = line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos
                                                                                       : line.find(' ', 9) - 9);
        ASSERT_TRUE(MakeMoveFromText(move)) << "ply " << ply << ": " << move;
        ++played;
        if (CheckGameEnd()) break;
        moves += " " + move;
    }
    EXPECT_GE(played, 20);
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(ProtocolTest, TestSuiteLogsSolvedAndUnsolvedPositions) {
    folder.write("suite.epd",
                 "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#;\n"
                 "7k/8/8/6K1/8/8/8/R7 w - - bm Kg6;\n"
                 "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm h3;\n"
                 "\n"
                 "7k/8/8/6K1/8/8/8/R7 w - - bm Kg6;\n");
    start();
    send({"time 0", "test suite.epd"});
    expectMatch("Error: .*");
    send({"time 100", "test suite.epd"});
    expect("Testing from suite.epd");
    expectMatch("Current result 2 of 3 .*");
    sync();
    const std::string log = ScratchDir::read(folder.file("TestSuite.log"));
    EXPECT_TRUE(std::regex_search(log, std::regex("^Position 1 - solved in [0-9.]+ sec\n")));
    EXPECT_TRUE(std::regex_search(log, std::regex("\nPosition 2 - solved in [0-9.]+ sec\n")));
    EXPECT_TRUE(std::regex_search(log, std::regex("\nPosition 3 - > 1 sec\n$")));
    EXPECT_EQ(ScratchDir::read(folder.file("err.epd")), "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm h3;\n");
}

} // namespace
} // namespace nessary::test
