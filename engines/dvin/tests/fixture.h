#pragma once
// Start-up tables built once per test program; each test starts from the start position.

#include <gtest/gtest.h>

#include <string>

#include "board/tables.h"
#include "moves/move_text.h"
#include "search/limits.h"

namespace dvin::test {

inline void init_once()
{
    static bool done = false;
    if (!done) {
        engine_init();
        done = true;
    }
}

inline void reset_limits()
{
    searchMode = MODE_CLOCK;
    pondering = 0;
    wtime = btime = winc = binc = movetimeLimit = 1000;
    movestogo = depthLimit = nodeLimit = mateLimit = 0;
    stopSearch = 0;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_once();
        reset_limits();
        start_position_init();
    }
    // Plays coordinate moves on the global position.
    void play(std::initializer_list<const char*> moves)
    {
        for (const char* m : moves)
            makeMove(g_position, move_fromText(m, g_position));
    }
};

inline int sq(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

inline u64 squares(std::initializer_list<const char*> names)
{
    u64 b = 0;
    for (const char* n : names)
        b |= set_mask[sq(n)];
    return b;
}

} // namespace dvin::test
