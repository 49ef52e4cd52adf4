// The block cache shared by all tables: decoded 8192-byte blocks kept in a
// buffer that the engine owns, found through 32 hash chains per table side and
// replaced least recently used first. Plain files are read at the block's
// offset; compressed files are read and decoded through one block state.
#pragma once

#include <cstdint>
#include <memory>

#include "tablebase/config.h"
#include "tablebase/datacomp/config.h"

namespace TABLEBASE_NS {

struct DatacompBlockState;

inline constexpr uint32_t kTablebaseBlockBytes = 8192;
inline constexpr uint32_t kTablebaseBucketHeaderBytes = 32;
// A block plus room that the block decoder may write past its end.
inline constexpr uint32_t kTablebaseBucketDataBytes = 8228;
inline constexpr uint32_t kTablebaseBucketBytes = kTablebaseBucketHeaderBytes + kTablebaseBucketDataBytes;
inline constexpr uint32_t kTablebaseMinimumCacheBytes = 32;
inline constexpr int kTablebaseChains = 32;
// Blocks per part of a split table side (2^31 bytes).
inline constexpr uint32_t kTablebaseBlocksPerPart = 1u << 18;
inline constexpr int kTablebaseNoValue = 0x7fff;

// Buckets are linked by their numbers, so that a header fits its 32 bytes.
inline constexpr uint32_t kNoBucket = 0xffffffffu;

struct TablebaseCacheBucket {
  int32_t table;
  int32_t side;         // after folding a symmetric table's side 1 onto 0
  uint32_t block;       // within the table side, not within the part
  uint32_t older;       // toward the least recent end; next spare in the spare list
  uint32_t newer;       // toward the most recent end
  uint32_t chainNext;
  uint32_t chainPrev;   // kNoBucket for the chain's head
  uint32_t unused;
};
static_assert(sizeof(TablebaseCacheBucket) == kTablebaseBucketHeaderBytes);

// The hash chains of one table side's cached blocks; block b lies in chain
// b mod 32. Owned by the table side, created by registration. In the
// multi-threaded build each chain has a lock word (0 free) beside its head.
#if TABLEBASE_MULTI_THREADED
struct TablebaseBlockDirectory {
  struct Chain {
    uint32_t lock;
    uint32_t head;
  };
  Chain chain[kTablebaseChains];

  uint32_t& head(int h) { return chain[h].head; }
  uint32_t head(int h) const { return chain[h].head; }
  uint32_t& lock(int h) { return chain[h].lock; }
};
static_assert(sizeof(TablebaseBlockDirectory) == 256);
#else
struct TablebaseBlockDirectory {
  uint32_t heads[kTablebaseChains];

  uint32_t& head(int h) { return heads[h]; }
  uint32_t head(int h) const { return heads[h]; }
};
static_assert(sizeof(TablebaseBlockDirectory) == 128);
#endif

// An empty directory: every chain empty, every lock free.
void ClearBlockDirectory(TablebaseBlockDirectory* directory);

struct TablebaseCache {
  uint8_t* buffer = nullptr;  // the caller's; never allocated or released here
  uint32_t bucketCount = 0;   // 0: the cache is off
  uint32_t mostRecent = kNoBucket;
  uint32_t leastRecent = kNoBucket;
  uint32_t spareList = kNoBucket;
  // Multi-threaded build: guards mostRecent, leastRecent, spareList and the
  // newer and older links of every bucket.
  uint32_t recencyLock = 0;

  // Headers first, in bucket order, then the data areas in the same order.
  TablebaseCacheBucket& bucket(uint32_t i) const {
    return reinterpret_cast<TablebaseCacheBucket*>(buffer)[i];
  }
  uint8_t* data(uint32_t i) const {
    return buffer + size_t{bucketCount} * kTablebaseBucketHeaderBytes + size_t{i} * kTablebaseBucketDataBytes;
  }
};

extern TablebaseCache tablebaseCache;

// The block states through which compressed blocks are read, one per thread
// that may decode at the same time (one in the single-threaded build); filled
// by InitTablebases when compressed files were opened. A reader takes a state
// out of its slot under poolLock and puts it back when its block is decoded.
extern std::unique_ptr<DatacompBlockState> blockStatePool[kBlockStateCount];
extern uint32_t poolLock;

// Fills every empty slot of the pool (each state counted in
// decompressionBytes). 0 or the allocation's error value.
int AllocateBlockStates();

// Releases the pool's states and the names of parts dropped by failed reads.
// No probe may run.
void ReleaseBlockStatesAndDroppedNames();

// Hands the cache a buffer of `size` bytes (4-byte aligned), which stays the
// caller's and must stay valid while probes may run. 0 when the size is below
// 32 bytes (the cache is off), else 1 (also when no bucket fits, which leaves
// the cache off). Registrations survive it.
int InitTablebaseCache(uint8_t* buffer, uint32_t size);

// Empties the cache and closes every open table file.
void ResetTablebaseCache();

// Closes every open table file; registrations and cached blocks stay.
void CloseTablebaseFiles();

// The byte at `offset` of block `block` of table side (table, side), the side
// already folded, as -128..127; 0x7fff when the block cannot be had, which
// also drops the registration of the block's part. The cache must be on and
// the side must have a block directory.
int ReadTablebaseCache(int table, int side, uint32_t block, uint32_t offset);

// Entry width in bytes (1 or 2) and the number of parts of a table side.
int TablebaseEntryWidth(int table);
int TablebasePartCount(int table, int side);

}  // namespace TABLEBASE_NS
