// Perft speed on fixed positions, and the search bench: the ten test-suite
// positions to a fixed depth. "wendimor_bench test" runs the console test suite.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/perft.h"
#include "board/position.h"
#include "board/tables.h"
#include "diag/diagnostics.h"
#include "hash/hash.h"
#include "protocol/engine.h"

namespace {

constexpr int kBenchDepth = wendimor::kSearchBenchDepth;

void PerftSpeed() {
  using namespace wendimor;
  struct Case {
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
  };
  InitTables();
  std::uint64_t total = 0;
  double seconds = 0;
  for (const Case& c : cases) {
    char fen[128];
    std::strcpy(fen, c.fen);
    ParseFen(fen);
    auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = Perft(c.depth);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += nodes;
    seconds += s;
    std::printf("perft %d %s: %llu nodes, %.0f nodes/s\n", c.depth, c.fen, static_cast<unsigned long long>(nodes),
                s > 0 ? nodes / s : 0.0);
  }
  std::printf("perft total %llu nodes, %.0f nodes/s\n", static_cast<unsigned long long>(total),
              seconds > 0 ? total / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendimor;
  ResizeHashTable(32);
  ResizePawnHashTable(4);
  if (argc > 1 && std::string(argv[1]) == "test") {
    InitTables();
    RunTestSuite();
    return 0;
  }
  PerftSpeed();
  auto start = std::chrono::steady_clock::now();
  std::uint64_t nodes = SearchBench(kBenchDepth);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("search depth %d: %.0f nodes/s\n", kBenchDepth, s > 0 ? nodes / s : 0.0);
  std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
  return 0;
}
