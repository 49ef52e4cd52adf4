// Time allotment of "go" and the hash size rule.
#include <gtest/gtest.h>

#include <cstdlib>

#include "io/char_reader.h"
#include "search/bench.h"
#include "search/search_state.h"
#include "uci/engine.h"

namespace lorwend {
namespace {

GoLimits Go(const char* rest, bool whiteToMove = true) {
    StringReader in(rest);
    return ReadGoLimits(in, whiteToMove);
}

TEST(GoLimits, ClockAllotment) {
    struct Case {
        const char* line;
        bool white;
        std::uint32_t soft, hard;
        unsigned depth;
    } cases[] = {
        {" wtime 60000 btime 60000\n", true, 3333, 15000, 128},
        {" wtime 60000 btime 60000 winc 2000 movestogo 20\n", true, 4666, 15000, 128},
        {" wtime 900 winc 1000\n", true, 100, 225, 128},
        {" wtime 900\n", true, 5, 225, 128},
        {" wtime 1000\n", true, 5, 250, 128},
        {" movetime 5000\n", true, 5000, 43200000, 128},
        {" movetime 5000 wtime 9000\n", true, 500, 2250, 128},
        {" mate 3\n", true, 43200000, 43200000, 6},
        {" depth 7\n", true, 43200000, 43200000, 7},
        {" infinite\n", true, 43200000, 43200000, 128},
        {"\n", true, 60000, 43200000, 128},
        {" wtime 60000 btime 9000 binc 20\n", false, 500, 2250, 128},
        // The clock's last milliseconds are never planned.
        {" wtime 50 winc 1000\n", true, 25, 25, 128},
    };
    for (const Case& c : cases) {
        const GoLimits limits = Go(c.line, c.white);
        EXPECT_EQ(limits.softTimeMs, c.soft) << c.line;
        EXPECT_EQ(limits.hardTimeMs, c.hard) << c.line;
        EXPECT_EQ(limits.depthLimit, c.depth) << c.line;
    }
    EXPECT_TRUE(Go(" wtime 1000\n").clock);
    EXPECT_FALSE(Go(" movetime 1000\n").clock);
    EXPECT_TRUE(Go(" infinite\n").infinite);
    EXPECT_TRUE(Go(" ponder wtime 1000\n").ponder);
}

TEST(GoLimits, ReadsOnlyItsOwnLine) {
    StringReader in(" wtime\nisready\n");
    const GoLimits limits = Go(" wtime\nisready\n");
    EXPECT_FALSE(limits.clock);
    ReadGoLimits(in, true);
    EXPECT_EQ(in.get(), '\n');
    std::string word;
    in.readWord(word);
    EXPECT_EQ(word, "isready");
}

TEST(HashSize, PowerOfTwoMegabytesWithinTheRange) {
    EXPECT_EQ(HashSizeBytes(100), 64u << 20);
    EXPECT_EQ(HashSizeBytes(0), 1u << 20);
    EXPECT_EQ(HashSizeBytes(1), 1u << 20);
    EXPECT_EQ(HashSizeBytes(32), 32u << 20);
    EXPECT_EQ(HashSizeBytes(5000), 2048u << 20);
}

TEST(SearchBench, NodeSignature) {
    HashTable = TranspositionTable{};  // the bench allocates its own table
    testing::internal::CaptureStdout();
    const BenchResult result = RunSearchBench();
    testing::internal::GetCapturedStdout();
    std::free(HashTable.entries);
    HashTable = TranspositionTable{};
    EXPECT_EQ(result.nodes, 2639066u) << "a change meant to alter the search must update this number "
                                         "and say so in its commit message";
}

} // namespace
} // namespace lorwend
