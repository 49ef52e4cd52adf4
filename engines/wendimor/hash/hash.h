// Position keys, the main hash table and the pawn hash table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/move.h"
#include "board/tables.h"

namespace wendimor {

inline constexpr int kHashNothing = 11000;
inline constexpr int kMateBound = 9800;
enum HashType { kExact = 0, kUpperBound = 1, kLowerBound = 2 };

struct HashEntry {
  u64 key;
  u64 occupancy;
  std::uint32_t depth_type;  // depth bits 0-9, type bits 10-15, both signed
  std::int32_t score;
  Move move;
  std::uint32_t search;  // hash_search when it was stored; fills the padding
};

struct PawnHashEntry {
  u64 key;
  u64 black_pawn_attacks, white_pawn_attacks, white_safe_squares, black_safe_squares, open_files,
      white_rook_targets, black_rook_targets, black_passed, white_passed;
  std::int32_t black_pawn_score, white_pawn_score;
};

// Pawn-structure results of the evaluation, as kept in the pawn table.
struct PawnInfo {
  u64 black_pawn_attacks, white_pawn_attacks, white_safe_squares, black_safe_squares, open_files,
      white_rook_targets, black_rook_targets, black_passed, white_passed;
  std::int32_t black_pawn_score, white_pawn_score;
};

struct HashCounters {
  std::uint64_t probes, hits, cutoffs, used, replacements;
  std::uint64_t pawn_probes, pawn_hits, pawn_stores, pawn_cutoffs;
};

inline constexpr int kEntryBytes = 40;
inline constexpr int kPawnEntryBytes = 88;
static_assert(sizeof(HashEntry) == kEntryBytes);

// A table of entries in one block whose pages are all mapped when it is made,
// so a large table is set in seconds and no first touch falls in a search.
template <typename Entry>
class EntryTable {
 public:
  // `count` copies of `blank`; false (the table as it was) when memory is short.
  bool Make(std::uint64_t count, const Entry& blank);

  bool empty() const { return count_ == 0; }
  std::uint64_t size() const { return count_; }
  Entry& operator[](std::uint64_t i) { return entries_.get()[i]; }
  const Entry& operator[](std::uint64_t i) const { return entries_.get()[i]; }
  Entry* begin() { return entries_.get(); }
  Entry* end() { return entries_.get() + count_; }

 private:
  struct Free {
    void operator()(Entry* p) const;
  };
  std::unique_ptr<Entry, Free> entries_;
  std::uint64_t count_ = 0;
};

extern EntryTable<HashEntry> HashTable;
extern EntryTable<PawnHashEntry> PawnHashTable;
extern std::uint64_t hash_entries, pawn_hash_entries;
extern int hash_score;
extern HashCounters hash_counters;
// The number of the running search (AgeHashTable counts it; past 2^32 - 1 it
// starts again at 1).
extern std::uint32_t hash_search;
extern PawnInfo pawn_info;

// The stored depth field.
int EntryDepth(const HashEntry& e);
// The depth as probes and stores see it: a depth of 0 or more loses one per
// search started since the entry was stored, down to -1 (empty).
int AgedDepth(const HashEntry& e);
int EntryType(const HashEntry& e);
void SetEntryDepthType(HashEntry& e, int depth, int type);

u64 ComputeKey();
u64 ComputePawnKey();
u64 UpdateKey(const Move& move);
void UpdatePawnKey(const Move& move);

// Entry counts for a size in megabytes (at least one entry).
std::uint64_t HashEntriesFor(std::uint64_t megabytes);
std::uint64_t PawnHashEntriesFor(std::uint64_t megabytes);
// Allocate and clear; false (previous table kept) when memory is short.
bool ResizeHashTable(std::uint64_t megabytes);
bool ResizePawnHashTable(std::uint64_t megabytes);

void ClearHashTable();
// Starts a new search: every entry's aged depth is one lower. Touches no
// entry, except once in 2^32 searches when the stamps would wrap.
void AgeHashTable();
void ClearPawnHashTable();
int HashProbe(int depth, int ply);
void HashStore(int depth, int ply, int score, int type);
Move HashMove();
int PawnHashProbe();
void PawnHashStore();

}  // namespace wendimor
