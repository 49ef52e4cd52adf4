// The real program over pipes: commands, searches, options, tablebases, games.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "egtb/tablebase_glue.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "test_util.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/uci_score_checks.h"

namespace lorwend {
namespace {

namespace driver = ::enginetest;
using driver::EngineProcess;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

const milliseconds LongWait = enginetest::defaultTimeout();

bool Matches(const std::string& line, const std::string& pattern) {
    return std::regex_match(line, std::regex(pattern));
}

class Lorwend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.start(driver::programPath("lorwend"))); }

    void send(const Lines& lines) {
        for (const std::string& line : lines) engine.send(line);
    }
    // The lines up to and including the first that starts with `prefix`.
    Lines until(const std::string& prefix, milliseconds timeout = LongWait) {
        auto line = engine.expectPrefix(prefix, timeout);
        Lines lines = engine.before();
        EXPECT_TRUE(line.has_value()) << "no line starting with \"" << prefix << "\"";
        if (line) lines.push_back(*line);
        return lines;
    }
    std::string bestMove(milliseconds timeout = LongWait) { return until("bestmove", timeout).back(); }

    EngineProcess engine;
};

int Count(const Lines& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(Lorwend, IdentificationReadinessAndDebug) {
    send({"uci"});
    const Lines expected = {"id name Lorwend v2.01 (32-bit)",
                            "id author the Lorwend developers",
                            "option name Hash type spin default 32 min 1 max 2048",
                            "option name NalimovPath type string default <empty>",
                            "option name NalimovCache type spin default 8 min 1 max 2048",
                            "option name Ponder type check default true",
                            "uciok"};
    ASSERT_TRUE(engine.expect("uciok").has_value());
    Lines got = engine.before();
    got.push_back("uciok");
    EXPECT_EQ(got, expected);
    send({"foo isready"});
    EXPECT_TRUE(engine.expect("readyok").has_value());
    send({"debug on", "debug off", "debug maybe", "isready"});
    ASSERT_TRUE(engine.expect("readyok").has_value());
    EXPECT_EQ(engine.before(), (Lines{"info string debug on recognized", "info string debug off recognized"}));
    send({"go infinite", "isready"});
    EXPECT_TRUE(engine.expect("readyok").has_value());
    send({"stop"});
    EXPECT_TRUE(engine.expectPrefix("bestmove").has_value());
    send({"quit"});
    driver::ExitResult result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

Lines DepthSixSearch() {
    EngineProcess engine;
    EXPECT_TRUE(engine.start(driver::programPath("lorwend")));
    engine.send("position startpos");
    engine.send("go depth 6");
    auto best = engine.expectPrefix("bestmove", LongWait);
    Lines lines = engine.before();
    if (best) lines.push_back(*best);
    return lines;
}

TEST(LorwendSearch, DepthSixLinesRepeatButForTimes) {
    const Lines first = DepthSixSearch();
    ASSERT_FALSE(first.empty());
    const std::string score = R"(info depth \d+ seldepth \d+ nodes \d+ tbhits 0 time \d+ score cp -?\d+ pv [a-h][1-8][a-h][1-8][qrbn]?( [a-h][1-8][a-h][1-8][qrbn]?)*)";
    const std::string current = R"(info depth 6 seldepth \d+ nodes \d+ currmovenumber (\d+) currmove [a-h][1-8][a-h][1-8][qrbn]?)";
    int currmoves = 0;
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
        const std::string& line = first[i];
        if (Matches(line, current)) {
            ++currmoves;
            continue;
        }
        EXPECT_TRUE(Matches(line, score)) << line;
    }
    EXPECT_EQ(currmoves, 20);
    EXPECT_TRUE(Matches(first.back(), R"(bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8])")) << first.back();
    auto withoutTimes = [](Lines lines) {
        for (std::string& line : lines) line = std::regex_replace(line, std::regex(" time \\d+ "), " time _ ");
        return lines;
    };
    EXPECT_EQ(withoutTimes(DepthSixSearch()), withoutTimes(first));
}

TEST_F(Lorwend, MateInOneAndInfiniteSearchNoBestmoveWithinShortWindowBeforeStop) {
    send({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4"});
    Lines lines = until("bestmove");
    EXPECT_EQ(lines.back(), "bestmove d1d8");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(Matches(lines[lines.size() - 2], R"(info depth 1 seldepth \d+ nodes \d+ tbhits 0 time \d+ score mate 1 pv d1d8)"))
        << lines[lines.size() - 2];
    // An infinite search that has found the mate still waits for "stop".
    send({"go infinite"});
    EXPECT_FALSE(engine.expectPrefix("bestmove", milliseconds(500)).has_value());
    send({"stop"});
    EXPECT_EQ(bestMove(), "bestmove d1d8");
    // Two searches in a row: two bestmove lines.
    send({"go depth 3", "go depth 3"});
    bestMove();
    bestMove();
    send({"isready"});
    ASSERT_TRUE(engine.expect("readyok").has_value());
    EXPECT_EQ(Count(engine.before(), "bestmove"), 0);
}

// Moves are printed with single blanks between them and nothing after the
// last: plain moves, promotions, with and without a ponder move.
TEST_F(Lorwend, MoveListsCarrySingleBlanksAndNothingAfter) {
    const std::string move = "[a-h][1-8][a-h][1-8][qrbn]?";
    struct Case {
        const char* position;
        const char* go;
        std::string bestmove;  // the whole line
    };
    const Case cases[] = {
        {"startpos", "go depth 4", "bestmove " + move + " ponder " + move},
        {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 2", "bestmove d1d8"},
        {"fen k7/7P/1K6/8/8/8/8/8 w - - 0 1", "go depth 2", "bestmove h7h8[qr]"},
        // Black's only moves promote the a-pawn.
        {"fen 7k/5Kp1/6P1/8/8/8/p7/8 w - - 0 1", "go depth 3", "bestmove f7[a-h][1-8] ponder a2a1q"},
    };
    for (const Case& c : cases) {
        send({std::string("position ") + c.position, c.go});
        const Lines lines = until("bestmove");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(Matches(lines.back(), c.bestmove)) << c.position << ": \"" << lines.back() << "\"";
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.rfind("info depth", 0) != 0) continue;
            EXPECT_TRUE(Matches(line, ".* (pv|currmove) " + move + "( " + move + ")*")) << c.position << ": \"" << line << "\"";
        }
    }
}

TEST_F(Lorwend, MateInTwo) {
    // Ra7 (or Rb7) shuts the seventh rank, then the other rook mates on the eighth.
    send({"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go depth 5"});
    const Lines lines = until("bestmove");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(Matches(lines[lines.size() - 2], ".* score mate 2 pv .*")) << lines[lines.size() - 2];
    const std::string move = lines.back().substr(9, 4);
    EXPECT_TRUE(move == "a2a7" || move == "b1b7") << lines.back();
}

// A mated root move is no score of the board while other root moves are
// unsearched: in the pawn ending Kc3 is mated in 2, Ka3 only in 3; on the
// other boards the side to move is not mated within 3, though its first root
// moves are. The move played is the first of the last line.
TEST_F(Lorwend, MatedRootMoveWaitsForTheRestOfTheList) {
    const struct {
        const char* position;
        const char* go;
    } cases[] = {{"position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go depth 3"},
                 {"position fen 5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33", "go depth 2"},
                 {"position fen r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 2"},
                 {"position fen 7k/6pp/8/8/8/8/6PP/R5QK b - - 0 1", "go depth 3"},
                 // Stopped on the clock, perhaps with a mated line held back.
                 {"position fen 7k/6pp/8/8/8/8/6PP/R5QK b - - 0 1", "go movetime 500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + ", " + c.go);
        send({c.position, c.go});
        const Lines lines = until("bestmove");
        for (const std::string& fault : driver::mateProofFaults(*driver::chess::fromUciPosition(c.position), lines))
            ADD_FAILURE() << fault;
        std::string first;
        std::smatch m;
        for (const std::string& l : lines)
            if (std::regex_search(l, m, std::regex(" pv ([a-h1-8qrbn]+)"))) first = m[1];
        EXPECT_EQ(lines.back().substr(0, 13), "bestmove " + first);
    }
}

TEST_F(Lorwend, NoLegalMoveAndOneLegalMove) {
    send({"position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go wtime 1000 btime 1000"});
    EXPECT_EQ(bestMove(), "bestmove 0000");
    send({"position fen 7k/5Q2/8/8/8/8/8/6K1 b - - 0 1", "go depth 5"});
    EXPECT_EQ(bestMove(), "bestmove 0000");
    // Black's only move is Kh8-h7.
    send({"position fen 7k/8/8/8/8/8/8/K5R1 b - - 0 1", "go wtime 60000 btime 60000"});
    const Lines lines = until("bestmove");
    EXPECT_EQ(lines.back().substr(0, 13), "bestmove h8h7");
    for (const std::string& line : lines)
        if (line.rfind("info depth", 0) == 0) {
            EXPECT_TRUE(Matches(line, "info depth [12] .*")) << line;
        }
}

TEST_F(Lorwend, MessagesAndErrors) {
    send({"go searchmoves e2e4"});
    EXPECT_TRUE(engine.expect("info string cannot restrict searchmoves").has_value());
    send({"stop"});
    bestMove();
    send({"go nodes 1000"});
    EXPECT_TRUE(engine.expect("info string cannot restrict node count").has_value());
    send({"stop"});
    bestMove();
    send({"setoption name Processors value 4", "isready"});
    ASSERT_TRUE(engine.expect("readyok").has_value());
    EXPECT_EQ(engine.before(), Lines{"so you want 4 processors?"});
}

// A refused position is answered "bestmove 0000" until one is taken, never
// with a move of the position before it.
TEST_F(Lorwend, RefusedPositionsAnswerNoMoveUntilOneIsTaken) {
    const struct {
        const char* position;
        const char* reply;
    } refused[] = {
        {"position fen xyz", "info string error: FEN parsing"},
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "info string error: FEN parsing"},
        {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "info string error: FEN parsing"},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "info string error: FEN parsing"},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "info string error: FEN parsing"},
        {"position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "info string error: FEN parsing"},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "info string error: FEN parsing"},
        {"position startpos moves e2e5", "info string error: moves parsing"},
        {"position startpos moves e2e4 e7e5 e1e3 g1f3", "info string error: moves parsing"},
        // A knight, not a pawn, in front of the en-passant square: no capture onto it.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "info string error: moves parsing"},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", "info string error: moves parsing"},
    };
    for (const auto& c : refused) {
        send({"position startpos moves e2e4", c.position, "isready"});
        ASSERT_TRUE(engine.expect("readyok").has_value());
        EXPECT_EQ(engine.before(), Lines{c.reply}) << c.position;
        for (const char* go : {"go depth 4", "go wtime 1000 btime 1000"}) {
            send({go});
            EXPECT_EQ(until("bestmove"), Lines{"bestmove 0000"}) << c.position << ", " << go;
        }
    }
    send({"position startpos moves e2e4", "go depth 3"});
    const std::string move = bestMove();
    static PositionRecord p;
    SetStartPosition(p);
    ASSERT_TRUE(test::PlayMoves(p, "e2e4"));
    EXPECT_TRUE(test::PlayMoves(p, move.substr(9, 5))) << move;
}

TEST_F(Lorwend, RefusedPositionHoldsInfiniteAndPonderAnswersUntilStopShortWindow) {
    send({"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1"});
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
        send({go});
        EXPECT_FALSE(engine.expectPrefix("bestmove", milliseconds(300)).has_value()) << go;
        send({"stop"});
        EXPECT_EQ(bestMove(), "bestmove 0000") << go;
    }
}

TEST_F(Lorwend, BogusCastlingAndEnPassantFieldsAreDropped) {
    const struct {
        const char* fen;
        const char* moves;
        std::vector<std::string> answers;  // empty: any legal move
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "d5d6", {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "d5d6 e5d3", {"e1d1", "e1d2", "e1e2", "e1f1"}},
    };
    for (const auto& c : cases) {
        send({std::string("position fen ") + c.fen + (*c.moves ? std::string(" moves ") + c.moves : ""),
              "go depth 4"});
        const Lines lines = until("bestmove");
        EXPECT_EQ(Count(lines, "info string"), 0) << c.fen;
        const std::string move = lines.back().substr(9, 4);
        static PositionRecord p;
        ASSERT_TRUE(test::ParseFenText(c.fen, p));
        ASSERT_TRUE(test::PlayMoves(p, c.moves));
        EXPECT_TRUE(test::PlayMoves(p, move)) << c.fen << ": " << lines.back();
        if (!c.answers.empty()) {
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), move), c.answers.end()) << lines.back();
        }
    }
    // Black keeps the right whose rook stands on h8.
    static PositionRecord p;
    ASSERT_TRUE(test::ParseFenText("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", p));
    EXPECT_TRUE(test::PlayMoves(p, "e8g8"));
}

TEST_F(Lorwend, PonderNoBestmoveWithinShortWindowThenPonderHitStopsWithinTheSoftTime) {
    send({"position startpos moves e2e4", "go ponder wtime 60000 btime 60000"});
    EXPECT_FALSE(engine.expectPrefix("bestmove", milliseconds(500)).has_value());
    send({"ponderhit"});
    // Soft time 3,333 ms from the ponderhit (the hard limit, 15 s from "go", at the
    // latest); without the ponderhit the search would run an hour.
    EXPECT_TRUE(engine.expectPrefix("bestmove").has_value());
}

TEST_F(Lorwend, OptionsDuringASearchStopItFirst) {
    send({"go infinite", "setoption name Hash value 8", "setoption name NalimovCache value 2",
          "setoption name Ponder value false", "isready"});
    const Lines lines = until("readyok");
    EXPECT_EQ(Count(lines, "bestmove"), 1);
    send({"go depth 4"});
    EXPECT_TRUE(Matches(bestMove(), "bestmove .*"));
}

// Virtual size in kB of this test program's child process (the engine); 0 when none.
long ChildVirtualKb() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        if (!(children >> pid)) continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
    }
    return 0;
}

// An out-of-range Hash takes the nearest bound: a negative one is 1 MB, not the 2 GB maximum.
TEST_F(Lorwend, OutOfRangeHashTakesTheNearestBound) {
    send({"setoption name Hash value 1", "isready"});
    until("readyok");
    const long smallest = ChildVirtualKb();
    ASSERT_GT(smallest, 0);
    send({"setoption name Hash value -5", "isready"});
    until("readyok");
    EXPECT_LT(ChildVirtualKb(), smallest + 64 * 1024);
}

TEST_F(Lorwend, QuitStopsTheSearchWhichPrintsItsMove) {
    send({"go infinite", "quit"});
    driver::ExitResult result = engine.readUntilExit(LongWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(Count(result.lines, "bestmove"), 1);
}

TEST_F(Lorwend, NewGameMovetimeAndExit) {
    send({"position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6", "ucinewgame", "go depth 1"});
    const std::string move = bestMove();
    static PositionRecord p;
    SetStartPosition(p);
    EXPECT_TRUE(test::PlayMoves(p, move.substr(9, 5))) << move;  // a move of the start position
    send({"go movetime 100"});
    EXPECT_TRUE(Matches(bestMove(), "bestmove .*"));
    send({"exit"});
    driver::ExitResult result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(Lorwend, EndOfInputRightAfterGoExitsWithoutBestMove) {
    send({"go infinite"});
    engine.closeInput();
    driver::ExitResult result = engine.readUntilExit(LongWait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(Count(result.lines, "bestmove"), 0);
}

TEST_F(Lorwend, PerftLines) {
    send({"perft"});
    const std::uint64_t counts[] = {20, 400, 8902, 197281, 4865609};
    for (unsigned depth = 1; depth <= 5; ++depth) {
        auto line = engine.readLine(LongWait);
        ASSERT_TRUE(line.has_value());
        char expectedStart[40];
        std::snprintf(expectedStart, sizeof expectedStart, "d=%-2u: nodes=%-12llu ", depth,
                      static_cast<unsigned long long>(counts[depth - 1]));
        EXPECT_EQ(line->substr(0, std::strlen(expectedStart)), expectedStart);
        EXPECT_TRUE(Matches(*line, R"(d=\d +: nodes=\d+ +\d+ms\.\tKnps= *\d+\.\d\t\t\(clock=\d+\))")) << *line;
    }
    engine.kill();
}

TEST_F(Lorwend, LongAndCrLfLines) {
    send({"isready\r", "position startpos moves e2e4 e7e5\r", std::string(3000, 'x') + " isready"});
    EXPECT_TRUE(engine.expect("readyok").has_value());
    EXPECT_TRUE(engine.expect("readyok").has_value());
    send({"go depth 2\r"});
    const std::string move = bestMove();
    static PositionRecord p;
    SetStartPosition(p);
    ASSERT_TRUE(test::PlayMoves(p, "e2e4 e7e5"));
    EXPECT_TRUE(test::PlayMoves(p, move.substr(9, 5))) << move;
}

TEST_F(Lorwend, MalformedLinesNeitherCrashNorHang) {
    send({"", "   ", "position", "position fen", "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
          "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2",
          "position startpos moves", "moves e2e4", "go depth", "go wtime", "setoption", "setoption name",
          "setoption name Hash", "setoption name Hash value", "setoption name Hash value x",
          "setoption name NalimovPath value", "debug", std::string(5000, 'q'), "position fen " + std::string(5000, 'p'),
          "go movetime", "stop", "isready"});
    EXPECT_TRUE(engine.expect("readyok", LongWait).has_value());
    send({"position startpos", "go depth 3"});
    EXPECT_TRUE(Matches(bestMove(), "bestmove [a-h][1-8][a-h][1-8].*"));
    send({"quit"});
    driver::ExitResult result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

// Two engines play each other with short clocks; every move is checked legal.
TEST(LorwendGame, TwoProcessesPlayLegalMoves) {
    EngineProcess engines[2];
    for (EngineProcess& e : engines) ASSERT_TRUE(e.start(driver::programPath("lorwend")));
    static PositionRecord p;
    SetStartPosition(p);
    std::string moves;
    for (int ply = 0; ply < 80; ++ply) {
        MoveWord list[MoveListSize];
        const int legal = GenerateLegalMoves(p, list);
        EngineProcess& e = engines[ply % 2];
        e.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        e.send("go wtime 1000 btime 1000 winc 10 binc 10");
        auto line = e.expectPrefix("bestmove", LongWait);
        ASSERT_TRUE(line.has_value()) << "ply " << ply;
        if (legal == 0) {
            EXPECT_EQ(*line, "bestmove 0000");
            break;
        }
        std::string move = line->substr(9, 5);
        if (move.back() == ' ') move.pop_back();
        ASSERT_TRUE(test::PlayMoves(p, move)) << "illegal move " << move << " at ply " << ply;
        moves += " " + move;
    }
    for (EngineProcess& e : engines) {
        e.send("quit");
        driver::ExitResult result = e.readUntilExit();
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, 0);
    }
}

// With the tables the tablebase library's tests generate.
class LorwendTablebases : public Lorwend {
protected:
    static std::string Folder(const char* form) { return std::string(LORWEND_TEST_TABLES) + "/" + form; }
    void SetUp() override {
        std::FILE* f = std::fopen((Folder("plain") + "/krk.nbw").c_str(), "rb");
        if (!f) GTEST_SKIP() << "no generated tables in " << LORWEND_TEST_TABLES;
        std::fclose(f);
        Lorwend::SetUp();
    }
    // The value stored for a position, read through the library.
    static int StoredValue(const char* fen) {
        std::vector<std::uint8_t> cache(1u << 20);
        tablebase::InitTablebaseCache(cache.data(), static_cast<std::uint32_t>(cache.size()));
        tablebase::InitTablebases(Folder("plain").c_str());
        PositionRecord& p = test::FromFen(fen);
        tablebase::TablebaseSquareList white{}, black{};
        tablebase::TablebaseSignature signature{};
        GatherTablebaseSquares(p, white, black, signature);
        const int table = tablebase::FindTablebase("krk");
        const int side = WhiteToMove(p) ? 0 : 1;
        const std::uint64_t index = tablebase::TablebaseDescriptors[table].indexFunction[side](&white, &black, 127, 0);
        const int value = tablebase::ProbeTablebase(table, side, index);
        // Back to the engine's own cache for the tests that follow in this process.
        tablebase::InitTablebaseCache(TablebaseCacheBuffer.buffer, TablebaseCacheBuffer.bytes);
        tablebase::InitTablebases(nullptr);
        return value;
    }
    // The score line before the bestmove of a depth-3 search.
    Lines search(const char* fen) {
        send({std::string("position fen ") + fen, "go depth 3"});
        return until("bestmove");
    }
};

TEST_F(LorwendTablebases, MateScoresFromTheTables) {
    const char* const won = "4k3/8/8/8/8/3K4/8/R7 w - - 0 1";
    const char* const lost = "4k3/8/8/8/8/3K4/8/R7 b - - 0 1";
    const int winIn = 32767 - StoredValue(won);     // stored 32640 + (127 - n)
    const int lossIn = StoredValue(lost) + 32766;   // stored (m - 126) - 32640
    ASSERT_GT(winIn, 0);
    ASSERT_GT(lossIn, 0);
    for (const char* form : {"plain", "compressed"}) {
        send({"setoption name NalimovPath value " + Folder(form)});
        Lines lines = search(won);
        ASSERT_GE(lines.size(), 2u);
        const std::string& last = lines[lines.size() - 2];
        EXPECT_TRUE(Matches(last, "info depth 1 .* score mate " + std::to_string(winIn) + " pv .*")) << form << ": " << last;
        std::smatch hits;
        ASSERT_TRUE(std::regex_search(last, hits, std::regex("tbhits (\\d+)")));
        EXPECT_GT(std::stoi(hits[1]), 0);
        lines = search(lost);
        EXPECT_TRUE(Matches(lines[lines.size() - 2], ".* score mate -" + std::to_string(lossIn + 1) + " pv .*"))
            << form << ": " << lines[lines.size() - 2];
    }
    const std::string empty = "/nonexistent/lorwend-tables";
    send({"setoption name NalimovPath value " + empty});
    EXPECT_TRUE(engine.expect("info string no nalimov tablebases on path " + empty).has_value());
}

} // namespace
} // namespace lorwend
