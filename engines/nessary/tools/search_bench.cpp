// Benchmark: the three bench positions searched to a fixed depth, in nodes per second.
#include <cstdio>

#include "board/engine_state.h"
#include "eval/bit_tables.h"
#include "game/setup.h"
#include "platform/clock.h"
#include "protocol/test_commands.h"
#include "search/hash_table.h"

int main() {
    using namespace nessary;
    InitBoardTables();
    BuildBitTables();
    SizeHashTable(16);
    constexpr int kDepth = 7;
    const uint64_t start = platform::monotonicMs();
    const uint64_t nodes = SearchBenchNodes(kDepth);
    const uint64_t elapsed = platform::monotonicMs() - start;
    std::printf("depth %d: %llu ms, %.0f nodes per second\n", kDepth, static_cast<unsigned long long>(elapsed),
                elapsed ? double(nodes) * 1000.0 / double(elapsed) : 0.0);
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
}
