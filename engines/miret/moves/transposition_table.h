#pragma once
// The shared hash table of search results: buckets of four 16-byte entries with a
// two-bit age stamp for replacement.
#include <cstdint>
#include <memory>
#include <ostream>

#include "moves/move.h"

namespace miret {

class Side;

constexpr int32_t NoScore = 1000101;
constexpr int32_t MateBound = 999936;  // scores beyond this in absolute value are mates
// A mate found through the table may lie farther from the root than MateBound's
// 64 plies; no evaluation comes near this bound, so a score beyond it is a mate too.
constexpr int32_t LongMateBound = 999699;
inline bool isMateScore(int32_t s) { return s > LongMateBound || s < -LongMateBound; }

// Bound codes of an entry.
enum BoundType : uint32_t { LowerBound = 0, UpperBound = 1, ExactBound = 2 };

// The two value words are held XOR NoScore, so that a cleared entry (move 0, key check 0,
// depth 0, no values) is all zero bits and a new table needs no pass to clear it.
struct HashEntry {
  uint32_t words[4];

  Move move() const { return words[0] & 0x3FFFFFF; }
  uint32_t stamp() const { return (words[0] >> 26) & 3; }
  uint32_t bound() const { return words[0] >> 28; }
  uint32_t keyCheck() const { return words[1] & 0xFFFFFF; }
  int depth() const { return int(words[1] >> 24); }
  int32_t score() const { return int32_t(words[2] ^ uint32_t(NoScore)); }
  int32_t secondValue() const { return int32_t(words[3] ^ uint32_t(NoScore)); }
  // The stored score seen from a node at `ply`: mate distances back from that node.
  int32_t scoreAt(int ply) const {
    int32_t s = score();
    if (s == NoScore) return s;
    if (s > LongMateBound) return s - ply;
    if (s < -LongMateBound) return s + ply;
    return s;
  }
};

class TranspositionTable {
 public:
  static constexpr int DefaultMegabytes = 64;
  static constexpr uint32_t EntriesPerMegabyte = 65536;
  static constexpr int FallbackMegabytes = 16;
  // The entry count of a table of `megabytes` (at least one), and whether the table's
  // 32-bit counts and bucket indexes hold it; a table beyond that is refused.
  static constexpr uint64_t entriesFor(int megabytes) {
    return uint64_t(megabytes > 0 ? megabytes : 1) * EntriesPerMegabyte;
  }
  static constexpr bool countFits(uint64_t entries) { return entries <= 0xFFFFFFFFu; }
  // The first entry of the bucket of a key's low word in a table of bucketCount buckets.
  static constexpr uint32_t bucketStart(uint32_t keyLow, uint32_t bucketCount, uint32_t bucketSize) {
    return keyLow % bucketCount * bucketSize;
  }

  explicit TranspositionTable(int megabytes = DefaultMegabytes);
  virtual ~TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  virtual void printStatistics(std::ostream& out) const;

  // New entries are cleared; a request that cannot be met falls back to 16 megabytes.
  void allocate(int megabytes);
  void resize(int megabytes);
  void clear();
  HashEntry* probe(uint64_t key);
  void store(HashEntry* entry, uint64_t key, Move move, int depth, int32_t score, int32_t secondValue,
             uint32_t bound, int ply);
  void advanceAge() { age = uint8_t((age + 1) & stampMask); }
  // The stored moves from the side's position on; the position is left as it was.
  void principalVariation(Side& side, MoveList& line);
  // Per mille of the entries in use.
  int32_t hashFull() const;

  uint32_t entryCount = 0;
  uint32_t storedCount = 0;
  uint32_t accessCount = 0;
  uint32_t hitCount = 0;
  uint32_t collisionCount = 0;
  uint8_t stampMask = 3;
  uint8_t age = 0;
  int32_t bucketSize = 4;
  uint32_t bucketCount = 0;

 private:
  HashEntry* bucketOf(uint64_t key) const {
    return entries.get() + bucketStart(uint32_t(key), bucketCount, uint32_t(bucketSize));
  }
  static uint32_t keyCheckOf(uint64_t key) { return uint32_t(key >> 32) & 0xFFFFFF; }
  bool tryAllocate(uint32_t count);

  struct Release {
    void operator()(HashEntry* p) const;
  };
  std::unique_ptr<HashEntry[], Release> entries;
  bool written = false;  // some entry may differ from the cleared state
};

}  // namespace miret
