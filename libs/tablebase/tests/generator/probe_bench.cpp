// Probes per second over the generated kqkr, krpk and kpkp tables: random
// indices with every block cached, and with a cache of eight blocks, from the
// plain and from the compressed files. Prints; never fails on a time.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace tb = TABLEBASE_NS;

namespace {

double probesPerSecond(const std::vector<std::pair<int, uint64_t>>& sides, int rounds, uint64_t* sink) {
  std::mt19937_64 random(7);
  const auto start = std::chrono::steady_clock::now();
  uint64_t probes = 0;
  for (int r = 0; r < rounds; ++r)
    for (auto [table, sizes] : sides) {
      (void)sizes;
      for (int side = 0; side < 2; ++side) {
        const uint64_t size = tb::TablebaseDescriptors[table].size[side];
        for (int k = 0; k < 1000; ++k, ++probes) *sink += tb::ProbeTablebase(table, side, random() % size);
      }
    }
  return probes / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : TABLEBASE_GENERATED_TABLES;
  std::vector<std::pair<int, uint64_t>> sides;
  for (const char* name : {"kqkr", "krpk", "kpkp"}) sides.push_back({tb::FindTablebase(name), 0});
  uint64_t sink = 0;
  for (const char* form : {"plain", "compressed"}) {
    const std::string path = folder + "/" + form;
    if (tb::InitTablebases(path.c_str()) != 4) {
      std::fprintf(stderr, "no generated tables in %s\n", path.c_str());
      return 1;
    }
    std::vector<uint8_t> large(64u << 20), small(8 * tb::kTablebaseBucketBytes);
    tb::InitTablebaseCache(large.data(), static_cast<uint32_t>(large.size()));
    probesPerSecond(sides, 200, &sink);  // load every block
    std::printf("%-10s every block cached: %12.0f probes/s\n", form, probesPerSecond(sides, 500, &sink));
    tb::InitTablebaseCache(small.data(), static_cast<uint32_t>(small.size()));
    std::printf("%-10s cache of 8 blocks:  %12.0f probes/s\n", form, probesPerSecond(sides, 5, &sink));
    tb::InitTablebaseCache(nullptr, 0);
  }
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
  return 0;
}
