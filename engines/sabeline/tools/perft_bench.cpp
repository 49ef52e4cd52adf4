// Perft speed over fixed positions: prints nodes and nodes per second.
#include <cinttypes>
#include <cstdio>

#include "board/board.h"
#include "eval/weights.h"
#include "moves/movegen.h"
#include "moves/perft.h"
#include "platform/clock.h"

using namespace sabeline;

int main()
{
    init_tables_once();
    init_eval_tables();
    reset_history();
    struct Case {
        const char* name;
        const char* fen;
        int depth;
    } cases[] = {
        {"start", START_FEN, 5},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        std::uint64_t start = platform::monotonicMs();
        std::uint64_t nodes = perft(c.depth);
        std::uint64_t ms = platform::monotonicMs() - start;
        if (ms == 0)
            ms = 1;
        std::printf("perft %d %s: %" PRIu64 " nodes, %" PRIu64 " ms, %" PRIu64 " nodes per second\n", c.depth, c.name,
                    nodes, ms, nodes * 1000 / ms);
    }
    return 0;
}
