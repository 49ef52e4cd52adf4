// Perft rates and the pinned search (no arguments), one perft run
// (posket_bench perft <depth> <fen>) or the full "bench" command (posket_bench bench).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench.h"
#include "board.h"
#include "hash.h"
#include "option.h"
#include "protocol.h"
#include "search.h"
#include "platform/clock.h"

using namespace posket;

int main(int argc, char** argv)
{
    OptionStart();
    GenInit();
    init_ttable(2);
    if (argc >= 4 && std::strcmp(argv[1], "perft") == 0) {
        std::string text;
        for (int i = 3; i < argc; ++i) text += (i > 3 ? " " : "") + std::string(argv[i]);
        init_board(text.c_str());
        start_perft(std::atoi(argv[2]));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "bench") == 0) {
        bench();
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: posket_bench [perft <depth> <fen> | bench]\n");
        return 2;
    }
    struct Case {
        const char* name;
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        const std::uint64_t t0 = platform::monotonicMs();
        const std::uint64_t n = static_cast<std::uint64_t>(perft(c.depth));
        const std::uint64_t ms = platform::monotonicMs() - t0;
        std::printf("perft %s depth %d: %" PRIu64 " nodes, %" PRIu64 " ms, %" PRIu64 " nodes/s\n", c.name, c.depth,
                    n, ms, ms ? n * 1000 / ms : 0);
    }
    // Search: the ten bench positions to one fixed depth.
    constexpr int kDepth = 4;
    std::uint64_t total = 0;
    for (int i = 0; i < 10; ++i) {
        init_board(BTestPosition[i]);
        const std::uint64_t t0 = platform::monotonicMs();
        think_to_depth(kDepth);
        const std::uint64_t ms = platform::monotonicMs() - t0;
        total += nodes;
        std::printf("search position %d depth %d: %u nodes, %" PRIu64 " ms, %" PRIu64 " nodes/s\n", i + 1, kDepth,
                    nodes, ms, ms ? std::uint64_t(nodes) * 1000 / ms : 0);
    }
    std::printf("bench nodes %" PRIu64 "\n", total);
    return 0;
}
