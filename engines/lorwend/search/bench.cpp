#include "search/bench.h"

#include <cstring>
#include <memory>

#include "board/position.h"
#include "io/char_reader.h"
#include "platform/clock.h"
#include "search/root.h"
#include "search/search_state.h"
#include "uci/engine.h"

namespace lorwend {

BenchResult RunSearchBench() {
    static const char* const positions[] = {
        " rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        " r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        " r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        " 2r3k1/5pp1/p3p2p/1p1bP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 25",
        " 8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - - 0 50",
    };
    constexpr unsigned depth = 7;
    AllocateHashTable(HashSizeBytes(16));
    std::memset(HashTable.entries, 0, HashTable.hashBytes);
    std::memset(KillerMoves, 0, sizeof KillerMoves);
    std::memset(HashMoves, 0, sizeof HashMoves);
    stopFlag = 0;
    ponderState = NotPondering;
    auto p = std::make_unique<PositionRecord>();
    BenchResult result;
    const std::uint64_t start = platform::monotonicMs();
    for (const char* fen : positions) {
        StringReader in(fen);
        if (!ParseFen(in, *p)) continue;
        GoLimits limits;
        limits.depthLimit = depth;
        limits.softTimeMs = NoClockMs;
        SearchRoot(*p, limits);
        result.nodes += Stats.nodes;
    }
    result.milliseconds = platform::monotonicMs() - start;
    return result;
}

} // namespace lorwend
