#include "fixture.h"
#include "testing/chess960_perft.h"
#include "testing/chess_rules.h"
#include "testing/engine_process.h"

namespace zebb::test {
namespace {

class PerftTest : public Kernel {};

TEST_F(PerftTest, KnownCounts) {
    struct Case { const char* fen; std::vector<std::uint64_t> counts; };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen)) << c.fen;
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(Perft(static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

// Castling fields as rook files and as KQkq, against the rules module's count.
TEST_F(PerftTest, Chess960AgreesWithTheRulesModule) {
    for (const auto& c : enginetest::chess::kChess960PerftCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        std::string why;
        const std::uint64_t expected = enginetest::chess::referencePerft(c, &why);
        ASSERT_TRUE(why.empty()) << why;
        ASSERT_TRUE(Load(c.fen));
        EXPECT_TRUE(Chess960);
        EXPECT_EQ(Perft(c.depth), expected) << "depth " << c.depth;
    }
}

// Two rooks on one wing: K/Q name the outer one, which the inner one blocks;
// a file letter picks either. The counts are those of the rules module.
TEST_F(PerftTest, ChessNineSixtyRightsOfTwoRooksOnAWing) {
    struct Case { const char* fen; std::uint64_t first; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4KR1R w K - 0 1", 20},
        {"4k3/8/8/8/8/8/8/4KR1R w H - 0 1", 20},
        {"4k3/8/8/8/8/8/8/4KR1R w F - 0 1", 21},
        {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", 20},
        {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", 21},
        {"r1r1k3/8/8/8/8/8/8/4K3 b q - 0 1", 22},
        {"r1r1k3/8/8/8/8/8/8/4K3 b c - 0 1", 23},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto rules = enginetest::chess::readFen(c.fen, &why, true);
        ASSERT_TRUE(rules) << c.fen << ": " << why;
        ASSERT_TRUE(Load(c.fen)) << c.fen;
        EXPECT_EQ(Perft(1), c.first) << c.fen;
        for (int depth = 1; depth <= 3; ++depth)
            EXPECT_EQ(Perft(depth), enginetest::chess::perft(*rules, depth)) << c.fen << " depth " << depth;
    }
}

TEST_F(PerftTest, DeepCountsThroughTheTool) {
    struct Case { const char* fen; const char* depth; const char* line; };
    const Case cases[] = {
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", "6", "perft 6 1134888"},
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", "4", "perft 4 1720476"},
    };
    for (const Case& c : cases) {
        enginetest::EngineProcess tool;
        ASSERT_TRUE(tool.start(enginetest::programPath("zebb_perft"), {c.fen, c.depth}));
        const auto result = tool.readUntilExit(enginetest::scaled(std::chrono::milliseconds(60000)));
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.code, 0);
        ASSERT_FALSE(result.lines.empty());
        EXPECT_EQ(result.lines.back(), c.line);
    }
}

TEST_F(PerftTest, ToolDivideAndRefusal) {
    enginetest::EngineProcess divide;
    ASSERT_TRUE(divide.start(enginetest::programPath("zebb_perft"),
                             {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "2", "divide"}));
    auto result = divide.readUntilExit();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(result.lines.size(), 7u);
    EXPECT_EQ(result.lines[0], "e1d2 5");
    EXPECT_EQ(result.lines.back(), "perft 2 30");
    enginetest::EngineProcess refused;
    ASSERT_TRUE(refused.start(enginetest::programPath("zebb_perft"), {"4k3/8/8/8/8/8/8/8 w - - 0 1", "1"}));
    result = refused.readUntilExit();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"illegal position"}));
}

} // namespace
} // namespace zebb::test
