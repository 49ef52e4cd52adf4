// The ponder move over UCI: only the reply of the line the search found for
// the move it sends, never one left from an earlier search.
#include <gtest/gtest.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <regex>
#include <string>

namespace nessary::test {
namespace {

TEST(UciPonder, ComesOnlyFromTheLineOfTheBestMoveOfThisSearch) {
    enginetest::ScratchDir folder;
    enginetest::EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok"));
    // Rook takes queen with check in both positions, so a1a8 is the first root
    // move; "go nodes 1" stops before it is searched, leaving no line of its own.
    // In the second position no king stands on h8 for the first search's reply.
    struct Case {
        const char* position;
        const char* go;
        const char* bestmove; // the whole line, a regular expression
    } cases[] = {
        {"position fen q6k/8/8/8/8/8/8/R5K1 w - - 0 1", "go depth 5", "bestmove a1a8 ponder h8[gh]7"},
        {"position fen q7/8/8/3k4/8/8/8/R5K1 w - - 0 1", "go nodes 1", "bestmove a1a8"},
        // The expected reply played: the line kept from the last search is not this search's.
        {"position fen q6k/8/8/8/8/8/8/R5K1 w - - 0 1 moves g1f2 h8g7", "go nodes 1", "bestmove [a-h][1-8][a-h][1-8]"},
    };
    for (const Case& c : cases) {
        engine.send(c.position);
        engine.send(c.go);
        const auto line = engine.expectPrefix("bestmove");
        ASSERT_TRUE(line) << c.position;
        EXPECT_TRUE(std::regex_match(*line, std::regex(c.bestmove))) << c.position << " " << c.go << ": " << *line;
    }
    engine.send("quit");
    EXPECT_TRUE(engine.readUntilExit().exited);
}

} // namespace
} // namespace nessary::test
