// Perft rates (no arguments) or one perft run: posket_bench perft <depth> <fen>.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"
#include "hash.h"
#include "option.h"
#include "perft.h"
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
    if (argc > 1) {
        std::fprintf(stderr, "usage: posket_bench [perft <depth> <fen>]\n");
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
        const std::uint64_t n = perft(c.depth);
        const std::uint64_t ms = platform::monotonicMs() - t0;
        std::printf("perft %s depth %d: %" PRIu64 " nodes, %" PRIu64 " ms, %" PRIu64 " nodes/s\n", c.name, c.depth,
                    n, ms, ms ? n * 1000 / ms : 0);
    }
    // Search: the ten bench positions to one fixed depth.
    static const char* const bench_fens[10] = {
        "1k2r2r/1bq2p2/pn4p1/3pP3/pbpN1P1p/4QN1B/1P4PP/2RR3K b - - 0 1",
        "1r1rq1k1/1p4p1/pNb1pp1p/1pP5/3P4/1PQ5/5PPP/R3R1K1 w - - 0 1",
        "3rbk2/4pp1p/6p1/3PP3/p1PnN1P1/Nn5P/5PBK/1R6 w - - 0 1",
        "4r2k/1pp1n1pp/pb3r2/6Nq/P2P4/2PQ2P1/1R3RKP/2B5 w - - 0 1",
        "1rbr2k1/p1q2p1p/2n1p1p1/1p4Q1/2pPP3/2P3P1/P1B1N1PP/2R2RK1 b - - 0 1",
        "6k1/2rqbrpp/2n2n2/pBpppN2/Pp4P1/2PP3P/1P2QP2/R1B1R1K1 w - - 0 1",
        "1r1r1bk1/1bq2p1p/pn2p1p1/2p1P3/5P2/P1NBB3/1P3QPP/R2R2K1 b - - 0 1",
        "1r1qk1nr/p3ppbp/3p2p1/1pp5/2bPP3/4B1P1/2PQNPBP/R2R2K1 w k - 0 1",
        "8/7p/p2p1kqP/2r1b3/P1B1p1r1/1P6/4QP2/3R1K1R b - - 0 1",
        "1nr2qk1/pb1r1p1p/1b4pP/1p1Bp1B1/4P1Q1/2NR4/P1R2PP1/6K1 w - - 0 1",
    };
    constexpr int kDepth = 4;
    std::uint64_t total = 0;
    for (int i = 0; i < 10; ++i) {
        init_board(bench_fens[i]);
        ply = 0;
        gen();
        si.fixed_time = true;
        max_time = si.time_left = 300000;
        si.bench_mode = true;
        si.check_input = false;
        max_depth = kDepth;
        const std::uint64_t t0 = platform::monotonicMs();
        think(0);
        const std::uint64_t ms = platform::monotonicMs() - t0;
        total += nodes;
        std::printf("search position %d depth %d: %u nodes, %" PRIu64 " ms, %" PRIu64 " nodes/s\n", i + 1, kDepth,
                    nodes, ms, ms ? std::uint64_t(nodes) * 1000 / ms : 0);
    }
    std::printf("bench nodes %" PRIu64 "\n", total);
    return 0;
}
