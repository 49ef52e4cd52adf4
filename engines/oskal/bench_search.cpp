#include "bench_search.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "brd_list.h"
#include "endgame.h"
#include "eval.h"

namespace oskal {

namespace {

constexpr int kBenchDepth = 7;
const char* const kBenchFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/2R3K1 b - - 0 1",
};

}  // namespace

std::uint64_t SearchBench(const std::function<void(const std::string&)>& line) {
  // The program searches with its ending tables ("Oskal.dat" beside it).
  if (!EndingTablesLoaded()) {
    std::string message;
    LoadEndingTables(ProgramFolder(), message);
  }
  HashTable().SetSize(16);
  HashTable().NewGeneration(true);
  PawnCache().Clear();
  EvalCache().Clear();
  ClearMovesInProgress();
  std::uint64_t total = 0;
  for (const char* fen : kBenchFens) {
    auto driver = std::make_unique<TChessBoardList>();
    bool white = true;
    if (!driver->SetupPosition(fen, white)) continue;
    auto start = std::chrono::steady_clock::now();
    driver->StartSearch(-1, -1, false, false, !white, 0, kBenchDepth);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint32_t nodes = driver->TotalNodes();
    total += nodes;
    char text[160];
    std::snprintf(text, sizeof text, "depth %d %10u nodes %7.3f s %10.0f nodes/s %s", kBenchDepth, nodes, seconds,
                  seconds > 0 ? nodes / seconds : 0.0, MoveText(driver->pv.Get(0)).c_str());
    line(text);
  }
  return total;
}

}  // namespace oskal
