// Mate scores of the real program's search reports, held to the exact mate
// solver of the test rules: over UCI, over XBoard, and across searches that
// share the hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "testing/chess_rules.h"
#include "testing/engine_process.h"
#include "testing/uci_score_checks.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

using Lines = std::vector<std::string>;
const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

// Black is mated in 3 at best (Kg7); Kg6, the first move searched, in 2.
const std::string MatedInThree = "3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69";

class MateScores : public ::testing::Test {
protected:
    void Start()
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
    }
    // The lines of one search, up to and with its answer (`answer` prefix).
    Lines Search(const std::string& go, const std::string& answer)
    {
        engine.send(go);
        auto line = engine.expectPrefix(answer, Wait);
        EXPECT_TRUE(line) << "no answer to \"" << go << "\"";
        Lines lines = engine.before();
        if (line) lines.push_back(*line);
        return lines;
    }
    void ExpectNoFalseMate(const std::string& fen, const Lines& lines)
    {
        const auto position = enginetest::chess::fromUciPosition("position fen " + fen);
        ASSERT_TRUE(position);
        for (const std::string& fault : enginetest::mateProofFaults(*position, lines)) ADD_FAILURE() << fault;
    }
    test::ScratchFolder scratch;
    enginetest::EngineProcess engine;
};

// The first root move's mate waits until the other moves are searched: the
// position is mated in 3, not in 2.
TEST_F(MateScores, MatedFirstRootMoveIsNoScoreOfThePositionOverUci)
{
    Start();
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", Wait));
    engine.send("position fen " + MatedInThree);
    const Lines lines = Search("go depth 6", "bestmove");
    ExpectNoFalseMate(MatedInThree, lines);
    int mates = 0;
    for (const std::string& line : lines) mates += line.find(" score mate -") != std::string::npos;
    EXPECT_GT(mates, 0) << "the search at depth 6 sees the mate";
}

// XBoard thinking lines have no bound: a mated score there is the position's.
TEST_F(MateScores, MatedFirstRootMoveIsNoScoreOfThePositionOverXBoard)
{
    Start();
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_TRUE(engine.expectPrefix("feature ping=1", Wait));
    for (const std::string& line : Lines{"new", "force", "setboard " + MatedInThree, "post", "sd 7"}) engine.send(line);
    const Lines lines = Search("go", "move ");
    const std::regex thinking(" *(\\d+)\\.? +(-?\\d+) +\\d+ +\\d+ .*");
    int mates = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, thinking)) continue;
        const int score = std::stoi(m[2]);
        if (score >= -32267) continue;
        ++mates;
        // A mate at ply p scores p - 32767, the root at ply 1.
        const int movesToMate = (32767 + score) / 2;
        EXPECT_GE(movesToMate, 3) << line;
    }
    EXPECT_GT(mates, 0) << "the search at depth 7 sees the mate";
}

// Boards analysed in turn by one process: the third inherits the hash of the
// first two. Kc8 is mated in 2 and Ka8 in 1; no window edge of the search
// may go out as a mate distance.
TEST_F(MateScores, SearchesInTurnPrintNoMateFromTheHashOrTheWindow)
{
    Start();
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", Wait));
    const struct {
        const char* fen;
        const char* go;
    } boards[] = {
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go depth 5"},
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", "go depth 10"},
        {"1k6/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 8"},
    };
    for (const auto& b : boards) {
        SCOPED_TRACE(b.fen);
        engine.send(std::string("position fen ") + b.fen);
        const Lines lines = Search(b.go, "bestmove");
        ExpectNoFalseMate(b.fen, lines);
        // Every mate claimed is one of at most 5 moves, which the boards hold.
        for (const std::string& line : lines) {
            const auto claim = enginetest::mateClaimOf(line);
            if (claim) {
                EXPECT_LE(std::abs(claim->moves), 5) << line;
            }
        }
    }
}

} // namespace
} // namespace torvek
