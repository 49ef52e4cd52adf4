// UCI: the handshake, options, positions, the go limits, searches that are
// stopped or pondered, games; the text book and the chess-server messages;
// malformed input over both protocols.
#include <cstdlib>
#include <sstream>

#include "app/chess_server.h"
#include "app/uci.h"
#include "board/board.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "fixture.h"
#include "program.h"
#include "search/movegen.h"
#include "testing/uci_score_checks.h"

namespace keltu::test {
namespace {

const std::string mateInOne = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

// Enters UCI mode and reads up to "uciok".
Lines enterUci(Program& p) {
    p.process.setXboardSession(false);
    p.send({"uci"});
    const auto ok = p.process.expect("uciok", wait);
    Lines lines = p.process.before();
    lines.push_back(ok ? *ok : "<no uciok>");
    return lines;
}

Lines untilBestmove(Program& p, enginetest::Milliseconds timeout = wait) {
    const auto line = p.process.expectPrefix("bestmove", timeout);
    Lines lines = p.process.before();
    lines.push_back(line ? *line : "<no bestmove>");
    return lines;
}

// The UCI sync: "isready" -> "readyok"; the lines before it.
Lines readySync(Program& p) {
    p.send({"isready"});
    const auto line = p.process.expect("readyok", wait);
    Lines lines = p.process.before();
    if (!line) lines.push_back("<no readyok>");
    return lines;
}

// Plays the moves on `b`; false at the first that is not legal there.
bool playMoves(Board& b, const std::vector<std::string>& moves) {
    return std::all_of(moves.begin(), moves.end(), [&](const std::string& m) { return playCoordinate(b, m); });
}

bool legalFrom(Board b, const std::vector<std::string>& moves) { return playMoves(b, moves); }

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(KeltuUci, HandshakeAndOptions) {
    Program p;
    const Lines lines = enterUci(p);
    auto id = std::find(lines.begin(), lines.end(), "id name Keltu 1.62");
    ASSERT_NE(id, lines.end());
    const Lines rest(id, lines.end());
    ASSERT_EQ(rest.size(), 23u);
    EXPECT_EQ(rest[1].rfind("id author ", 0), 0u);
    EXPECT_EQ(rest[2], "option name Hash type spin default 8 min 1 max 4000");
    EXPECT_EQ(rest[3], "option name Oponnent type combo default Computer var Human var Computer");
    EXPECT_EQ(rest[8], "option name UCI_Elo type spin default 1300 min 1000 max 2400");
    EXPECT_EQ(rest[21], "option name ET13 King Hunting type spin default 30 min 0 max 99");
    EXPECT_EQ(rest[22], "uciok");
    EXPECT_TRUE(readySync(p).empty());
}

TEST(KeltuUci, SearchLinesAndTheTableAcrossMoves) {
    initGlobals();
    Program p;
    enterUci(p);
    p.send({"position startpos moves e2e4 e7e5 g1f3", "go depth 5"});
    Lines lines = untilBestmove(p);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info string  Hash cleared.");
    const std::regex info(
        R"(^info score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? depth \d+ nodes \d+( hashfull \d+)? time \d+ nps \d+ pv( \S+)+$)");
    Board b;
    b.setStartPosition();
    ASSERT_TRUE(playMoves(b, {"e2e4", "e7e5", "g1f3"}));
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind("info currmovenumber ", 0) == 0) continue;
        EXPECT_TRUE(std::regex_match(lines[i], info)) << lines[i];
        const std::size_t pv = lines[i].find(" pv ");
        EXPECT_TRUE(legalFrom(b, words(lines[i].substr(pv + 4)))) << lines[i];
    }
    const std::vector<std::string> best = words(lines.back());
    ASSERT_GE(best.size(), 2u);
    EXPECT_TRUE(legalFrom(b, std::vector<std::string>(best.begin() + 1, best.begin() + 2)));
    if (best.size() == 4) {
        EXPECT_TRUE(legalFrom(b, {best[1], best[3]}));
    }
    // Two plies on in the same game the table stays.
    p.send({"position startpos moves e2e4 e7e5 g1f3 " + best[1] + " b1c3", "go depth 3"});
    lines = untilBestmove(p);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info string  Hash cleared."), 0);
}

TEST(KeltuUci, StopPonderhitAndEarlyEnds) {
    Program p;
    enterUci(p);
    p.send({"position startpos", "go infinite"});
    ASSERT_TRUE(p.process.expectPrefix("info score", wait));
    p.send({"isready"});
    EXPECT_TRUE(p.process.expect("readyok", wait));
    p.send({"stop"});
    Lines lines = untilBestmove(p);
    EXPECT_TRUE(readySync(p).empty());  // exactly one bestmove

    p.send({"position startpos moves e2e4", "go ponder wtime 1000 btime 1000"});
    ASSERT_TRUE(p.process.expectPrefix("info score", wait));
    p.send({"ponderhit"});
    lines = untilBestmove(p);
    EXPECT_TRUE(readySync(p).empty());

    p.send({"position startpos moves e2e4", "go ponder wtime 100000 btime 100000"});
    ASSERT_TRUE(p.process.expectPrefix("info score", wait));
    p.send({"stop"});
    untilBestmove(p);
    EXPECT_TRUE(readySync(p).empty());

    // A mate found at once under "ponder" waits for the end of the ponder.
    p.send({"position fen " + mateInOne, "go ponder"});
    p.send({"isready"});
    EXPECT_TRUE(p.process.expect("readyok", wait));
    for (const std::string& l : p.process.before()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
    p.send({"stop"});
    EXPECT_EQ(untilBestmove(p).back(), "bestmove a1a8");

    p.send({"position fen " + mateInOne, "go depth 3"});
    lines = untilBestmove(p);
    EXPECT_EQ(lines.back(), "bestmove a1a8");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("info score mate 1 depth 1 ", 0) == 0;
    }));
    for (const std::string fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        p.send({"position fen " + fen, "go depth 3"});
        EXPECT_EQ(untilBestmove(p).back(), "bestmove 0000") << fen;
    }
    p.send({"position fen 8/8/8/4k3/8/8/3B4/4K3 w - - 0 1", "go depth 3"});
    const std::vector<std::string> best = words(untilBestmove(p).back());
    initGlobals();
    Board b;
    ASSERT_GE(b.setFromFen("8/8/8/4k3/8/8/3B4/4K3 w - - 0 1"), 0);
    ASSERT_GE(best.size(), 2u);
    EXPECT_TRUE(legalFrom(b, {best[1]}));

    p.send({"go infinite"});
    ASSERT_TRUE(p.process.expectPrefix("info score", wait));
    p.send({"quit"});
    EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
}

// A found mate is the line's one score ("mate N", with its bound), never
// after a "cp" score.
TEST(KeltuUci, OneScorePerLine) {
    Program p;
    enterUci(p);
    p.send({"position fen 5k2/8/6K1/8/8/8/8/R7 w - - 0 1", "go depth 6"});
    const Lines lines = untilBestmove(p);
    const std::regex score(R"(^info score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? depth \d+ .*)");
    int mates = 0;
    for (const std::string& l : lines) {
        if (l.rfind("info score ", 0) != 0) continue;
        EXPECT_TRUE(std::regex_match(l, score)) << l;
        EXPECT_EQ(l.find(" mate ") != std::string::npos && l.find(" cp ") != std::string::npos, false) << l;
        if (l.rfind("info score mate 2 depth 3 ", 0) == 0 || l.rfind("info score mate 2 lowerbound depth 3 ", 0) == 0)
            ++mates;
    }
    EXPECT_EQ(mates, 2);
    EXPECT_EQ(lines.back(), "bestmove a1e1 ponder f8g8");
}

// A mate is "score mate N" in moves, negative when the engine is mated; the
// last line of the search gives the mate exactly.
TEST(KeltuUci, MateScoresInMovesForEitherSide) {
    const struct {
        const char* fen;
        const char* score;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "info score mate 2 depth "},   // Kf7 or Kg6, then Rh1
        {"k7/8/1K6/3p4/8/8/8/7R b - - 0 1", "info score mate -1 depth "}, // Kb8 or d4, then Rh8
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", "info score mate -2 depth "},  // mated at ply 4
    };
    Program p;
    enterUci(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        p.send({"position fen " + std::string(c.fen), "go depth 6"});
        const Lines lines = untilBestmove(p);
        std::string last;
        for (const std::string& l : lines) {
            if (l.rfind("info score ", 0) != 0) continue;
            // No mate in centipawns: a mate score lies beyond 11979.
            if (l.rfind("info score cp ", 0) == 0) {
                EXPECT_LE(std::abs(std::stoi(l.substr(14))), 11979) << l;
            }
            last = l;
        }
        EXPECT_EQ(last.rfind(c.score, 0), 0u) << last;
    }
}

// A mated first root move only bounds the position while moves after it are
// unsearched: Kg6 is mated in 2, Kg7 only in 3, and depth 6 finds both.
TEST(KeltuUci, MatedFirstMoveIsNoMateOfThePosition) {
    const std::string position = "position fen 3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69";
    Program p;
    enterUci(p);
    p.send({position, "go depth 6"});
    const Lines lines = untilBestmove(p);
    const auto board = enginetest::chess::fromUciPosition(position);
    ASSERT_TRUE(board);
    EXPECT_EQ(enginetest::mateProofFaults(*board, lines), Lines{});
    EXPECT_EQ(lines.back().rfind("bestmove h7g7", 0), 0u) << lines.back();
}

// Mate distances through the table: a mate score is held relative to the
// node that found it, so a search from a later root or a transposition at
// another ply reads back its own distance.
const std::string rookSacrifice = "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1";
const std::string rookLift = "r6k/p1Q4p/2p1b1rq/4p3/B3P3/4P3/PPP3P1/4RRK1 b - - 0 1";

// The moves of the last "info score" line's mate ("mate N"); 0 when that
// line is no exact mate.
int reportedMate(const Lines& lines) {
    const std::regex mate(R"(^info score mate (\d+) depth .*)");
    for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
        if (l->rfind("info score ", 0) != 0) continue;
        std::smatch m;
        return std::regex_match(*l, m, mate) ? std::stoi(m[1]) : 0;
    }
    return 0;
}

// "go movetime 2000" for a position; the lines up to "bestmove".
Lines searchTwoSeconds(Program& p, const std::string& position) {
    p.send({"position " + position, "go movetime 2000"});
    return untilBestmove(p);
}

TEST(KeltuUci, MateDistanceAfterTheRootHasMoved) {
    Program p;
    enterUci(p);
    const Lines first = searchTwoSeconds(p, "fen " + rookSacrifice);
    EXPECT_EQ(reportedMate(first), 5) << first.back();
    EXPECT_EQ(first.back(), "bestmove d6h2 ponder g1h1");
    // Same game two plies on, no "ucinewgame": the table stays.
    const Lines second = searchTwoSeconds(p, "fen " + rookSacrifice + " moves d6h2 g1h1");
    EXPECT_EQ(std::count(second.begin(), second.end(), "info string  Hash cleared."), 0);
    EXPECT_EQ(reportedMate(second), 4) << second.back();
}

TEST(KeltuUci, ShortestMateFromAnEmptyTable) {
    Program p;
    enterUci(p);
    const Lines lines = searchTwoSeconds(p, "fen " + rookLift);
    EXPECT_EQ(reportedMate(lines), 5) << lines.back();
}

// Along the engine's own line (its best move and the reply it expects) each
// search in the same process announces one move less, and the last move mates.
TEST(KeltuUci, MateCountsDownAlongItsOwnLine) {
    initGlobals();
    auto probe = std::make_unique<SearchState>();
    for (const std::string& fen : {rookSacrifice, rookLift}) {
        Program p;
        enterUci(p);
        Board b;
        ASSERT_GE(b.setFromFen(fen), 0) << fen;
        std::string moves;
        for (int mate = 5; mate >= 1; --mate) {
            p.send({"position fen " + fen + (moves.empty() ? "" : " moves" + moves), "go depth 12"});
            const Lines lines = untilBestmove(p);
            ASSERT_EQ(reportedMate(lines), mate) << fen << " moves" << moves;
            const std::vector<std::string> best = words(lines.back());
            ASSERT_EQ(best.size(), mate > 1 ? 4u : 2u) << lines.back();
            ASSERT_TRUE(playMoves(b, {best[1]})) << lines.back();
            moves += " " + best[1];
            if (mate == 1) break;
            ASSERT_TRUE(playMoves(b, {best[3]})) << lines.back();
            moves += " " + best[3];
        }
        EXPECT_EQ(generateAllLegalMoves(*probe, b, b.side, 0), 0) << fen << " moves" << moves;
        EXPECT_EQ(b.inCheck, 1) << fen << " moves" << moves;
    }
}

// "go nodes N" without a clock searches to N nodes (no time limit from a zero clock).
TEST(KeltuUci, NodeLimitAloneSearchesToIt) {
    Program p;
    enterUci(p);
    p.send({"position startpos", "go nodes 100000"});
    const Lines lines = untilBestmove(p);
    long long nodes = 0;
    const std::regex counted(R"(^info score .* nodes (\d+) .*)");
    for (const std::string& l : lines)
        if (std::smatch m; std::regex_match(l, m, counted)) nodes = std::stoll(m[1]);
    EXPECT_GT(nodes, 50000) << lines.back();
    EXPECT_LE(nodes, 100000) << lines.back();
}

TEST(KeltuUci, LimitedStrengthStillStops) {
    Program p;
    enterUci(p);
    p.send({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000", "position startpos",
            "go infinite"});
    p.process.expectPrefix("info score");
    p.send({"stop"});
    EXPECT_EQ(untilBestmove(p).back().rfind("bestmove ", 0), 0u);
}

// An interface stepping through a game writes "stop", "position fen" and "go
// movetime 3000" per board while the engine still searches, also once a long
// search has spaced the polls by its speed: every "stop" is answered by a move
// of the board left, and the lines after it are of the new board. (How soon
// it answers is measured by stop_step_bench.)
TEST(KeltuUci, StopsWhileSteppingAnswerMovesOfTheBoardLeft) {
    const Lines& walk = openingWalk();
    const std::regex scored(R"(^info score .* depth (\d+) .* time (\d+) nps \d+ pv (.*)$)");
    Program p;
    enterUci(p);
    p.send({"position fen " + walk[0], "go wtime 3600000 btime 3600000"});
    for (std::size_t k = 1; k <= walk.size(); ++k) {
        // Three seconds into the first search (the speed is measured), past
        // the first iteration of the later ones.
        for (bool searching = false; !searching;) {
            const auto l = p.process.readLine(wait);
            ASSERT_TRUE(l) << "no line of " << walk[k - 1];
            std::smatch m;
            if (!std::regex_match(*l, m, scored)) continue;
            EXPECT_TRUE(playableOn(walk[k - 1], words(m[3]))) << walk[k - 1] << ": " << *l;
            searching = k == 1 ? std::stoi(m[2]) >= 3000 : std::stoi(m[1]) >= 3;
        }
        if (k == walk.size()) break;
        ASSERT_TRUE(p.process.sendRaw("stop\nposition fen " + walk[k] + "\ngo movetime 3000\n"));
        const Lines lines = untilBestmove(p);
        const std::vector<std::string> best = words(lines.back());
        ASSERT_GE(best.size(), 2u) << lines.back();
        EXPECT_TRUE(enginetest::chess::isLegal(*enginetest::chess::readFen(walk[k - 1]), best[1])) << lines.back();
    }
    p.send({"stop"});
    untilBestmove(p);
}

// Commands written at once, as a pipelining interface writes them, while a
// search runs: every "go" gets one bestmove, in order, legal on its own board
// (the two boards differ in the side to move). A board or search waiting
// behind an infinite or ponder search ends it, a bounded one reaches its
// limit (`firstDepth`); a "stop", "ponderhit" or "quit" written after a
// waiting "go" is for the search that go starts, and a "stop" or "quit" there
// ends a long running search too.
TEST(KeltuUci, PipelinedSearchesAnswerEveryGoInOrder) {
    const Lines& walk = openingWalk();
    const std::string first = "position fen " + walk[0], second = "position fen " + walk[1];
    struct Case {
        const char* name;
        Lines script;  // between the two positions
        Lines after;   // after the second position
        int firstDepth;
        bool quits;
    };
    const Case cases[] = {
        {"bounded searches", {"go movetime 200"}, {"go movetime 200", "isready"}, 0, false},
        {"infinite ended by a waiting board", {"go infinite"}, {"go depth 3"}, 0, false},
        {"ponder ended by a waiting board", {"go ponder wtime 100000 btime 100000"}, {"go depth 3"}, 0, false},
        {"stop behind a waiting go", {"go depth 40", "isready"}, {"go infinite", "stop"}, 0, false},
        {"ponderhit behind a waiting go", {"go depth 5"}, {"go ponder wtime 2000 btime 2000", "ponderhit"}, 5, false},
        {"setoption behind a search", {"go depth 5", "setoption name Hash value 16"}, {"go depth 3"}, 5, false},
        {"quit behind a waiting go", {"go depth 40"}, {"go infinite", "quit"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        enterUci(p);
        std::string text = first + "\n";
        for (const std::string& l : c.script) text += l + "\n";
        text += second + "\n";
        for (const std::string& l : c.after) text += l + "\n";
        ASSERT_TRUE(p.process.sendRaw(text));
        const std::string boards[] = {walk[0], walk[1]};
        long readies = 0;
        for (int k = 0; k < 2; ++k) {
            const Lines lines = untilBestmove(p);
            readies += std::count(lines.begin(), lines.end(), "readyok");
            const std::vector<std::string> best = words(lines.back());
            ASSERT_GE(best.size(), 2u) << "search " << k << ": " << lines.back();
            EXPECT_TRUE(enginetest::chess::isLegal(*enginetest::chess::readFen(boards[k]), best[1]))
                << "search " << k << ": " << lines.back();
            if (k == 0 && c.firstDepth > 0) {
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.find(" depth " + std::to_string(c.firstDepth) + " ") != std::string::npos;
                })) << "the first search was cut short";
            }
        }
        if (c.quits) {
            EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
            continue;
        }
        // Nothing more: no third bestmove, and each "isready" answered once.
        const long asked = std::count(c.script.begin(), c.script.end(), "isready") +
                           std::count(c.after.begin(), c.after.end(), "isready") + 1;
        p.send({"isready"});
        while (readies < asked) {
            const auto l = p.process.readLine(wait);
            ASSERT_TRUE(l) << "no readyok";
            if (*l == "readyok") ++readies;
            EXPECT_NE(l->rfind("bestmove", 0), 0u) << *l;
        }
    }
}

TEST(KeltuUci, FixedDepthIsDeterministic) {
    Lines outputs[2];
    for (Lines& out : outputs) {
        Program p;
        enterUci(p);
        p.send({"position startpos", "go depth 4"});
        out = untilBestmove(p);
        // Times and speeds differ from run to run.
        for (std::string& l : out) l = std::regex_replace(l, std::regex(R"( (time|nps) \d+)"), " $1 _");
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(KeltuUciUnit, GoLimits) {
    GoLimits g = parseGo("go wtime 60000 btime 50000 winc 1000 binc 900", 0, 0);
    EXPECT_EQ(g.time, 6000);
    EXPECT_EQ(g.increment, 100);
    g = parseGo("go wtime 60000 btime 50000 winc 1000 binc 900", 1, 0);
    EXPECT_EQ(g.time, 5000);
    EXPECT_EQ(g.increment, 90);
    g = parseGo("go movestogo 10 wtime 1000", 0, 40);
    EXPECT_EQ(g.target, 30);
    EXPECT_EQ(parseGo("go movestogo -4 wtime 1000", 0, 0).target, 0);
    EXPECT_EQ(parseGo("go wtime 99999999999 depth 2", 0, 0).time, 214748364);
    EXPECT_EQ(parseGo("go depth 5", 0, 0).depth, 5);
    EXPECT_EQ(parseGo("go ponder", 0, 0).pondering, 1);
    EXPECT_EQ(parseGo("go infinite depth 3", 0, 0).depth, 0);  // the scan stops at "infinite"
    EXPECT_EQ(parseGo("go movetime 1500", 0, 0).moveTime, 150);
    EXPECT_EQ(parseGo("go nodes 5000", 0, 0).nodes, 5000);
    EXPECT_EQ(parseGo("go", 0, 0).time, 0);
}

class KeltuUciEngine : public ::testing::Test {
protected:
    void SetUp() override {
        initGlobals();
        engine = std::make_unique<Engine>();
    }
    std::unique_ptr<Engine> engine;
    int weights[13] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    int hash = -1;
    void set(const std::string& line) {
        applySetOption(*engine, line, weights, [&](int mb) { hash = mb; });
    }
};

TEST_F(KeltuUciEngine, SetOptionValues) {
    SearchState& s = *engine->searchState;
    const struct {
        const char* line;
        int hash;
    } hashes[] = {{"setoption name Hash value 0", 1},
                  {"setoption name Hash value 5000", 4000},
                  {"setoption name Hash value 64", 64},
                  {"setoption name Hash", -1},
                  {"setoption name Hash value x", -1},
                  {"setoption name Clear Hash", -1}};
    for (const auto& c : hashes) {
        hash = -1;
        set(c.line);
        EXPECT_EQ(hash, c.hash) << c.line;
    }
    set("setoption name UCI_Elo value 900");
    EXPECT_EQ(s.elo, 1000);
    set("setoption name UCI_Elo value 3000");
    EXPECT_EQ(s.elo, 2400);
    set("setoption name UCI_Elo value");
    EXPECT_EQ(s.elo, 2400);
    set("setoption name Oponnent value Human");
    EXPECT_EQ(s.opponentHuman, 1);
    set("setoption name Oponnent value Computer");
    EXPECT_EQ(s.opponentHuman, 0);
    set("setoption name UCI_LimitStrength value true");
    EXPECT_EQ(s.limitStrength, 1);
    set("setoption name Book value false");
    EXPECT_EQ(engine->bookEnabled, 0);
    set("setoption name ET05 Horses stuff value 45");
    EXPECT_EQ(weights[4], 45);
    set("setoption name ET13 King Hunting value 99999");
    EXPECT_EQ(weights[12], 99);
    set("setoption name ET01 Center Pawns value");
    EXPECT_EQ(weights[0], 30);
    set("setoption name ET14 value 5");
    EXPECT_EQ(std::vector<int>(weights, weights + 13),
              (std::vector<int>{30, 30, 30, 30, 45, 30, 30, 30, 30, 30, 30, 30, 99}));
}

TEST(KeltuUci, PromotionInAMoveList) {
    Program p;
    enterUci(p);
    p.send({"position startpos moves a2a4 b7b5 a4b5 c7c6 b5b6 d7d6 b6b7 e7e6 b7a8q", "go depth 2"});
    const std::vector<std::string> best = words(untilBestmove(p).back());
    initGlobals();
    Board b;
    b.setStartPosition();
    ASSERT_TRUE(playMoves(b, {"a2a4", "b7b5", "a4b5", "c7c6", "b5b6", "d7d6", "b6b7", "e7e6", "b7a8q"}));
    EXPECT_EQ(b.squares[81], QUEEN);
    EXPECT_EQ(b.side, BLACK);
    ASSERT_GE(best.size(), 2u);
    EXPECT_TRUE(legalFrom(b, {best[1]})) << best[1];
}

// A position it cannot take is named; every go then answers "bestmove 0000"
// (never a move of another position) until a sound one arrives.
TEST(KeltuUci, RefusedPositionsAnswerNoMove) {
    Program p;
    enterUci(p);
    const std::pair<std::string, std::string> cases[] = {
        {"fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "a side without exactly one king: 8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "a side without exactly one king: 4k3/8/8/8/8/8/8/8 w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "a side without exactly one king: 4k3/8/8/8/8/8/8/4KK2 w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move in check: 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1", "a pawn on the first or last rank: 4k3/8/8/8/8/8/8/4K2P w - - 0 1"},
        {"fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1 moves e1e2", "no side to move: 4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
        {"fen 4k3/9/8/8/8/8/8/4K3 w - - 0 1", "a bad board field: 4k3/9/8/8/8/8/8/4K3 w - - 0 1"},
        {"fen", "no FEN"},
        // e6 is no en-passant square (a knight stands on e5): d5e6 is no move.
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", "illegal move d5e6"},
        {"fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", "illegal move d5e6"},
        {"startpos moves e2e4 zz e7e5", "illegal move zz"},
        {"startpos moves e2e4 e7", "illegal move e7"},
    };
    for (const auto& [position, refusal] : cases) {
        p.send({"position " + position, "go depth 4"});
        EXPECT_EQ(untilBestmove(p), (Lines{"info string position refused (" + refusal + ")", "bestmove 0000"}))
            << position;
        p.send({"go depth 1"});
        EXPECT_EQ(untilBestmove(p), Lines{"bestmove 0000"}) << position;
    }
    // An infinite or ponder go holds its answer until "stop" or "ponderhit".
    p.send({"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"});
    EXPECT_EQ(readySync(p),
              Lines{"info string position refused (the side not to move in check: 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1)"});
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
        p.send({go});
        EXPECT_TRUE(readySync(p).empty()) << go;  // "readyok" and no "bestmove" yet
        p.send({std::string(go) == "go infinite" ? "stop" : "ponderhit"});
        EXPECT_EQ(untilBestmove(p), Lines{"bestmove 0000"}) << go;
    }
    // A sound position afterwards is searched: rights without their rook are
    // dropped, the king's right with its rook stays.
    const Lines legal = {"e8d8", "e8d7", "e8e7", "e8f7", "e8f8", "e8g8", "h8h7", "h8h6",
                         "h8h5", "h8h4", "h8h3", "h8h2", "h8h1", "h8g8", "h8f8"};
    p.send({"position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", "go depth 4"});
    const std::vector<std::string> best = words(untilBestmove(p).back());
    ASSERT_GE(best.size(), 2u);
    EXPECT_NE(std::find(legal.begin(), legal.end(), best[1]), legal.end()) << best[1];
    p.send({"position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1 moves e8g8", "go depth 2"});
    const std::vector<std::string> reply = words(untilBestmove(p).back());
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[1].substr(0, 2), "e1") << reply[1];
}

TEST(KeltuBook, ProbeFormsAndDraws) {
    initGlobals();
    TextBook book;
    book.setText("123,-45(e2e4)\r\n1,2(e2e4 50/d2d4 50)\n3,4(e2e4 5/d2d4 10)\n");
    EXPECT_EQ(book.positionCount, 3);
    book.echo = 0;
    book.probe(123, static_cast<std::uint32_t>(-45));
    EXPECT_EQ(book.foundFrom, 25);
    EXPECT_EQ(book.foundTo, 45);
    book.probe(1, 2);
    ASSERT_EQ(book.candidateCount, 2);
    EXPECT_EQ(book.percent[0], 50);
    for (const auto& [r, from] : {std::pair{0, 25}, {49, 25}, {50, 24}, {99, 24}}) {
        book.choose(r);
        EXPECT_EQ(book.foundFrom, from) << r;
    }
    book.probe(3, 4);
    ASSERT_EQ(book.candidateCount, 2);
    EXPECT_EQ(book.percent[0], 5);
    EXPECT_EQ(book.percent[1], 10);
    book.choose(15);
    EXPECT_EQ(book.foundFrom, 0);
    book.choose(14);
    EXPECT_EQ(book.foundFrom, 24);
    book.probe(9, 9);
    EXPECT_EQ(book.foundFrom, 0);
    // A text that ends inside an entry is not read past its end.
    book.setText("1,2(e2e4 50/d2");
    book.probe(1, 2);
    book.setText("1,2(e2");
    book.probe(1, 2);
    book.setText("1,");
    book.probe(1, 2);
    EXPECT_EQ(book.foundFrom, 0);
}

TEST(KeltuBook, PlaysFromTheBookOverBothProtocols) {
    const std::string start = "130163336,87546292";
    {
        Program p(Program::Files{{"librito.txt", start + "(e2e4)\n"}});
        EXPECT_EQ(p.enter().back(), "1 positions in book.");
        p.send({"new", "go"});
        EXPECT_EQ(p.sync(), (Lines{"0 0 0 0  e2e4 100%", "move e2e4"}));
        p.send({"new", "nopost", "go"});
        EXPECT_EQ(p.sync(), (Lines{"move e2e4"}));
        p.send({"post", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "sd 2", "go"});
        const Lines searched = p.sync();
        ASSERT_GE(searched.size(), 2u);
        EXPECT_TRUE(isThinkingLine(searched.front())) << searched.front();
    }
    {
        Program p(Program::Files{{"librito.txt", start + "(e2e4)\n"}});
        enterUci(p);
        p.send({"position startpos", "go depth 5"});
        const Lines lines = untilBestmove(p);
        EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"info string  e2e4 100%", "bestmove e2e4"}));
    }
    {
        Program p(Program::Files{{"librito.txt", start + "(e2e4 50/d2d4 50)\n"}});
        p.enter();
        p.send({"new", "go"});
        const Lines lines = p.sync();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "0 0 0 0 e2e4 50%,d2d4 50%");
        EXPECT_TRUE(lines[1] == "move e2e4" || lines[1] == "move d2d4") << lines[1];
    }
    for (const std::string& entry : {start + "(e2e4 0/d2d4 0)", start + "(e2e5)"}) {
        Program p(Program::Files{{"librito.txt", entry}});
        p.enter();
        p.send({"new", "sd 2", "go"});
        const Lines lines = withoutThinking(p.sync());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("move ", 0), 0u) << entry;
        EXPECT_NE(lines.back(), "move e2e5");
    }
}

TEST(KeltuServer, MessagesAndTheListOfWinners) {
    const Program::Files files = {{"sda.ini", "a=\"hello\"\nb=\"good game\"\nc=\"thanks\"\nd=\"beaten by:\"\ncapacity=2\n"
                                              "variable=8\nx=1\n"},
                                  {"ud.txt", "1=a.\n2=b.\n"}};
    Program p(files);
    p.enter();
    p.send({"name c"});
    EXPECT_EQ(p.sync(), Lines{"tellics say hello"});
    p.send({"result 0-1 {x}"});
    EXPECT_EQ(p.sync(), (Lines{"tellics say good game", "tellics thanks", "tellics set 8 beaten by: c & a."}));
    EXPECT_EQ(enginetest::ScratchDir::read(p.scratch.file("ud.txt")), "1=c.\n2=a.\n");
    p.send({"name a", "result 0-1 {y}"});
    const Lines again = p.sync();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), "tellics set 8 beaten by: a & c.");
    p.send({"result 1/2-1/2 {x}"});
    EXPECT_EQ(p.sync(), (Lines{"tellics say good game", "tellics thanks"}));
    p.send({"fnotes"});
    const Lines notes = p.sync();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].rfind("tellics set 1 Keltu 1.597f", 0), 0u);
    EXPECT_EQ(notes[0].back(), '.');
    EXPECT_EQ(notes[1], "tellics set 8 beaten by: a & c.");

    Program bare;
    bare.enter();
    bare.send({"name c", "result 0-1 {x}"});
    EXPECT_TRUE(bare.sync().empty());
}

TEST(KeltuServerUnit, NamesAreCutToSafeCharacters) {
    ChessServerData d;
    d.applyIni("=\"x\"=\"y\"=\"z\"=\"w\"=99=5");
    EXPECT_EQ(d.capacity(), 50);
    EXPECT_EQ(d.listVariable(), 5);
    d.readUsers("1=ab;rm -rf.\n2=" + std::string(80, 'q') + ".\n");
    ASSERT_EQ(d.users().size(), 2u);
    EXPECT_EQ(d.users()[0], "ab");
    EXPECT_EQ(d.users()[1], std::string(50, 'q'));
}

// Plays up to 80 plies between two processes over UCI at depth 3.
TEST(KeltuUci, TwoProcessesPlayAGame) {
    initGlobals();
    Program engines[2];
    for (Program& e : engines) enterUci(e);
    Board b;
    b.setStartPosition();
    std::string moves;
    int plies = 0;
    auto probe = std::make_unique<SearchState>();
    while (plies < 80) {
        const int legal = generateAllLegalMoves(*probe, b, b.side, 0);
        if (legal == 0 || b.halfmoveClock >= 100) break;
        Program& e = engines[plies % 2];
        e.send({"position startpos" + (moves.empty() ? "" : " moves" + moves), "go depth 3"});
        const std::vector<std::string> answer = words(untilBestmove(e).back());
        ASSERT_GE(answer.size(), 2u) << moves;
        ASSERT_TRUE(playMoves(b, {answer[1]})) << answer[1] << " after" << moves;
        moves += " " + answer[1];
        ++plies;
    }
    EXPECT_GT(plies, 10) << moves;
}

TEST(KeltuProgram, MalformedInputOverBothProtocols) {
    const Lines table = {"",
                         "\r",
                         std::string(10000, 'x'),
                         std::string("\x01\x02\x03\x1f\t\x0b"),
                         "e2e9",
                         "level -4 5 0",
                         "sd 2",
                         "go",
                         "setboard",
                         "setboard 8/8/8",
                         "ping 99999999999",
                         "position",
                         "position fen xyz moves e2e4",
                         "position startpos moves e2e4 zz e7e5",
                         "setoption name ET13 King Hunting value 99999",
                         "go movestogo -4 wtime 1000",
                         "go wtime 99999999999 depth 2"};
    for (const bool uci : {false, true}) {
        SCOPED_TRACE(uci ? "UCI" : "XBoard");
        Program p;
        if (uci) enterUci(p);
        else p.enter();
        if (!uci) p.send({"force"});
        p.send(table);
        if (uci) {
            p.send({"stop"});
            EXPECT_TRUE(readySync(p).back() != "<no readyok>");
        } else {
            p.send({"force", "ping 42"});
            EXPECT_TRUE(p.process.expect("pong 42", wait));
        }
        const enginetest::ExitResult r = p.process.readUntilExit(wait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
    }
}

} // namespace
} // namespace keltu::test
