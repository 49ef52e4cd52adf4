// Benchmark: ten fixed positions searched to a fixed depth with one thread;
// total nodes and nodes per second, then the signature line "bench nodes N".
#include <cstdio>

#include "app/uci.h"
#include "platform/clock.h"
#include "search/search_statistics.h"

int main() {
  using namespace miret;
  constexpr int Depth = 11;
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 12",
      "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
  };
  UciEngine engine;
  SearchWorker& worker = *engine.mainWorker;
  worker.protocolOutput = true;
  engine.protocol->post = false;
  uint64_t totalNodes = 0, totalMs = 0;
  for (const char* fen : fens) {
    engine.newGame();
    engine.setPosition(fen);
    worker.moveTime = 0;
    worker.depthLimit = Depth;
    worker.infinite = false;
    worker.stopRequested = false;
    worker.previousScore = 0;
    uint64_t start = platform::monotonicMs();
    worker.think(*engine.position->sideToMove);
    uint64_t elapsed = platform::monotonicMs() - start;
    uint64_t nodes = engine.nodeCount();
    totalNodes += nodes;
    totalMs += elapsed;
    std::printf("depth %d %s: %llu nodes, %llu ms\n", Depth, fen, static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(elapsed));
  }
  std::printf("search: %llu nodes in %llu ms, %.0f nodes per second\n", static_cast<unsigned long long>(totalNodes),
              static_cast<unsigned long long>(totalMs), totalMs ? double(totalNodes) * 1000.0 / double(totalMs) : 0.0);
  // The search's signature: the same positions and depth give the same count
  // until a change alters the tree.
  std::printf("bench nodes %llu\n", static_cast<unsigned long long>(totalNodes));
}
