#pragma once
// Small helpers shared by the board and move tests.

#include <gtest/gtest.h>

#include <string>

#include "board/make_move.h"
#include "board/position.h"
#include "frontend/options.h"
#include "frontend/threads.h"
#include "moves/history.h"

namespace velsun {

constexpr int squareAt(const char* name) { return (name[0] - 'a') + (name[1] - '1') * 8; }

inline Position fromFen(const std::string& fen)
{
    Position pos;
    EXPECT_TRUE(readFen(pos, fen)) << fen;
    return pos;
}

inline Move moveAt(const char* from, const char* to, int type = Normal)
{
    return makeMoveWord(squareAt(from), squareAt(to), type);
}

// Resets the options and the histories that move generation, scoring and move text read.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        registerOptions();
        fillContinuationTables(0);
        for (auto& entry : threadBlocks[0].historyTable)
            entry = 0;
    }
};

} // namespace velsun
