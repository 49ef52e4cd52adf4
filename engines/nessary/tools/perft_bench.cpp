// Benchmark: perft 6 of the start position, in leaves per second.
#include <cstdio>

#include "board/board.h"
#include "game/setup.h"
#include "moves/perft.h"
#include "platform/clock.h"

int main() {
    using namespace nessary;
    InitBoardTables();
    const uint64_t start = platform::monotonicMs();
    const uint64_t leaves = CountPerft(6);
    const uint64_t elapsed = platform::monotonicMs() - start;
    std::printf("perft 6 start position: %llu leaves, %llu ms, %.0f leaves per second\n",
                static_cast<unsigned long long>(leaves), static_cast<unsigned long long>(elapsed),
                elapsed ? double(leaves) * 1000.0 / double(elapsed) : 0.0);
    return leaves == 119060324 ? 0 : 1;
}
