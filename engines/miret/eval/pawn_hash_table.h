#pragma once
// Results of the pawn evaluation per pawn structure, checked by an XOR word.
#include <cstdint>
#include <memory>
#include <ostream>

#include "board/bitboard.h"

namespace miret {

struct PawnColourData {
  Bitboard pawnAttacks = 0;
  Bitboard spare = 0;  // always empty
  int32_t structureMg = 0, structureEg = 0;
  int32_t shelterMg = 0, shelterEg = 0;
  int32_t farWing[2] = {0, 0};
};

struct PawnHashEntry {
  uint64_t check = 0;
  Bitboard passedPawns = 0;
  PawnColourData colour[2];
};

// The pawn key XOR every other quantity of the entry (scores sign-extended).
uint64_t pawnEntryCheck(uint64_t pawnKey, const PawnHashEntry& entry);

class PawnHashTable {
 public:
  static constexpr uint32_t EntryBytes = 96;
  static constexpr uint32_t DefaultEntries = 174762;   // 16 MB
  static constexpr uint32_t FallbackEntries = 43690;   // 4 MB
  // The largest table the commands ask for, 4096 MB; a larger request is refused.
  static constexpr uint32_t MaxEntries = uint32_t(uint64_t(4096) * 1048576 / EntryBytes);
  static_assert(sizeof(PawnHashEntry) == EntryBytes);

  PawnHashTable();
  virtual ~PawnHashTable() = default;
  virtual void printStatistics(std::ostream& out) const;

  void resize(uint32_t megabytes);
  void clear();
  // The entry for the key when its check word matches, else null.
  const PawnHashEntry* probe(uint64_t pawnKey) const;
  void store(uint64_t pawnKey, const PawnHashEntry& data);

  uint32_t size = 0;
  uint32_t occupied = 0;
  uint32_t accesses = 0;
  uint32_t hits = 0;
  uint32_t collisions = 0;

 private:
  // Allocates count entries, falling back to 4 MB; ends the process when that fails too.
  void allocate(uint32_t count);
  std::unique_ptr<PawnHashEntry[]> entries;
};

}  // namespace miret
