// Perft speed on fixed positions; prints nodes per second.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "board/perft.h"
#include "board/position.h"
#include "board/tables.h"
#include "hash/hash.h"

int main() {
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
  return 0;
}
