// Benchmark: perft of fixed positions with nodes per second (run by engines/miret/bench).
#include <cstdio>
#include <iostream>

#include "board/fen_reader.h"
#include "board/position.h"
#include "eval/evaluator.h"
#include "moves/perft.h"
#include "platform/clock.h"

int main() {
  using namespace miret;
  struct Case {
    const char* fen;
    int depth;
  } cases[] = {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
               {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4}};
  Position position;
  uint64_t buildStart = platform::monotonicMs();
  Evaluator evaluator;
  evaluator.initialise();
  std::printf("evaluator start-up (material table build and check): %llu ms\n",
              static_cast<unsigned long long>(platform::monotonicMs() - buildStart));
  for (const Case& c : cases) {
    FenReader reader(c.fen);
    position.setUpFrom(reader);
    PerftCounters counters;
    uint64_t start = platform::monotonicMs();
    perftCount(*position.sideToMove, c.depth, counters);
    uint64_t elapsed = platform::monotonicMs() - start;
    std::printf("perft %d %s: %llu nodes, %llu ms, %.0f nodes per second\n", c.depth, c.fen,
                static_cast<unsigned long long>(counters.nodes), static_cast<unsigned long long>(elapsed),
                elapsed ? double(counters.nodes) * 1000.0 / double(elapsed) : 0.0);
  }
}
