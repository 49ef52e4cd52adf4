#include <gtest/gtest.h>

#include "kpk.h"

namespace zebb::test {
namespace {

class KpkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildKpk(); }
    static void TearDownTestSuite() { FreeKpk(); }
};

TEST_F(KpkTest, KnownPositions) {
    struct Case { int k1x, k1y, k2x, k2y, px, y, s; bool win; const char* what; };
    const Case cases[] = {
        {4, 5, 4, 7, 4, 4, 0, true, "Ke6 Pe5 v Ke8, attacker to move"},
        {4, 5, 4, 7, 4, 4, 1, true, "Ke6 Pe5 v Ke8, defender to move"},
        {0, 5, 0, 7, 0, 4, 0, false, "Ka6 Pa5 v Ka8, attacker to move"},
        {3, 3, 4, 4, 1, 2, 0, false, "touching kings, attacker to move"},
        {3, 3, 4, 4, 1, 2, 1, false, "touching kings, defender to move"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KpkWin(c.k1x, c.k1y, c.k2x, c.k2y, c.px, c.y, c.s), c.win) << c.what;
    }
    EXPECT_TRUE(KpkBuilt);
}

TEST_F(KpkTest, PawnFarFromTheDefenderQueens) {
    // Ka1 Ph6 v Ka6: the defender cannot reach h8 in time.
    EXPECT_TRUE(KpkWin(0, 0, 0, 5, 7, 5, 0));
    // Defender to move beside the pawn takes it.
    EXPECT_FALSE(KpkWin(0, 0, 6, 5, 7, 5, 1));
}

} // namespace
} // namespace zebb::test
