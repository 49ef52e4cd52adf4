#include "search/bench.h"

#include <cinttypes>
#include <cstdio>

#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tables.h"
#include "uci/options.h"

namespace bellowin {

namespace {

class QuietObserver : public SearchObserver {
public:
    int poll() override { return 0; }
    void start(std::uint32_t) override {}
    void progress(std::uint32_t, int, int, int, std::uint64_t, int) override {}
    void bestMove(Move m, Move) override { best = m; }
    void principalVariation(std::uint32_t, int, int, int, std::uint64_t, const Move*, int) override {}
    Move best = 0;
};

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 1",
    "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/3R2K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
};

}  // namespace

std::uint64_t benchNodes(int depth, bool report) {
    buildEvaluationTables(EngineSettings{});
    std::uint64_t total = 0;
    for (const char* fen : kPositions) {
        clearTable();
        clearMaterialTable();
        resizePawnTable(1);
        Board b;
        clear(b);
        readFen(b, fen);
        SearchPosition p;
        p.setUp(b);
        p.limits.depth = static_cast<std::uint32_t>(depth);
        QuietObserver observer;
        p.observer = &observer;
        std::uint64_t nodes = 0;
        searchRoot(p, &nodes);
        total += nodes;
        if (report) std::printf("%-72s %" PRIu64 "\n", fen, nodes);
    }
    return total;
}

}  // namespace bellowin
