#include "tablebase/cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/types.h>

#include "lock_word.h"
#include "table_file.h"
#include "tablebase/catalogue.h"
#include "tablebase/datacomp/datacomp.h"

namespace TABLEBASE_NS {

TablebaseCache tablebaseCache;
std::unique_ptr<DatacompBlockState> blockStatePool[kBlockStateCount];
uint32_t poolLock;

namespace {

// Names of parts dropped by a failed read. Other threads may still hold them
// (an open in progress), so they are released with the registrations.
// Guarded by recencyLock.
std::vector<char*> droppedNames;

// States in the pool and out of it; 0 until InitTablebases allocates them.
// Written only while no probe runs.
int allocatedBlockStates;

TablebaseCache& cache() { return tablebaseCache; }

uint32_t& chainLock([[maybe_unused]] TablebaseBlockDirectory* directory, [[maybe_unused]] int h) {
#if TABLEBASE_MULTI_THREADED
  return directory->lock(h);
#else
  static uint32_t unused;  // never taken: locks do nothing in this build
  return unused;
#endif
}

}  // namespace

void ClearBlockDirectory(TablebaseBlockDirectory* directory) {
  for (int h = 0; h < kTablebaseChains; ++h) {
    directory->head(h) = kNoBucket;
#if TABLEBASE_MULTI_THREADED
    directory->lock(h) = 0;
#endif
  }
}

int AllocateBlockStates() {
  for (auto& slot : blockStatePool) {
    if (slot != nullptr) continue;
    if (const int error = DatacompAllocBlockState(&slot); error != 0) return error;
    ++allocatedBlockStates;
  }
  return 0;
}

void ReleaseBlockStatesAndDroppedNames() {
  for (auto& slot : blockStatePool) slot.reset();
  allocatedBlockStates = 0;
  for (char* name : droppedNames) std::free(name);
  droppedNames.clear();
}

int TablebaseEntryWidth(int table) {
  return (TablebaseDescriptors[table].flags & kTablebaseTwoByteEntries) ? 2 : 1;
}

int TablebasePartCount(int table, int side) {
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  if (!(d.flags & kTablebaseSplit)) return 1;
  return static_cast<int>(d.size[side] * TablebaseEntryWidth(table) / (uint64_t{kTablebaseBlocksPerPart} * kTablebaseBlockBytes)) + 1;
}

void CloseTablebaseFiles() {
  for (int t = 1; t < kTablebaseCount; ++t) {
    TablebaseDescriptor& d = TablebaseDescriptors[t];
    for (int s = 0; s < 2; ++s)
      for (std::FILE*& file : d.files[s]) {
        if (LoadShared(file) == nullptr) continue;
        LockWordGuard fileLock(d.fileLock[s]);
        if (file != nullptr) {
          std::fclose(file);
          StoreShared<std::FILE*>(file, nullptr);
        }
      }
  }
}

void ResetTablebaseCache() {
  CloseTablebaseFiles();
  TablebaseCache& cache = tablebaseCache;
  for (uint32_t i = 0; i < cache.bucketCount; ++i) {
    TablebaseCacheBucket& bucket = cache.bucket(i);
    bucket = TablebaseCacheBucket{0, 0, 0, i + 1 < cache.bucketCount ? i + 1 : kNoBucket, kNoBucket, kNoBucket, kNoBucket, 0};
  }
  for (int t = 1; t < kTablebaseCount; ++t)
    for (TablebaseBlockDirectory* directory : TablebaseDescriptors[t].blockDirectory)
      if (directory != nullptr) ClearBlockDirectory(directory);
  cache.leastRecent = kNoBucket;
  cache.mostRecent = kNoBucket;
  cache.spareList = cache.bucketCount > 0 ? 0 : kNoBucket;
  cache.recencyLock = 0;
}

int InitTablebaseCache(uint8_t* buffer, uint32_t size) {
  TablebaseCache& cache = tablebaseCache;
  if (cache.bucketCount != 0) CloseTablebaseFiles();
  cache.mostRecent = kNoBucket;
  if (size < kTablebaseMinimumCacheBytes) {
    cache.bucketCount = 0;
    return 0;
  }
  cache.buffer = buffer;
  cache.bucketCount = size / kTablebaseBucketBytes;
  if (cache.bucketCount == 0) return 1;
  ResetTablebaseCache();
  return 1;
}

namespace {

// The recency links and the spare list: under recencyLock.
void unlinkRecency(uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  if (b.newer != kNoBucket)
    cache().bucket(b.newer).older = b.older;
  else
    cache().mostRecent = b.older;
  if (b.older != kNoBucket)
    cache().bucket(b.older).newer = b.newer;
  else
    cache().leastRecent = b.newer;
  b.newer = b.older = kNoBucket;
}

void pushRecency(uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  b.newer = kNoBucket;
  b.older = cache().mostRecent;
  if (b.older != kNoBucket) cache().bucket(b.older).newer = i;
  cache().mostRecent = i;
  if (cache().leastRecent == kNoBucket) cache().leastRecent = i;
}

// The chain links: under the chain's lock.
void unlinkChain(TablebaseBlockDirectory* directory, uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  if (b.chainPrev != kNoBucket)
    cache().bucket(b.chainPrev).chainNext = b.chainNext;
  else if (directory != nullptr)
    directory->head(b.block % kTablebaseChains) = b.chainNext;
  if (b.chainNext != kNoBucket) cache().bucket(b.chainNext).chainPrev = b.chainPrev;
  b.chainNext = b.chainPrev = kNoBucket;
}

void pushChain(TablebaseBlockDirectory* directory, uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  uint32_t& head = directory->head(b.block % kTablebaseChains);
  b.chainPrev = kNoBucket;
  b.chainNext = head;
  if (head != kNoBucket) cache().bucket(head).chainPrev = i;
  head = i;
}

// A bucket for a new block, owned by the caller until it links it again: a
// spare one, else the least recently used one, taken off the recency list and
// its chain. The victim's chain lock must be taken before recencyLock, so the
// victim is read, recencyLock released, the chain locked and the victim
// checked again; another thread may have taken it meanwhile. When every
// bucket is in another thread's hands the caller waits for one.
uint32_t takeBucket() {
  TablebaseCache& c = cache();
  TakeLockWord(c.recencyLock);
  for (;;) {
    if (c.spareList != kNoBucket) {
      const uint32_t i = c.spareList;
      c.spareList = c.bucket(i).older;
      c.bucket(i).older = kNoBucket;
      ReleaseLockWord(c.recencyLock);
      return i;
    }
    const uint32_t i = c.leastRecent;
    if (i == kNoBucket) {
      ReleaseLockWord(c.recencyLock);
      platform::SpinLock::pause();
      TakeLockWord(c.recencyLock);
      continue;
    }
    TablebaseCacheBucket& victim = c.bucket(i);
    const int32_t table = victim.table, side = victim.side;
    const uint32_t chain = victim.block % kTablebaseChains;
    ReleaseLockWord(c.recencyLock);
    TablebaseBlockDirectory* directory = TablebaseDescriptors[table].blockDirectory[side];
    uint32_t& victimChainLock = chainLock(directory, chain);
    TakeLockWord(victimChainLock);
    TakeLockWord(c.recencyLock);
    // The bucket's fields are only read while it is still on the list, where
    // nobody writes them.
    if (c.leastRecent == i && victim.table == table && victim.side == side &&
        victim.block % kTablebaseChains == chain) {
      unlinkRecency(i);
      ReleaseLockWord(c.recencyLock);
      unlinkChain(directory, i);
      ReleaseLockWord(victimChainLock);
      return i;
    }
    ReleaseLockWord(victimChainLock);
  }
}

// A block state out of the pool, waiting while every state is in use; null
// when none was ever allocated.
DatacompBlockState* takeBlockState(int* slotTaken) {
  if (allocatedBlockStates == 0) return nullptr;
  for (;;) {
    {
      LockWordGuard pool(poolLock);
      for (int k = 0; k < kBlockStateCount; ++k)
        if (blockStatePool[k] != nullptr) {
          *slotTaken = k;
          return blockStatePool[k].release();
        }
    }
    platform::SpinLock::pause();
  }
}

void returnBlockState(DatacompBlockState* state, int slot) {
  LockWordGuard pool(poolLock);
  blockStatePool[slot].reset(state);
}

// The part's file, opened at need; called with the side's fileLock held, which
// stays held on return. A failed open closes every table file (to free
// handles) and tries once more, unless another thread opened it meanwhile.
std::FILE* partFile(TablebaseDescriptor& d, int side, int part) {
  std::FILE*& file = d.files[side][part];
  if (file != nullptr) return file;
  const char* path = LoadShared(d.paths[side][part]);
  if (path == nullptr) return nullptr;
  std::FILE* opened = OpenTableFile(path);
  if (opened == nullptr) {
    ReleaseLockWord(d.fileLock[side]);
    CloseTablebaseFiles();
    TakeLockWord(d.fileLock[side]);
    if (file != nullptr) return file;
    opened = OpenTableFile(path);
  }
  StoreShared(file, opened);
  return opened;
}

// Loads block `partBlock` of the part into `data`, at least `needed` bytes of
// it. The side's file is read under its fileLock; a compressed block is then
// decoded without any lock.
bool loadBlock(TablebaseDescriptor& d, int side, int part, uint32_t partBlock, uint32_t needed, uint8_t* data) {
  TakeLockWord(d.fileLock[side]);
  std::FILE* file = partFile(d, side, part);
  if (file == nullptr) {
    ReleaseLockWord(d.fileLock[side]);
    return false;
  }
  uint32_t got = 0;
  if (DatacompFileInfo* info = d.datacomp[side][part]) {
    int slot = 0;
    DatacompBlockState* state = takeBlockState(&slot);
    if (state == nullptr) {
      ReleaseLockWord(d.fileLock[side]);
      return false;
    }
    bool ok = DatacompInitBlockState(state, data) == 0 && DatacompReadBlock(state, info, file, partBlock) == 0;
    ReleaseLockWord(d.fileLock[side]);
    ok = ok && DatacompDecodeBlock(info, state, data + state->decodedLength) == 0;
    got = state->decodedLength;
    returnBlockState(state, slot);
    if (!ok) return false;
  } else {
    bool ok = fseeko(file, static_cast<off_t>(uint64_t{partBlock} * kTablebaseBlockBytes), SEEK_SET) == 0;
    if (ok) {
      got = static_cast<uint32_t>(std::fread(data, 1, kTablebaseBlockBytes, file));
      if (std::ferror(file)) {
        std::clearerr(file);
        ok = false;
      }
    }
    ReleaseLockWord(d.fileLock[side]);
    if (!ok) return false;
  }
  // Fewer bytes than the side's data holds there: no stale bytes are served.
  if (got < needed) return false;
  if (got < kTablebaseBlockBytes) std::memset(data + got, 0, kTablebaseBlockBytes - got);
  return true;
}

}  // namespace

int ReadTablebaseCache(int table, int side, uint32_t block, uint32_t offset) {
  TablebaseCache& c = cache();
  TablebaseDescriptor& d = TablebaseDescriptors[table];
  TablebaseBlockDirectory* directory = d.blockDirectory[side];
  const int h = static_cast<int>(block % kTablebaseChains);
  uint32_t& ownChainLock = chainLock(directory, h);

  TakeLockWord(ownChainLock);
  for (uint32_t i = directory->head(h); i != kNoBucket; i = c.bucket(i).chainNext) {
    if (c.bucket(i).block != block) continue;
    {
      LockWordGuard recency(c.recencyLock);
      if (c.mostRecent != i) {
        unlinkRecency(i);
        pushRecency(i);
      }
    }
    if (c.bucket(i).chainPrev != kNoBucket) {
      unlinkChain(directory, i);
      pushChain(directory, i);
    }
    const int value = static_cast<int8_t>(c.data(i)[offset]);
    ReleaseLockWord(ownChainLock);
    return value;
  }
  ReleaseLockWord(ownChainLock);

  const uint32_t i = takeBucket();
  TablebaseCacheBucket& bucket = c.bucket(i);
  bucket.table = table;
  bucket.side = side;
  bucket.block = block;

  const bool split = (d.flags & kTablebaseSplit) != 0;
  const int part = split ? static_cast<int>(block / kTablebaseBlocksPerPart) : 0;
  const uint32_t partBlock = split ? block % kTablebaseBlocksPerPart : block;
  const uint64_t sideBytes = d.size[side] * TablebaseEntryWidth(table);
  const uint64_t blockStart = uint64_t{block} * kTablebaseBlockBytes;
  const uint32_t needed =
      blockStart >= sideBytes ? 0 : static_cast<uint32_t>(std::min<uint64_t>(kTablebaseBlockBytes, sideBytes - blockStart));

  if (part < kMaxTableParts && loadBlock(d, side, part, partBlock, needed, c.data(i))) {
    LockWordGuard chain(ownChainLock);
    {
      LockWordGuard recency(c.recencyLock);
      pushRecency(i);
    }
    pushChain(directory, i);
    return static_cast<int8_t>(c.data(i)[offset]);
  }

  LockWordGuard recency(c.recencyLock);
  if (part < kMaxTableParts) {
    char*& path = d.paths[side][part];
    if (char* name = path; name != nullptr) {
      StoreShared<char*>(path, nullptr);
      droppedNames.push_back(name);
    }
  }
  bucket.older = c.spareList;
  c.spareList = i;
  return kTablebaseNoValue;
}

}  // namespace TABLEBASE_NS
