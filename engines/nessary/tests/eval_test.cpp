// Evaluation tables.
#include "eval/bit_tables.h"

#include <gtest/gtest.h>

namespace nessary::test {
namespace {

TEST(BitTablesTest, HighestBitAndFirstAdjacentPair) {
    BuildBitTables();
    const struct {
        int mask, highest, pair;
    } cases[] = {
        {0x00, 0, 0}, {0x80, 1, 0}, {0x40, 2, 0}, {0x01, 8, 0}, {0xC0, 1, 1},
        {0x03, 7, 7}, {0x55, 2, 0}, {0x16, 4, 6}, {0xFF, 1, 1}, {0x81, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(highestBitIndex[c.mask], c.highest) << c.mask;
        EXPECT_EQ(firstAdjacentPair[c.mask], c.pair) << c.mask;
    }
}

} // namespace
} // namespace nessary::test
