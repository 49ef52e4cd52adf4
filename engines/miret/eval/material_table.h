#pragma once
// Material balance, game phase and evaluation profile for every combination of piece
// counts reachable without promotions, built once and then only read.
#include <cstdint>
#include <memory>
#include <ostream>

namespace miret {

// Piece counts of one side, within the table's ranges.
struct MaterialCounts {
  int pawns = 0, knights = 0, bishops = 0, rooks = 0, queens = 0;
};

struct MaterialEntry {
  int32_t value;    // balance from the side to move's view, or a code of 1,000,000 and up
  int32_t phase;    // 0 all pieces .. 256 bare kings
  int32_t profile;  // evaluation profile id 0..11
};
static_assert(sizeof(MaterialEntry) == 12, "the table keeps its 5,668,704 bytes");

constexpr int32_t DrawCode = 1000100;
constexpr int32_t CodeBase = 1000000;

// Phase from the piece counts of both sides; negative after promotions.
int32_t gamePhase(const MaterialCounts& a, const MaterialCounts& b);

class MaterialTable {
 public:
  static constexpr int Size = 472392;

  MaterialTable();
  static int index(const MaterialCounts& s, const MaterialCounts& o, int oppositeBishops);
  // Fills every entry.
  void build();
  // Compares every entry with its colour mirror; on the first mismatch prints both
  // count lines and values and ends the process with exit code 0.
  void verify(std::ostream& out) const;

  const MaterialEntry& operator[](int i) const { return entries[size_t(i)]; }
  MaterialEntry& operator[](int i) { return entries[size_t(i)]; }

 private:
  std::unique_ptr<MaterialEntry[]> entries;
};

}  // namespace miret
