#include "search/search_bench.h"

#include <cstdio>

#include "board/position_text.h"
#include "platform/console.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/split_search.h"
#include "search/time_control.h"
#include "tarno_support/timer.h"

namespace tarno {

namespace {

const char* const kBenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 11",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN5/PPP2PPP/R2Q1RK1 w - - 0 12",
    "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6PP/5PK1/r7 w - - 0 40",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "4r1k1/p4ppp/1p6/2p5/2P5/1P4P1/P4P1P/3R2K1 w - - 0 25",
    "8/8/1p1k4/p1p5/P1P5/1P2K3/8/8 w - - 0 45",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 0 13",
    "3r2k1/pp3ppp/2p5/8/2P1n3/1P3N2/P4PPP/3R2K1 b - - 0 22",
    "r1bqk2r/ppp2ppp/2n5/3np3/1bB5/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 6",
    "8/3k4/8/3K4/3P4/8/8/8 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/2b1q3/4P1b1/2NP1N2/PPP1BPPP/R2QK2R w KQ - 0 10",
    "rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3",
};

} // namespace

BenchResult RunSearchBench(int depth, bool verbose, int threads)
{
    PonderSearch& s = SearchPool(0);
    bool output = searchSettings.outputEnabled;
    int cpus = searchSettings.cpuCount, book = searchSettings.maxBookPly, multi = searchSettings.multiPV;
    searchSettings.outputEnabled = false;
    searchSettings.cpuCount = 1;
    searchSettings.maxBookPly = 0;
    searchSettings.multiPV = 1;
    const auto restriction = searchMoves;  // a bench searches every root move
    s.ClearSearchMoves(false);
    int hash = s.hashMegabytes;
    s.SetHashSize(kBenchHashMegabytes);
    s.ClearHash();
    BenchResult result;
    std::int64_t start = tarno_support::Timer::WallMs();
    for (const char* fen : kBenchPositions) {
        s.SetPosition(fen);
        s.SetMaxDepth(depth);
        s.ClearStop();
        if (threads > 1)
            ThinkWithWorkers(s, threads);
        else
            s.Think();
        std::int64_t n = s.TotalNodes();
        result.nodes += n;
        if (verbose) {
            std::printf("%-80s %s %lld\n", fen, MoveToText(s.rootMoves.moves[0].move).Text(),
                        static_cast<long long>(n));
            platform::flushOutput();
        }
    }
    result.milliseconds = tarno_support::Timer::WallMs() - start;
    s.SetHashSize(hash);
    searchMoves = restriction;
    searchSettings.outputEnabled = output;
    searchSettings.cpuCount = cpus;
    searchSettings.maxBookPly = book;
    searchSettings.multiPV = multi;
    return result;
}

} // namespace tarno
