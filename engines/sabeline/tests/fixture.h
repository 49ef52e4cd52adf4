#pragma once
// Resets the engine's global state before each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/weights.h"
#include "eval/evaluate.h"
#include "io/io.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/search.h"
#include "search/tt.h"

namespace sabeline::test {

inline void reset_engine_state()
{
    init_tables_once();
    material_scale = 256;
    const int k1[8] = {1, 3, 1, 0, 0, 1, 3, 1};
    for (int i = 0; i < 8; ++i)
        K1[i] = k1[i];
    init_eval_tables();
    MOBILITY_MG[0] = 6; MOBILITY_MG[1] = 6; MOBILITY_MG[2] = 4; MOBILITY_MG[3] = 1;
    MOBILITY_EG[0] = 2; MOBILITY_EG[1] = 1; MOBILITY_EG[2] = 1; MOBILITY_EG[3] = 2;
    limit_strength = false;
    strength_rate = 7210;
    strength_calls = 0;
    uci_elo = 2600;
    search_control = SearchControl{};
    multipv = 1;
    multipv_count = 0;
    eval_cache_reset();
    if (tt_entries != 262144)
        tt_allocate(262144);
    else
        tt_clear();
    STATIC_NULL_MARGIN[1] = 115;
    STATIC_NULL_MARGIN[2] = 117;
    IID_ENABLED = true;
    init_search_parameters();
    reset_history();
    for (PlyRecord& r : plies)
        r.hash_move = r.killer1 = r.killer2 = 0;
    set_start_position();
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
};

// Also collects everything the engine writes to standard output in `out`.
class CapturingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        output_capture = &out;
    }
    void TearDown() override { output_capture = nullptr; }
    std::string out;
};

// Plays coordinate moves ("e2e4", "e7e8q") from the current position;
// each must be pseudo-legal.
inline void play(const std::vector<std::string>& moves)
{
    for (const std::string& text : moves) {
        int from = (text[0] - 'a') + 8 * (text[1] - '1');
        int to = (text[2] - 'a') + 8 * (text[3] - '1');
        Move m = make_move_word(from, to);
        if (text.size() > 4) {
            int index = text[4] == 'q' ? PROMO_QUEEN : text[4] == 'r' ? PROMO_ROOK : text[4] == 'b' ? PROMO_BISHOP : PROMO_KNIGHT;
            m = make_promotion(from, to, index);
        }
        ASSERT_TRUE(move_is_pseudo_legal(m)) << text;
        make_move(m);
    }
}

constexpr int square(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

} // namespace sabeline::test
