// The referee of engine games: clocks, illegal moves and the ends of a game.
#include <gtest/gtest.h>

#include "testing/referee.h"

namespace enginetest {
namespace {

void playAll(Referee& game, std::initializer_list<const char*> moves)
{
    for (const char* move : moves)
        ASSERT_TRUE(game.play(move)) << move;
}

TEST(Referee, ClocksAndPositionCommand)
{
    Referee game(2000, 50, 100);
    EXPECT_EQ(game.uciPosition(), "position startpos");
    EXPECT_EQ(game.uciClock(), "wtime 2000 btime 2000 winc 50 binc 50");
    ASSERT_TRUE(game.charge(300));
    ASSERT_TRUE(game.play("e2e4"));
    ASSERT_TRUE(game.charge(120.5));
    ASSERT_TRUE(game.play("e7e5"));
    EXPECT_EQ(game.uciPosition(), "position startpos moves e2e4 e7e5");
    EXPECT_EQ(game.uciClock(), "wtime 1750 btime 1929 winc 50 binc 50");
    EXPECT_EQ(game.longest(0), 300);
    EXPECT_EQ(game.leastLeft(1), 1929.5);
    EXPECT_EQ(game.result(), "");
    EXPECT_EQ(game.flagged(), -1);
    // Running out: the clock goes below zero before the increment counts.
    EXPECT_FALSE(game.charge(1751));
    EXPECT_EQ(game.flagged(), 0);
    EXPECT_EQ(game.result(), "White lost on time");
}

TEST(Referee, IllegalMoveEndsTheGame)
{
    Referee game(1000, 0, 100);
    EXPECT_FALSE(game.play("e2e5"));
    EXPECT_EQ(game.result(), "illegal move e2e5");
    EXPECT_EQ(game.plies(), 0);
}

TEST(Referee, EndsOfAGame)
{
    Referee mate(1000, 0, 100);
    playAll(mate, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(mate.result(), "mate");

    // The start position a third time; asking twice at one position counts it once.
    Referee repetition(1000, 0, 100);
    EXPECT_EQ(repetition.result(), "");
    EXPECT_EQ(repetition.result(), "");
    playAll(repetition, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(repetition.result(), "");
    EXPECT_EQ(repetition.result(), "");
    playAll(repetition, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(repetition.result(), "repetition");

    Referee cap(1000, 0, 3);
    playAll(cap, {"e2e4", "e7e5"});
    EXPECT_EQ(cap.result(), "");
    playAll(cap, {"g1f3"});
    EXPECT_EQ(cap.result(), "ply cap");

    Referee ended(1000, 0, 100);
    ended.end("resign");
    EXPECT_EQ(ended.result(), "resign");
}

} // namespace
} // namespace enginetest
