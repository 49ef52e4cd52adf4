// Benchmarks: "perft" (move generation speed) and "search" (fixed positions, fixed depth).
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/tables.h"
#include "moves/perft.h"
#include "platform/clock.h"
#include "search/bench.h"
#include "uci/uci.h"

using namespace dvin;

namespace {

void perft_line(const char* fen, int depth)
{
    position_set(g_position, fen);
    std::uint64_t start = platform::monotonicMs();
    std::uint64_t count = 0;
    perft(g_position, depth, count);
    std::uint64_t ms = platform::monotonicMs() - start;
    if (ms == 0)
        ms = 1;
    std::printf("perft %d: %" PRIu64 " nodes, %" PRIu64 " ms, %" PRIu64 " nodes per second (%s)\n", depth, count, ms,
                count * 1000 / ms, fen);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "perft") != 0 && std::strcmp(argv[1], "search") != 0)) {
        std::printf("usage: dvin_bench perft | search\n");
        return 0;
    }
    engine_init();
    if (std::strcmp(argv[1], "perft") == 0) {
        perft_line("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6);
        perft_line("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
        return 0;
    }
    inputPolling = false;
    std::uint64_t start = platform::monotonicMs();
    std::uint64_t nodes = run_search_bench(BENCH_DEPTH);
    std::uint64_t ms = platform::monotonicMs() - start;
    if (ms == 0)
        ms = 1;
    std::printf("search depth %d: %" PRIu64 " ms, %" PRIu64 " nodes per second\n", BENCH_DEPTH, ms, nodes * 1000 / ms);
    std::printf("bench nodes %" PRIu64 "\n", nodes);
    return 0;
}
