#include "search/bench.h"

#include <memory>

#include "app/console_io.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "platform/clock.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/transposition.h"

namespace torvek {

BenchResult RunSearchBench(const std::function<void(const std::string&, std::uint64_t)>& perPosition)
{
    static const char* const positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2r3k1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/2R3K1 b - - 0 20",
        "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    };
    const EngineSettings saved = Settings;
    Settings = EngineSettings{};
    Settings.OpeningsBook = false;
    ApplyPieceValues();
    HashTable.Allocate();
    AllocateEvalCache();
    AllocatePawnCache();
    auto position = std::make_unique<Position>();
    SearchState search(*position);
    search.thinkingOutput = false;
    search.ponderEnabled = false;
    BenchResult result;
    const std::uint64_t start = platform::monotonicMs();
    for (const char* fen : positions) {
        position->SetFen(fen);
        HashTable.Clear();
        EvalCache.Clear();
        PawnCache.Clear();
        Timing.Clear();
        search.mode = ModeNormal;
        search.maxDepth = BenchDepth;
        search.nodeLimit = 0;
        search.rootMoveCount = 0;
        search.gameResult = 0;
        search.stopwatch.Restart();
        Move move = 0;
        search.Think(move, *position);
        result.nodes += Stats.nodes;
        if (perPosition) perPosition(fen, Stats.nodes);
    }
    result.milliseconds = platform::monotonicMs() - start;
    Settings = saved;
    ApplyPieceValues();
    return result;
}

} // namespace torvek
