// Solves every ending of three and four men and writes the table files:
// plain ones into <folder>/plain, compressed copies into <folder>/compressed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generator.h"

namespace g = TABLEBASE_NS::generator;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tablebase_generate <folder> [threads]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
  std::filesystem::create_directories(folder + "/plain");
  std::filesystem::create_directories(folder + "/compressed");
  const auto start = std::chrono::steady_clock::now();
  g::Solution solution;
  solution.solveAll(threads);
  const auto solved = std::chrono::steady_clock::now();
  g::WritePlainFiles(solution, g::ThreeAndFourMenTables(), folder + "/plain");
  g::WriteCompressedFiles(solution, g::ThreeAndFourMenTables(), folder + "/compressed", threads);
  const auto written = std::chrono::steady_clock::now();
  std::printf("solved in %.1f s, written in %.1f s\n", std::chrono::duration<double>(solved - start).count(),
              std::chrono::duration<double>(written - solved).count());
  return 0;
}
