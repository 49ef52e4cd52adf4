// The searching program over pipes: iteration output, stop rules, input
// during a search, threads, bench mode and a game between two processes.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "board/make_move.h"
#include "board/position.h"
#include "frontend/utilities.h"
#include "moves/generate.h"
#include "testing/engine_process.h"

namespace velsun {
namespace {

using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

const char* const MateFen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const std::string HeaderLine = R"(info depth (\d+) time \d+ nodes \d+ nps \d+ hashfull \d+)";
const std::string IterationLine =
    R"(info depth (\d+) time \d+ nodes \d+ score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? nps \d+ hashfull \d+ tbhits \d+ pv (.+))";
const std::string FinalLine = R"(info time (\d+) nodes (\d+) nps \d+ hashfull \d+)";

// Whether `text` is a legal move in `pos`; the position after it in `next`.
bool legalMove(const Position& pos, const std::string& text, Position& next)
{
    return text != "0000" && applyMoveText(pos, next, text);
}

bool hasLegalMove(const Position& pos)
{
    ScoredMove list[MaxMoves];
    const int n = generateAll(pos, list);
    for (int i = 0; i < n; ++i) {
        Position child;
        if (makeMove(pos, child, static_cast<Move>(list[i] & 0xffff)))
            return true;
    }
    return false;
}

// The words of `line` after " pv ", each checked to be the text of a legal
// move of the position reached so far; the failure names the first that is not.
testing::AssertionResult legalLine(const Position& root, const std::string& line)
{
    const std::size_t at = line.find(" pv ");
    if (at == std::string::npos)
        return testing::AssertionSuccess();
    std::istringstream words(line.substr(at + 4));
    Position pos = root;
    pos.previous = nullptr;
    int ply = 0;
    for (std::string word; words >> word; ++ply) {
        ScoredMove list[MaxMoves];
        const int n = generateAll(pos, list);
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            const Move candidate = static_cast<Move>(list[i] & 0xffff);
            Position child;
            if (moveToText(candidate) == word && makeMove(pos, child, candidate)) {
                pos = child;
                pos.previous = nullptr;
                found = true;
            }
        }
        if (!found)
            return testing::AssertionFailure() << "move " << ply + 1 << " (" << word << ") is not legal: " << line;
    }
    if (ply == 0)
        return testing::AssertionFailure() << "empty line: " << line;
    return testing::AssertionSuccess();
}

std::string bestMoveOf(const std::string& line)
{
    std::smatch m;
    static const std::regex pattern("bestmove (\\S+)( ponder (\\S+))?");
    return std::regex_match(line, m, pattern) ? m[1].str() : "";
}

class SearchProgram : public ::testing::Test {
protected:
    void SetUp() override { start(engine); }
    void start(enginetest::EngineProcess& process, const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(process.start(enginetest::programPath("velsun"), args, scratch.path().string()));
        process.send("isready");
        // Start-up clears the tables: slow under a thread sanitizer on a loaded machine.
        ASSERT_TRUE(process.expect("readyok"));
    }
    // The lines up to the answer "bestmove ...", which is returned.
    std::string search(const std::string& go, Lines& lines, milliseconds timeout = enginetest::defaultTimeout())
    {
        engine.send(go);
        auto best = engine.expectPrefix("bestmove", timeout);
        lines = engine.before();
        EXPECT_TRUE(best) << go;
        return best.value_or("");
    }
    // The root moves of a MultiPV search to depth 5 (one line per root move
    // from the fifth iteration on), sorted.
    std::vector<std::string> rootMoves(const std::string& position)
    {
        engine.send(position);
        Lines lines;
        search("go depth 5", lines);
        std::vector<std::string> roots;
        const std::regex multi(R"(info multipv \d+ depth 5 .* pv (\S+).*)");
        std::smatch m;
        for (const std::string& line : lines)
            if (std::regex_match(line, m, multi))
                roots.push_back(m[1]);
        std::sort(roots.begin(), roots.end());
        return roots;
    }
    // No "bestmove" arrived so far: the answer to an "isready" comes first.
    void expectStillSearching()
    {
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        for (const std::string& line : engine.before())
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    }
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess engine;
};

TEST_F(SearchProgram, DepthSixFromTheStart)
{
    Lines lines;
    const std::string best = search("go depth 6", lines);
    int expectedDepth = 1;
    int iterationLines = 0;
    bool final = false;
    std::smatch m;
    for (const std::string& line : lines) {
        if (std::regex_match(line, m, std::regex(HeaderLine))) {
            EXPECT_EQ(std::stoi(m[1]), expectedDepth++) << line;
            EXPECT_FALSE(final);
        } else if (std::regex_match(line, m, std::regex(IterationLine))) {
            EXPECT_EQ(std::stoi(m[1]), expectedDepth - 1) << line;
            EXPECT_EQ(m[2].str().rfind("cp ", 0), 0u) << line;
            ++iterationLines;
        } else if (std::regex_match(line, std::regex(FinalLine))) {
            final = true;
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    EXPECT_EQ(expectedDepth, 7);
    EXPECT_GE(iterationLines, 6);
    EXPECT_TRUE(final);
    std::smatch bm;
    ASSERT_TRUE(std::regex_match(best, bm, std::regex("bestmove (\\S+) ponder (\\S+)"))) << best;
    Position start, next, after;
    ASSERT_TRUE(readFen(start, ""));
    EXPECT_TRUE(legalMove(start, bm[1], next)) << best;
    EXPECT_TRUE(legalMove(next, bm[2], after)) << best;
}

TEST_F(SearchProgram, MateInOneStopsAfterTheFirstIteration)
{
    engine.send(std::string("position fen ") + MateFen);
    Lines lines;
    EXPECT_EQ(search("go depth 3", lines), "bestmove a1a8");
    int headers = 0;
    bool mate = false;
    for (const std::string& line : lines) {
        headers += std::regex_match(line, std::regex(HeaderLine));
        mate |= line.find(" score mate 1 ") != std::string::npos;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_TRUE(mate);
}

TEST_F(SearchProgram, StalemateAnswersNullMove)
{
    engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    Lines lines;
    EXPECT_EQ(search("go depth 4", lines), "bestmove 0000");
}

TEST_F(SearchProgram, SearchMovesAndNodes)
{
    Lines lines;
    EXPECT_EQ(bestMoveOf(search("go depth 5 searchmoves a2a3", lines)), "a2a3");
    const std::string best = search("go nodes 20000", lines);
    ASSERT_FALSE(lines.empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex(FinalLine))) << lines.back();
    EXPECT_GE(std::stoull(m[2]), 20000u);
    Position start, next;
    ASSERT_TRUE(readFen(start, ""));
    EXPECT_TRUE(legalMove(start, bestMoveOf(best), next)) << best;
}

TEST_F(SearchProgram, TimedSearches)
{
    const std::string log = (scratch.path() / "velsun.log").string();
    engine.send("setoption name Log File value " + log);
    Lines lines, printed;
    const std::string clocked = search("go wtime 60000 btime 60000", lines);
    printed.insert(printed.end(), lines.begin(), lines.end());
    Position start, next;
    ASSERT_TRUE(readFen(start, ""));
    EXPECT_TRUE(legalMove(start, bestMoveOf(clocked), next)) << clocked;
    search("go movetime 1000", lines);
    printed.insert(printed.end(), lines.begin(), lines.end());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex(FinalLine))) << lines.back();
    EXPECT_GE(std::stoi(m[1]), 1000);
    engine.send("position fen 4k3/8/4K3/4P3/8/8/8/8 w - - 0 1");
    search("go depth 3", lines);
    printed.insert(printed.end(), lines.begin(), lines.end());
    engine.send("setoption name Log File value <empty>");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok"));

    std::ifstream in(log);
    Lines logged;
    for (std::string line; std::getline(in, line);)
        logged.push_back(line);
    auto has = [&](const std::string& pattern) {
        const std::regex r("^ *[0-9]+\\.[0-9]{3} " + pattern + "$");
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& l) { return std::regex_match(l, r); });
    };
    EXPECT_TRUE(has("target: 1\\.229"));
    EXPECT_TRUE(has("target: 1\\.000"));
    EXPECT_TRUE(has("fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    EXPECT_TRUE(has("search ply: 0"));
    EXPECT_TRUE(has("bestmove: \\S+"));
    EXPECT_TRUE(has("itcomp: \\d+ out of 20  (exact|high|low)"));
    // Iteration lines are mirrored with the PV cut at its last blank: the logged line of an
    // iteration is its printed PV without the last move.
    int mirrored = 0;
    for (const std::string& line : printed) {
        std::smatch pv;
        if (!std::regex_search(line, pv, std::regex("^info depth 2 .* pv (.+ )\\S+$")))
            continue;
        const std::string kept = std::regex_replace(pv[1].str(), std::regex(" $"), "");
        EXPECT_TRUE(has("info:   2 +\\d+\\.\\d\\d +-?\\d+ (--|FH|FL)  " + kept)) << line;
        ++mirrored;
    }
    EXPECT_GT(mirrored, 0);
    EXPECT_TRUE(has("eval: 867"));
}

TEST_F(SearchProgram, InfiniteAndPonderWaitForTheInterfaceNoBestmoveWithinShortWindow)
{
    struct Case {
        const char* position;
        const char* go;
        const char* release;
    } cases[] = {
        {"position startpos", "go infinite", "stop"},
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go infinite", "stop"},
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go ponder wtime 1000 btime 1000", "ponderhit"},
        {"position startpos", "go ponder wtime 100000 btime 100000", "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        engine.send(c.position);
        engine.send(c.go);
        // The mate fixture ends its iterations at once; the answer still waits.
        ASSERT_FALSE(engine.expectPrefix("bestmove", milliseconds(600)));
        expectStillSearching();
        engine.send(c.release);
        auto best = engine.expectPrefix("bestmove");
        ASSERT_TRUE(best);
        if (std::string(c.position) != "position startpos") {
            EXPECT_EQ(*best, "bestmove a1a8");
        }
    }
}

// An interface that synchronises with "stop" and "isready" gets the stopped
// search's move first, and nothing of that search after "readyok".
TEST_F(SearchProgram, StoppedSearchAnswersBeforeReadyok)
{
    const char* const gos[] = {"go infinite", "go wtime 100000 btime 100000", "go ponder wtime 100000 btime 100000",
                               "go movetime 100000", "go depth 60"};
    Position start, next;
    ASSERT_TRUE(readFen(start, ""));
    for (const char* go : gos) {
        SCOPED_TRACE(go);
        engine.send("position startpos");
        engine.send(go);
        expectStillSearching();
        engine.send("stop");
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        Lines bestLines;
        for (const std::string& line : engine.before())
            if (line.rfind("bestmove", 0) == 0)
                bestLines.push_back(line);
        ASSERT_EQ(bestLines.size(), 1u);
        EXPECT_TRUE(legalMove(start, bestMoveOf(bestLines[0]), next)) << bestLines[0];
        // The next search's answer is its own.
        engine.send("position fen " + std::string(MateFen));
        Lines lines;
        EXPECT_EQ(search("go depth 2", lines), "bestmove a1a8");
        for (const std::string& line : lines)
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    }
}

TEST_F(SearchProgram, InputDuringASearchActsAfterTheAnswer)
{
    engine.send("go infinite");
    expectStillSearching();
    engine.send(std::string("position fen ") + MateFen);
    engine.send("setoption name Threads value 2");
    engine.send("stop");
    auto best = engine.expectPrefix("bestmove");
    ASSERT_TRUE(best);
    Position start, next;
    ASSERT_TRUE(readFen(start, ""));
    EXPECT_TRUE(legalMove(start, bestMoveOf(*best), next)) << *best;
    ASSERT_TRUE(engine.expect("info string Threads now set to 2"));
    Lines lines;
    EXPECT_EQ(search("go depth 3", lines), "bestmove a1a8");
}

TEST_F(SearchProgram, QuitDuringASearch)
{
    engine.send("go infinite");
    expectStillSearching();
    engine.send("quit");
    enginetest::ExitResult result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    for (const std::string& line : result.lines)
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
}

// Every line printed, at every depth and with one or three lines, is a legal
// continuation from the root, and so are the best and ponder moves.
TEST_F(SearchProgram, EveryPrintedLineIsLegal)
{
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", 8},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 7},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 9},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", 7},
        {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", 6},
    };
    for (const char* multiPv : {"1", "3"}) {
        engine.send(std::string("setoption name MultiPV value ") + multiPv);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + " MultiPV " + multiPv);
            Position root;
            ASSERT_TRUE(readFen(root, c.fen));
            engine.send(std::string("position fen ") + c.fen);
            Lines lines;
            const std::string best = search("go depth " + std::to_string(c.depth), lines);
            int checked = 0;
            for (const std::string& line : lines) {
                if (line.find(" pv ") != std::string::npos) {
                    EXPECT_TRUE(legalLine(root, line));
                    ++checked;
                }
            }
            // Several lines print their first lines from the fifth iteration on.
            if (multiPv[0] == '1') {
                EXPECT_GT(checked, 0);
            }
            std::smatch m;
            ASSERT_TRUE(std::regex_match(best, m, std::regex("bestmove (\\S+)( ponder (\\S+))?"))) << best;
            EXPECT_TRUE(legalLine(root, " pv " + m[1].str() + (m[3].matched ? " " + m[3].str() : "")));
        }
    }
}

// Chess960 set-ups in which the castling rook shields the king's new square
// on the back rank: castling queen-side would put the king on c1, attacked from
// a1 once the rook has left b1. Each castle is the most attractive move there
// (a mate, or a rook check), and it must be played neither with UCI_Chess960
// on nor off (Velsun writes it king-takes-rook with the option on, as the king's
// two-square move with it off).
struct ShieldedCastle {
    const char* fen;
    bool chess960;
    const char* castle;
};
const ShieldedCastle ShieldedCastles[] = {
    {"2bkn3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", true, "e1b1"},
    {"2rkr3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", true, "e1b1"},
    {"2rkr3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", false, "e1c1"},
    {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", true, "e1b1"},
    {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", false, "e1c1"},
};

// The legal moves of a "position" line by the driver's rules, castling written
// king-takes-rook, sorted.
std::vector<std::string> chess960Moves(const std::string& position)
{
    std::string why;
    const auto rules = enginetest::chess::fromUciPosition(position, &why, true);
    EXPECT_TRUE(rules) << position << ": " << why;
    std::vector<std::string> legal = rules ? enginetest::chess::legalMoves(*rules) : std::vector<std::string>{};
    std::sort(legal.begin(), legal.end());
    return legal;
}

void useChess960(enginetest::EngineProcess& engine, bool on)
{
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    engine.send(std::string("setoption name UCI_Chess960 value ") + (on ? "true" : "false"));
}

TEST_F(SearchProgram, CastlingIntoAShieldedCheckIsNeverPlayed)
{
    for (bool chess960 : {true, false}) {
        useChess960(engine, chess960);
        for (const ShieldedCastle& c : ShieldedCastles) {
            if (c.chess960 != chess960)
                continue;
            SCOPED_TRACE(std::string(c.fen) + (chess960 ? " with" : " without") + " UCI_Chess960");
            const std::string position = std::string("position fen ") + c.fen;
            const std::vector<std::string> legal = chess960Moves(position);
            for (int depth : {1, 4, 6}) {
                engine.send(position);
                Lines lines;
                const std::string move = bestMoveOf(search("go depth " + std::to_string(depth), lines));
                EXPECT_NE(move, c.castle) << "depth " << depth;
                // The rules module writes castling king-takes-rook.
                if (chess960) {
                    EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), move)) << move << " depth " << depth;
                }
            }
            // The castle is not among the root moves at all.
            engine.send(position);
            Lines lines;
            EXPECT_EQ(search(std::string("go depth 3 searchmoves ") + c.castle, lines), "bestmove 0000");
        }
        engine.kill();
        start(engine);
    }
}

// The root moves of a Chess960 position are its legal moves, castling written
// king-takes-rook (e1b1 the legal castle of the first, none in the second).
TEST_F(SearchProgram, RootMovesOfChess960Positions)
{
    useChess960(engine, true);
    engine.send("setoption name MultiPV value 218");
    const struct {
        const char* fen;
        std::size_t moves;
    } cases[] = {
        {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", 35},
        {"2rkr3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", 8},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::string position = std::string("position fen ") + c.fen;
        const std::vector<std::string> roots = rootMoves(position);
        EXPECT_EQ(roots.size(), c.moves);
        EXPECT_EQ(roots, chess960Moves(position));
    }
}

// With UCI_Chess960 off, the castling of a king that does not start on the e-file
// is written king-takes-rook too (the king's destination gave "g1g1" for a king
// that stays on g1, and "b1c1", a king step, for one on b1), and read so.
TEST_F(SearchProgram, CastlingOfAKingOffTheEFileIsKingTakesRookWithTheOptionOff)
{
    useChess960(engine, false);
    engine.send("setoption name MultiPV value 218");
    const struct {
        const char* fen;
        std::vector<const char*> castles;
    } cases[] = {
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", {"g1h1", "g1b1"}},
        {"rk4r1/8/8/8/8/8/8/RK4R1 w AGag - 0 1", {"b1a1"}}, // g1 is attacked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::string position = std::string("position fen ") + c.fen;
        const std::vector<std::string> legal = chess960Moves(position);
        EXPECT_EQ(rootMoves(position), legal);
        for (const char* castle : c.castles) {
            ASSERT_TRUE(std::binary_search(legal.begin(), legal.end(), castle)) << castle;
            const std::string after = position + " moves " + castle;
            EXPECT_EQ(rootMoves(after), chess960Moves(after)) << castle;
        }
    }
}

TEST_F(SearchProgram, MultiPvLines)
{
    engine.send("setoption name MultiPV value 3");
    Lines lines;
    search("go depth 6", lines);
    std::set<std::string> seen;
    const std::regex multi(R"(info multipv ([123]) depth \d+ time \d+ nodes \d+ score (cp|mate) -?\d+ nps \d+ tbhits \d+ pv .+)");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, multi))
            seen.insert(m[1]);
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3"}));
}

// With several lines the move played is the first of the last line 1 shown.
// At depth 9 from the start e2e4 and d2d4 score the same, and the table shows
// e2e4 first, the search found d2d4 first.
TEST_F(SearchProgram, MultiPvPlaysTheFirstLineOfEqualScores)
{
    engine.send("setoption name MultiPV value 20");
    engine.send("position startpos");
    Lines lines;
    const std::string best = search("go depth 9", lines);
    std::string first;
    const std::regex lineOne(R"(info multipv 1 .* pv (\S+).*)");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, lineOne))
            first = m[1];
    ASSERT_NE(first, "");
    EXPECT_EQ(best.substr(0, best.find(' ', 9)), "bestmove " + first);
}

// A table line shows a score the search found. Here, out of check with three
// moves, h1g1 fails high in the fifth iteration (its window ends 50 above the
// fourth's score): until its re-search it holds no score, and a line that
// showed it printed "score mate 0".
TEST_F(SearchProgram, MultiPvLinesShowOnlyScoresTheSearchFound)
{
    engine.send("setoption name MultiPV value 3");
    engine.send("position fen r1bk4/3pr2p/3b2pn/p2Qpp2/P2P4/5P1P/1PP1N1P1/RNBB1KqR w - - 1 19");
    Lines lines;
    search("go depth 6", lines);
    const std::regex multi(R"(info multipv ([123]) depth (\d+) time \d+ nodes \d+ score (cp|mate) (-?\d+) nps \d+ tbhits \d+ pv .+)");
    std::smatch m;
    int tables = 0, rank = 0;
    for (const std::string& line : lines) {
        if (!std::regex_match(line, m, multi))
            continue;
        EXPECT_FALSE(m[3] == "mate" && m[4] == "0") << line;
        // Each table numbers its lines by rank from 1 on.
        const int k = std::stoi(m[1]);
        EXPECT_TRUE(k == 1 || k == rank + 1) << line;
        rank = k;
        tables += k == 1 && m[2] == "5";
    }
    EXPECT_EQ(tables, 2) << "the fifth iteration's table before and after the re-search";
}

// The mate numbers of the scored lines, each with its line.
std::vector<std::pair<int, std::string>> mateScores(const Lines& lines)
{
    std::vector<std::pair<int, std::string>> mates;
    const std::regex mate(R"(info .* score mate (-?\d+)\b.*)");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, mate))
            mates.emplace_back(std::stoi(m[1]), line);
    return mates;
}

// Kc8 is mated in 2, Ka8 in 1. The first root move searched is Ka8: its
// mate in 1 was printed as the best line before Kc8 was searched.
TEST_F(SearchProgram, TheMatedSideIsShownItsLongestDefence)
{
    const std::string fen = "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1";
    engine.send(fen);
    Lines lines;
    EXPECT_EQ(bestMoveOf(search("go depth 5", lines)), "b8c8");
    const auto mates = mateScores(lines);
    EXPECT_FALSE(mates.empty());
    for (const auto& [n, line] : mates)
        EXPECT_EQ(n, -2) << line;

    // With three lines the first is Kc8's, and Ka8's says mate in 1.
    engine.send("setoption name MultiPV value 3");
    engine.send(fen);
    search("go movetime 300", lines);
    int rows = 0;
    for (const auto& [n, line] : mateScores(lines)) {
        ++rows;
        if (line.find("info multipv 1 ") == 0) {
            EXPECT_EQ(n, -2) << line;
        } else if (line.find(" pv b8a8") != std::string::npos) {
            EXPECT_EQ(n, -1) << line;
        }
    }
    EXPECT_GT(rows, 0);
}

// Hash mate scores taken as the static evaluation lost their distance to the
// margins of the pruning: with a full table, KQB against KB printed "mate -95"
// and then "mate 95" in depth 1. Root windows around a mate score came back
// as bounds at their edges ("mate -30 lowerbound" ... "mate -90 lowerbound").
// No mate of this material takes 30 moves.
TEST_F(SearchProgram, MateDistancesFromAFullHashAreFound)
{
    const std::string fen = "position fen 8/3KB3/6q1/8/8/8/5b2/5k2 b - - 3 95";
    const struct {
        const char* go;
        std::vector<const char*> moves;
    } games[] = {
        {"go depth 12", {"g6f7", "d7d6", "f1e2", "e7g5", "f2g3"}},
        {"go nodes 300000", {"g6f7"}},
    };
    for (const auto& game : games) {
        // Each game from a fresh program: the histories shape the searches too.
        engine.kill();
        start(engine);
        engine.send("setoption name Hash value 1");
        std::string moves;
        for (std::size_t ply = 0; ply <= game.moves.size(); ++ply) {
            if (ply > 0)
                moves += std::string(ply == 1 ? " moves " : " ") + game.moves[ply - 1];
            engine.send(fen + moves);
            Lines lines;
            search(game.go, lines);
            for (const auto& [n, line] : mateScores(lines))
                EXPECT_LT(std::abs(n), 30) << game.go << " after" << moves << ": " << line;
        }
    }
}

TEST_F(SearchProgram, HelperThreads)
{
    engine.send("setoption name Threads value 4");
    ASSERT_TRUE(engine.expect("info string Threads now set to 4"));
    Lines lines;
    Position start, next;
    ASSERT_TRUE(readFen(start, ""));
    EXPECT_TRUE(legalMove(start, bestMoveOf(search("go depth 7", lines)), next));
    // "stop" ends the helpers too: the next searches run and answer.
    for (int i = 0; i < 3; ++i) {
        engine.send("go infinite");
        expectStillSearching();
        engine.send("stop");
        auto best = engine.expectPrefix("bestmove");
        ASSERT_TRUE(best);
        EXPECT_TRUE(legalMove(start, bestMoveOf(*best), next)) << *best;
    }
    engine.send(std::string("position fen ") + MateFen);
    EXPECT_EQ(search("go depth 4", lines), "bestmove a1a8");
}

TEST_F(SearchProgram, GameBetweenTwoProcesses)
{
    enginetest::EngineProcess other;
    start(other);
    enginetest::EngineProcess* players[2] = {&engine, &other};
    Position pos;
    ASSERT_TRUE(readFen(pos, ""));
    std::string moves;
    int ply = 0;
    for (; ply < 80 && hasLegalMove(pos); ++ply) {
        enginetest::EngineProcess& player = *players[ply & 1];
        player.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
        player.send(ply % 2 == 0 ? "go movetime 50" : "go wtime 2000 btime 2000 winc 20 binc 20");
        auto best = player.expectPrefix("bestmove");
        ASSERT_TRUE(best) << "ply " << ply;
        const std::string move = bestMoveOf(*best);
        Position next;
        ASSERT_TRUE(legalMove(pos, move, next)) << "ply " << ply << ": " << *best << " after" << moves;
        pos = next;
        pos.previous = nullptr;
        moves += " " + move;
    }
    EXPECT_TRUE(ply >= 80 || !hasLegalMove(pos)) << moves;
}

TEST_F(SearchProgram, MalformedInput)
{
    const Lines noise = {
        std::string(10000, 'e'),
        "go depth 2 " + std::string(10000, '7'),
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e5 e7e5",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen kk6/8/8/8/8/8/8/7K w - -",
        "position fen 9/8/8/8/8/8/8/K6k w - -",
        "position startpos moves e2e4 xyz e7e5",
        "position startpos moves " + std::string(3000, 'a'),
        "frobnicate the engine",
        "setoption name",
        "setoption value 5",
        "setoption name Hash value -7",
        "go searchmoves zzzz depth 2",
        "go depth -4",
        "isready\r",
        "",
        "   ",
    };
    for (const std::string& line : noise)
        engine.send(line);
    // The three "go" lines answer, the one without a valid search move with the null move.
    for (const char* answer : {"bestmove", "bestmove 0000", "bestmove"}) {
        auto best = engine.expectPrefix("bestmove");
        ASSERT_TRUE(best);
        EXPECT_EQ(best->rfind(answer, 0), 0u) << *best;
    }
    engine.send("position startpos moves e2e4");
    Lines lines;
    Position start, afterE4, next;
    ASSERT_TRUE(readFen(start, ""));
    ASSERT_TRUE(applyMoveText(start, afterE4, "e2e4"));
    // Input sent during searches: options and new positions wait for the answer.
    for (int i = 0; i < 3; ++i) {
        engine.send("go infinite");
        engine.send("setoption name Hash value 2");
        engine.send("position fen 8/8/8 w - -");
        engine.send(std::string(9000, 'x'));
        engine.send("stop");
        auto best = engine.expectPrefix("bestmove");
        ASSERT_TRUE(best);
        const std::string move = bestMoveOf(*best);
        EXPECT_TRUE(move == "0000" || legalMove(afterE4, move, next)) << *best;
        engine.send("position startpos moves e2e4");
    }
    const std::string best = search("go depth 4", lines);
    EXPECT_TRUE(legalMove(afterE4, bestMoveOf(best), next)) << best;
    // End of input in the middle of a search ends the program.
    engine.send("go infinite");
    expectStillSearching();
    enginetest::ExitResult result = engine.readUntilExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

// The bench program's output lines (banner and processor line dropped).
Lines benchLines(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    enginetest::EngineProcess bench;
    EXPECT_TRUE(bench.start(enginetest::programPath("velsun"), args, folder.string()));
    enginetest::ExitResult result = bench.readUntilExit(enginetest::scaled(milliseconds(60000)));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    Lines lines;
    for (const std::string& line : result.lines)
        if (line.rfind("Velsun 10 64-bit ", 0) != 0 && line != "using hardware POPCNT")
            lines.push_back(line);
    return lines;
}

// The node totals of the depth lines.
std::vector<long long> benchTotals(const Lines& lines)
{
    std::vector<long long> totals;
    const std::regex depthLine(R"( ?\d+ \.{50} +(\d+) nds +\d+\.\d\d sec(  +\d+\.\d\d bf)?)");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, depthLine))
            totals.push_back(std::stoll(m[1]));
    return totals;
}

TEST_F(SearchProgram, BenchMode)
{
    const Lines six = benchLines({"bench", "1", "6"}, scratch.path());
    ASSERT_EQ(six.size(), 4u);
    EXPECT_EQ(six[0], "");
    EXPECT_TRUE(std::regex_match(six[1], std::regex(R"( 5 \.{50} [ \d]{14} nds [ \d.]{7} sec)"))) << six[1];
    EXPECT_TRUE(std::regex_match(six[2], std::regex(R"( 6 \.{50} [ \d]{14} nds [ \d.]{7} sec  [ \d.]{6} bf)"))) << six[2];
    EXPECT_EQ(six[3], "");

    // Thread counts outside 1..64 keep one thread: the totals of one thread at depth 5.
    const std::vector<long long> one = {benchTotals(six).at(0)};
    EXPECT_EQ(benchTotals(benchLines({"bench", "0", "5"}, scratch.path())), one);
    EXPECT_EQ(benchTotals(benchLines({"bench", "65", "5"}, scratch.path())), one);
    EXPECT_EQ(benchLines({"bench", "1", "4"}, scratch.path()), (Lines{"", ""}));
    // Two repetitions with two threads: two tables, each beginning without a branching factor.
    const Lines twice = benchLines({"bench", "2", "6", "2"}, scratch.path());
    EXPECT_EQ(benchTotals(twice).size(), 4u);
    int firstLines = 0;
    for (const std::string& line : twice)
        firstLines += line.rfind(" 5 ", 0) == 0 && line.find(" bf") == std::string::npos;
    EXPECT_EQ(firstLines, 2);
}

TEST_F(SearchProgram, SearchSignature)
{
    enginetest::EngineProcess bench;
    ASSERT_TRUE(bench.start(enginetest::programPath("velsun_search_bench"), {}, scratch.path().string()));
    enginetest::ExitResult result = bench.readUntilExit(enginetest::scaled(milliseconds(60000)));
    ASSERT_TRUE(result.exited);
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines.back(), "bench nodes 297541")
        << "A change meant to alter the search must update this number and say so in its commit message.";
}

} // namespace
} // namespace velsun
