#pragma once
// A search CPU with its pawn and king tables, for evaluating positions given as FEN.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/engine_state.h"
#include "board/text.h"
#include "eval/evaluate.h"
#include "hash/hash_tables.h"
#include "test_support.h"

namespace brint::test {

class EvalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_tables();
        reset_engine_state();
        cpu = std::make_unique<CpuContext>();
        cpu_hash_resize(*cpu);
        cpu->stack_index = 0;
        cpu->stack[0].frame = &cpu->frames[0];
    }
    void TearDown() override { cpu_hash_free(*cpu); }
    std::int32_t eval(const std::string& fen)
    {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(cpu->board, fen.c_str(), &used), PARSE_OK) << fen;
        return evaluate(*cpu, cpu->frames[0]);
    }
    std::unique_ptr<CpuContext> cpu;
};

} // namespace brint::test
