// One build of the library seen from a test that links several: each build's
// adapter is compiled in that build's namespace and settings and turns a
// position given as square lists into the build's own input form, the way its
// engine would. No library header is included here, so the adapters of all
// builds can meet in one program.
#pragma once

#include <cstdint>

namespace tablebase_builds {

// A position: per colour the slots of a square list (entries 0-2 pawns, 3-5
// knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 the king; like men in
// the first entries of their kind, -1 in unused entries).
struct Men {
  int32_t square[2][16];
};

struct Build {
  const char* name;
  bool multiThreaded;
  int blockStateCount;
  int pointlessNameLastTable;
  int datacompOpenForm;  // 0 current, 1 Brint's older open, 2 Torvek's

  uint32_t (*flags)(int table);
  uint64_t (*size)(int table, int side);
  int (*initCache)(uint8_t* buffer, uint32_t size);
  int (*initTablebases)(const char* pathList);
  // The table side's index function, called with the men (list 0 as the
  // white list, list 1 as the black list) in the build's form.
  uint64_t (*index)(int table, int side, const Men& men, int32_t enPassant, int32_t reversed);
  // LookupTablebase of the men's counts in the build's form.
  int (*lookup)(const Men& men);
  int (*probe)(int table, int side, uint64_t index);
  // What an engine does for a position: lookup, colour exchange, registration
  // check, index, probe.
  int (*probePosition)(const Men& men, int sideToMove, int32_t enPassant);
  void (*checkFileSize)(int table, int side, uint64_t entries, const char* name);
  uint64_t (*decompressionBytes)();
};

extern const Build kReferenceBuild;
extern const Build kTarnoBuild;
extern const Build kBrintBuild;
extern const Build kTorvekBuild;

}  // namespace tablebase_builds
