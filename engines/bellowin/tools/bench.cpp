// Perft speed (start position to depth 5, Kiwipete to depth 4) and the fixed-depth search bench.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "io/log_sink.h"
#include "moves/movegen.h"
#include "platform/clock.h"
#include "search/bench.h"
#include "search/tables.h"
#include "uci/options.h"

using namespace bellowin;

int main(int argc, char** argv) {
    const bool perftOnly = argc > 1 && std::strcmp(argv[1], "perft") == 0;
    const bool searchOnly = argc > 1 && std::strcmp(argv[1], "search") == 0;
    if (!searchOnly) {
        const char* fens[2] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                               "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
        const int depths[2] = {5, 4};
        for (int i = 0; i < 2; ++i) {
            Board board;
            readFen(board, fens[i]);
            std::printf("perft %s\n", fens[i]);
            perft(board, depths[i], consoleSink());
        }
    }
    if (!perftOnly) {
        buildEvaluationTables(EngineSettings{});
        buildKingAttackTables();
        buildEndgameTable();
        resizeTable(std::size_t{16} << 20);
        const std::uint64_t start = platform::monotonicMs();
        const std::uint64_t nodes = benchNodes(kBenchDepth, true);
        const std::uint64_t ms = platform::monotonicMs() - start;
        std::printf("%" PRIu64 " ms, %" PRIu64 " nodes per second\n", ms, ms ? nodes * 1000 / ms : 0);
        std::printf("bench nodes %" PRIu64 "\n", nodes);
    }
    return 0;
}
