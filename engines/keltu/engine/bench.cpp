#include "engine/bench.h"

#include <cstdint>

#include "engine/engine.h"
#include "platform/clock.h"

namespace keltu {

namespace {

const char* const benchPositions[8] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/3R3p/7P/6P1/r4PK1/8 b - - 0 40",
    "8/8/4k3/3p4/3P1K2/8/8/8 w - - 0 60",
};

} // namespace

std::uint64_t runBench(int depth, const std::function<void(const BenchResult&)>& report) {
    initGlobals();
    Engine engine;
    SearchState& s = *engine.searchState;
    engine.setPost(0);
    engine.setDepth(depth);
    engine.setBookEnabled(0);
    s.limitStrength = 0;
    std::uint64_t total = 0;
    for (const char* fen : benchPositions) {
        engine.setPositionFen(fen);
        engine.clearHash();
        s.hash.initialise();
        s.pollInterval = SearchState::pollsOff;
        const std::uint64_t start = platform::monotonicMs();
        think(s, engine.game);
        const std::int64_t ms = static_cast<std::int64_t>(platform::monotonicMs() - start);
        total += static_cast<std::uint64_t>(s.nodes);
        report(BenchResult{depth, s.nodes, ms, ms > 0 ? s.nodes * 1000 / ms : 0});
    }
    return total;
}

} // namespace keltu
