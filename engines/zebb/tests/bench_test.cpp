#include "engine_fixture.h"

namespace zebb::test {
namespace {

class BenchTest : public Engine {};

// Pinned: a change meant to alter the search updates this figure.
TEST_F(BenchTest, FixedDepthSearchNodes) {
    EXPECT_EQ(BenchSearch(6), 418484u);
}

} // namespace
} // namespace zebb::test
