// Perft rates for fixed positions; "perft <depth> <fen>" prints one count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_search.h"
#include "endgame.h"
#include "tests/perft.h"

namespace {

struct Case {
  const char* name;
  const char* fen;
  int depth;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "perft") {
    std::string fen;
    for (int i = 3; i < argc; ++i) fen += (i > 3 ? " " : "") + std::string(argv[i]);
    int depth = std::atoi(argv[2]);
    std::printf("Nodes at depth %d = %llu\n", depth,
                static_cast<unsigned long long>(oskal::testing::PerftFromFen(fen.c_str(), depth)));
    return 0;
  }
  const Case cases[] = {
      {"start", oskal::kStartFen, 5},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
  };
  {
    // Start-up inflation of the ending tables ("Oskal.dat" beside this program).
    auto start = std::chrono::steady_clock::now();
    std::string message;
    bool ok = oskal::LoadEndingTables(oskal::ProgramFolder(), message) == oskal::EndingLoadStatus::kOk;
    std::printf("ending tables: %s in %.3f s\n", ok ? "inflated" : message.c_str(), Seconds(start));
  }
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = oskal::testing::PerftFromFen(c.fen, c.depth);
    double s = Seconds(start);
    std::printf("perft %s depth %d: %llu nodes, %.3f s, %.0f nodes/s\n", c.name, c.depth,
                static_cast<unsigned long long>(nodes), s, s > 0 ? nodes / s : 0.0);
  }
  std::uint64_t nodes = oskal::SearchBench([](const std::string& line) { std::printf("search %s\n", line.c_str()); });
  std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
  return 0;
}
