// Shared set-up of the engine's global tables for unit tests.
#pragma once
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "search/tables.h"
#include "uci/options.h"

namespace bellowin::test {

inline void defaultTables() {
    chess960Text = false;
    buildEvaluationTables(EngineSettings{});
    buildKingAttackTables();
    buildEndgameTable();
    resizePawnTable(1);
    if (tableInfo().bytes != (std::size_t{1} << 20)) resizeTable(std::size_t{1} << 20);
    clearTable();
}

class EngineTables : public ::testing::Test {
protected:
    void SetUp() override { defaultTables(); }
    void TearDown() override { defaultTables(); }
};

inline Board boardOf(const char* fen) {
    Board b;
    clear(b);
    EXPECT_EQ(readFen(b, fen), 0) << fen;
    return b;
}

}  // namespace bellowin::test
