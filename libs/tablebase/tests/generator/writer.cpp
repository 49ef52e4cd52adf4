#include <atomic>
#include <cstdio>
#include <thread>

#include "generator.h"
#include "tablebase/catalogue.h"
#include "tools/block_compressor.h"

namespace TABLEBASE_NS::generator {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

namespace {

std::string sidePath(const std::string& folder, int table, int side) {
  return folder + "/" + TablebaseDescriptors[table].name + (side == 0 ? ".nbw" : ".nbb");
}

int sidesOf(int table) { return (TablebaseDescriptors[table].flags & kTablebaseSymmetric) ? 1 : 2; }

std::vector<uint8_t> bytesOf(const std::vector<int8_t>& stored) {
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(stored.data()),
                              reinterpret_cast<const uint8_t*>(stored.data()) + stored.size());
}

void mustWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!WriteFile(path, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

void WritePlainFiles(const Solution& solution, const std::vector<int>& tables, const std::string& folder) {
  for (int t : tables)
    for (int s = 0; s < sidesOf(t); ++s) mustWrite(sidePath(folder, t, s), bytesOf(solution.stored(t, s)));
}

void WriteCompressedFiles(const Solution& solution, const std::vector<int>& tables, const std::string& folder,
                          int threads) {
  std::vector<std::pair<int, int>> sides;
  for (int t : tables)
    for (int s = 0; s < sidesOf(t); ++s) sides.push_back({t, s});
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < sides.size();) {
      auto [t, s] = sides[i];
      mustWrite(sidePath(folder, t, s) + ".emd", tools::CompressFile(bytesOf(solution.stored(t, s))).bytes);
    }
  };
  std::vector<std::thread> pool;
  for (int k = 1; k < threads; ++k) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
}

}  // namespace TABLEBASE_NS::generator
