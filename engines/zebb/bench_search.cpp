#include "game.h"
#include "hash.h"
#include "kpk.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

namespace {
const char* const kBenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 25",
    "8/5pk1/6p1/8/3P4/5PK1/8/8 w - - 0 40",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - - 0 12",
};
} // namespace

std::uint64_t BenchSearch(int depth) {
    int size = 16;
    HashFree();
    HashInit(size);
    if (!KpkBuilt) BuildKpk();
    std::uint64_t total = 0;
    for (const char* fen : kBenchPositions) {
        // Killers, hints and the other kernel state start afresh for each position.
        ResetKernel();
        EngineState = 0;
        SetBoardFromFen(fen);
        EngineState = 1;
        EngineSide = SideToMove;
        MaxDepth[0] = MaxDepth[1] = depth;
        TimeMode = 2;
        BaseTime = 1000000000;
        WeakLevel = 0;
        AllotTime();
        Think();
        total += NodeTotal();
    }
    EngineState = 0;
    return total;
}

} // namespace zebb
