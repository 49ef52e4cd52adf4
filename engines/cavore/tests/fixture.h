#pragma once
// Shared set-up of the engine's global tables for unit tests.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "book.h"
#include "engine_io.h"
#include "eval.h"
#include "kpk.h"
#include "learn.h"
#include "moves.h"
#include "movetext.h"
#include "tables.h"
#include "trans.h"
#include "Tree.h"
#include "uci.h"

namespace cavore::test {

// Builds the tables once; every test starts from the start position with a
// cleared table, no book and quiet output.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    Board& setup(const std::string& fen)
    {
        SetupFEN(board, fen);
        return board;
    }
    double perft(const std::string& fen, int depth)
    {
        SetupFEN(board, fen);
        tree.board = board;
        double count = 0;
        perftCount(tree, depth, 1, count, true);
        return count;
    }
};

// Loads the bitbase that the build solved.
void loadKpk();

} // namespace cavore::test
