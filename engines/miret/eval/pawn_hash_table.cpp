#include "eval/pawn_hash_table.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <new>

namespace miret {

namespace {
uint64_t widen(int32_t v) { return uint64_t(int64_t(v)); }
}  // namespace

uint64_t pawnEntryCheck(uint64_t pawnKey, const PawnHashEntry& e) {
  uint64_t x = pawnKey ^ e.passedPawns;
  for (const PawnColourData& c : e.colour) {
    x ^= c.pawnAttacks ^ c.spare;
    x ^= widen(c.structureMg) ^ widen(c.structureEg) ^ widen(c.shelterMg) ^ widen(c.shelterEg);
    x ^= widen(c.farWing[0]) ^ widen(c.farWing[1]);
  }
  return x;
}

PawnHashTable::PawnHashTable() { allocate(DefaultEntries); }

void PawnHashTable::allocate(uint32_t count) {
  entries.reset();
  size = 0;
  occupied = 0;
  if (count <= MaxEntries) entries.reset(new (std::nothrow) PawnHashEntry[count]);
  if (!entries) {
    std::cerr << "Insuficient memory allocating " << count << " positions" << std::endl;
    count = FallbackEntries;
    entries.reset(new (std::nothrow) PawnHashEntry[count]);
    if (!entries) std::exit(-1);
  }
  size = count;
}

void PawnHashTable::resize(uint32_t megabytes) { allocate(uint32_t(uint64_t(megabytes) * 1048576 / EntryBytes)); }

void PawnHashTable::clear() {
  for (uint32_t i = 0; i < size; ++i) entries[i] = PawnHashEntry{};
  accesses = hits = collisions = occupied = 0;
}

// An all-zero entry only matches a zero key, which a position never has (its kings are keyed).
const PawnHashEntry* PawnHashTable::probe(uint64_t pawnKey) const {
  const PawnHashEntry& e = entries[uint32_t(pawnKey) % size];
  return pawnEntryCheck(pawnKey, e) == e.check ? &e : nullptr;
}

void PawnHashTable::store(uint64_t pawnKey, const PawnHashEntry& data) {
  PawnHashEntry& e = entries[uint32_t(pawnKey) % size];
  e = data;
  e.check = pawnEntryCheck(pawnKey, data);
}

void PawnHashTable::printStatistics(std::ostream& out) const {
  float hitRate = hits ? float(double(hits) / double(accesses) * 100.0) : 0.0f;
  float occupation = float(double(occupied) / double(size) * 100.0);
  std::ios::fmtflags flags = out.flags();
  std::streamsize precision = out.precision();
  out << "# PAWN TTABLE ACCESS" << std::endl;
  out << "#  size         " << std::setw(9) << size << std::endl;
  out << "#  access       " << std::setw(9) << accesses << std::endl;
  out << std::defaultfloat << std::setprecision(2);
  out << "#  hits         " << std::setw(9) << hits << " " << hitRate << "%" << std::endl;
  out << "#  colisions    " << std::setw(9) << collisions << std::endl;
  out << "#  occupation   " << std::setw(9) << occupied << "/" << size << " " << occupation << "%" << std::endl;
  out.flags(flags);
  out.precision(precision);
}

}  // namespace miret
