// Probes per second of the multi-threaded builds with 1, 2, 4 and 8 threads,
// over the generated three- and four-man tables (compressed files, a cache
// of 1 MiB, random indices). Prints; never fails on a time.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "build_adapter.h"

namespace tablebase_builds {
namespace {

constexpr int kLastFourMenTable = 35;
constexpr int kProbesPerThread = 200000;

double probesPerSecond(const Build& build, int threads) {
  std::vector<std::thread> pool;
  std::vector<uint64_t> sinks(threads);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < threads; ++k)
    pool.emplace_back([&build, &sinks, k] {
      std::mt19937_64 random(17 + k);
      uint64_t sink = 0;
      for (int n = 0; n < kProbesPerThread; ++n) {
        const int table = 1 + static_cast<int>(random() % kLastFourMenTable);
        const int side = static_cast<int>(random() % 2);
        const uint64_t size = build.size(table, side);
        sink += static_cast<uint64_t>(build.probe(table, side, random() % size));
      }
      sinks[k] = sink;
    });
  for (std::thread& thread : pool) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double{kProbesPerThread} * threads / seconds;
}

}  // namespace
}  // namespace tablebase_builds

int main(int argc, char** argv) {
  using namespace tablebase_builds;
  const std::string folder = std::string(argc > 1 ? argv[1] : TABLEBASE_GENERATED_TABLES "/compressed");
  for (const Build* build : {&kTarnoBuild, &kBrintBuild}) {
    std::vector<uint8_t> cache(1u << 20);
    build->initCache(cache.data(), static_cast<uint32_t>(cache.size()));
    if (build->initTablebases(folder.c_str()) != 4) {
      std::printf("no generated tables in %s\n", folder.c_str());
      return 1;
    }
    for (int threads : {1, 2, 4, 8})
      std::printf("%s build, %d thread%s: %.0f probes/s\n", build->name, threads, threads == 1 ? "" : "s",
                  probesPerSecond(*build, threads));
    build->initCache(nullptr, 0);
    build->initTablebases(nullptr);
  }
  return 0;
}
