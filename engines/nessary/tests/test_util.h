#pragma once
// Fixture that gives every test a fresh engine: start-up tables and the start position.

#include "board/board.h"
#include "board/engine_state.h"
#include "game/game_record.h"
#include "game/setup.h"

#include <gtest/gtest.h>
#include <testing/scratch_dir.h>

#include <fstream>
#include <memory>

namespace nessary::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engineState = EngineState{};
        InitBoardTables();
    }
    static void setup(const std::string& fen) { ASSERT_TRUE(SetupFromFen(fen)) << fen; }
};

inline int sq(const char* text) { return squareOf(text[0] - 'a' + 1, text[1] - '0'); }

} // namespace nessary::test
