// Command-line tool of the tablebase library: catalogue entries, indices,
// material lookups and an index benchmark.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "index/index_registry.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"
#include "tablebase/signature.h"

namespace tb = TABLEBASE_NS;
namespace h = TABLEBASE_NS::harness;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tablebase_tool info <table>\n"
               "       tablebase_tool index <table> w|b <squares in name order> [ep=<square>] [reversed]\n"
               "       tablebase_tool lookup <material, e.g. krkq>\n"
               "       tablebase_tool bench [positions per side]\n");
  return 2;
}

int tableArgument(const char* text) {
  int t = tb::FindTablebase(text);
  if (t < 0) std::fprintf(stderr, "unknown table %s\n", text);
  return t;
}

int info(const char* name) {
  int t = tableArgument(name);
  if (t < 0) return 1;
  const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[t];
  std::printf("%u %s flags %u%s%s%s size %llu %llu%s\n", d.id, d.name, d.flags,
              (d.flags & tb::kTablebaseSymmetric) ? " symmetric" : "",
              (d.flags & tb::kTablebaseTwoByteEntries) ? " two-byte" : "", (d.flags & tb::kTablebaseSplit) ? " split" : "",
              (unsigned long long)d.size[0], (unsigned long long)d.size[1],
              d.indexFunction[0] ? "" : " (no index functions)");
  return 0;
}

int index(int argc, char** argv) {
  if (argc < 3) return usage();
  int t = tableArgument(argv[0]);
  if (t <= 0) return 1;
  if (tb::TablebaseDescriptors[t].indexFunction[0] == nullptr) {
    std::fprintf(stderr, "%s has no index functions\n", argv[0]);
    return 1;
  }
  int side = std::strcmp(argv[1], "b") == 0 ? 1 : 0;
  std::vector<std::string> squares;
  std::string enPassant;
  int reversed = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strncmp(argv[i], "ep=", 3) == 0)
      enPassant = argv[i] + 3;
    else if (std::strcmp(argv[i], "reversed") == 0)
      reversed = 1;
    else
      squares.push_back(argv[i]);
  }
  h::Material material = h::MaterialOf(t);
  if (squares.size() != material.men.size()) {
    std::fprintf(stderr, "%s needs %zu squares\n", argv[0], material.men.size());
    return 1;
  }
  h::Position position = h::PositionOf(material, squares, enPassant);
  for (const h::Man& man : material.men)
    if (position.at(man) < 0) {
      std::fprintf(stderr, "bad square\n");
      return 1;
    }
  tb::BuildEnumerationTables();
  uint64_t i = h::IndexOf(t, side, position, reversed);
  std::printf("%s: index %llu of %llu%s\n", h::Describe(material, position, side).c_str(), (unsigned long long)i,
              (unsigned long long)tb::TablebaseDescriptors[t].size[side],
              h::IsLegal(material, position, side) ? "" : " (not a legal position)");
  return 0;
}

int lookup(const char* material) {
  tb::BuildSignatureTree();
  for (int t = 1; t < tb::kTablebaseCount; ++t) tb::EnterTablebaseSignatures(t);
  tb::TablebaseSignature signature;
  tb::ParseTablebaseName(material, &signature);
  int t = tb::LookupTablebase(signature);
  if (t == 0)
    std::printf("%s: no table\n", material);
  else
    std::printf("%s: %d (%s%s)\n", material, t, tb::TablebaseDescriptors[t < 0 ? -t : t].name,
                t < 0 ? ", colours reversed" : "");
  return 0;
}

int bench(int positionsPerSide) {
  tb::BuildEnumerationTables();
  for (const tb::IndexClass& indexClass : tb::IndexClasses()) {
    struct Sample {
      tb::TablebaseIndexFunction f;
      h::Position position;
    };
    std::vector<Sample> samples;
    for (const tb::IndexFunctionEntry& entry : indexClass.members()) {
      int t = tb::FindTablebase(entry.name);
      h::Material material = h::MaterialOf(t);
      for (int side = 0; side < 2; ++side) {
        h::PositionSampler sampler(material, side, 12345 + t);
        for (int n = 0; n < positionsPerSide; ++n)
          samples.push_back({tb::TablebaseDescriptors[t].indexFunction[side], sampler.next()});
      }
    }
    if (samples.empty()) continue;
    uint64_t checksum = 0, calls = 0;
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
      for (const Sample& s : samples)
        checksum += s.f(&s.position.list[0], &s.position.list[1], s.position.enPassant, 0);
      calls += samples.size();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.5);
    std::printf("%s: %.1f million index calls per second (checksum %llu)\n", indexClass.description,
                calls / seconds / 1e6, (unsigned long long)(checksum & 0xffff));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "info" && argc == 3) return info(argv[2]);
  if (command == "index") return index(argc - 2, argv + 2);
  if (command == "lookup" && argc == 3) return lookup(argv[2]);
  if (command == "bench") return bench(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 2000);
  return usage();
}
