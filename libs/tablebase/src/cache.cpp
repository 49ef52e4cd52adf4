#include "tablebase/cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/types.h>

#include "table_file.h"
#include "tablebase/catalogue.h"
#include "tablebase/datacomp/datacomp.h"

namespace TABLEBASE_NS {

TablebaseCache tablebaseCache;
std::unique_ptr<DatacompBlockState> sharedBlockState;

int TablebaseEntryWidth(int table) {
  return (TablebaseDescriptors[table].flags & kTablebaseTwoByteEntries) ? 2 : 1;
}

int TablebasePartCount(int table, int side) {
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  if (!(d.flags & kTablebaseSplit)) return 1;
  return static_cast<int>(d.size[side] * TablebaseEntryWidth(table) / (uint64_t{kTablebaseBlocksPerPart} * kTablebaseBlockBytes)) + 1;
}

void CloseTablebaseFiles() {
  for (int t = 1; t < kTablebaseCount; ++t)
    for (auto& sideFiles : TablebaseDescriptors[t].files)
      for (std::FILE*& file : sideFiles)
        if (file != nullptr) {
          std::fclose(file);
          file = nullptr;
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
      if (directory != nullptr)
        for (uint32_t& head : directory->head) head = kNoBucket;
  cache.leastRecent = kNoBucket;
  cache.mostRecent = kNoBucket;
  cache.spareList = cache.bucketCount > 0 ? 0 : kNoBucket;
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

TablebaseCache& cache() { return tablebaseCache; }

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

void unlinkChain(TablebaseBlockDirectory* directory, uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  if (b.chainPrev != kNoBucket)
    cache().bucket(b.chainPrev).chainNext = b.chainNext;
  else if (directory != nullptr)
    directory->head[b.block % kTablebaseChains] = b.chainNext;
  if (b.chainNext != kNoBucket) cache().bucket(b.chainNext).chainPrev = b.chainPrev;
  b.chainNext = b.chainPrev = kNoBucket;
}

void pushChain(TablebaseBlockDirectory* directory, uint32_t i) {
  TablebaseCacheBucket& b = cache().bucket(i);
  uint32_t& head = directory->head[b.block % kTablebaseChains];
  b.chainPrev = kNoBucket;
  b.chainNext = head;
  if (head != kNoBucket) cache().bucket(head).chainPrev = i;
  head = i;
}

// A bucket for a new block: a spare one, else the least recently used one,
// taken off the recency list and its chain.
uint32_t takeBucket() {
  TablebaseCache& c = cache();
  if (c.spareList != kNoBucket) {
    uint32_t i = c.spareList;
    c.spareList = c.bucket(i).older;
    c.bucket(i).older = kNoBucket;
    return i;
  }
  uint32_t i = c.leastRecent;
  TablebaseCacheBucket& victim = c.bucket(i);
  unlinkRecency(i);
  unlinkChain(TablebaseDescriptors[victim.table].blockDirectory[victim.side], i);
  return i;
}

// The part's file, opened at need. A failed open closes every table file (to
// free handles) and tries once more.
std::FILE* partFile(TablebaseDescriptor& d, int side, int part) {
  std::FILE*& file = d.files[side][part];
  if (file != nullptr) return file;
  const char* path = d.paths[side][part];
  if (path == nullptr) return nullptr;
  file = OpenTableFile(path);
  if (file == nullptr) {
    CloseTablebaseFiles();
    file = OpenTableFile(path);
  }
  return file;
}

// Loads block `partBlock` of the part into `data`, at least `needed` bytes of it.
bool loadBlock(TablebaseDescriptor& d, int side, int part, uint32_t partBlock, uint32_t needed, uint8_t* data) {
  std::FILE* file = partFile(d, side, part);
  if (file == nullptr) return false;
  uint32_t got = 0;
  if (DatacompFileInfo* info = d.datacomp[side][part]) {
    DatacompBlockState* state = sharedBlockState.get();
    if (DatacompInitBlockState(state, data) != 0) return false;
    if (DatacompReadBlock(state, info, file, partBlock) != 0) return false;
    if (DatacompDecodeBlock(info, state, data + state->decodedLength) != 0) return false;
    got = state->decodedLength;
  } else {
    if (fseeko(file, static_cast<off_t>(uint64_t{partBlock} * kTablebaseBlockBytes), SEEK_SET) != 0) return false;
    got = static_cast<uint32_t>(std::fread(data, 1, kTablebaseBlockBytes, file));
    if (std::ferror(file)) {
      std::clearerr(file);
      return false;
    }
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

  for (uint32_t i = directory->head[block % kTablebaseChains]; i != kNoBucket; i = c.bucket(i).chainNext) {
    if (c.bucket(i).block != block) continue;
    if (c.mostRecent != i) {
      unlinkRecency(i);
      pushRecency(i);
    }
    if (c.bucket(i).chainPrev != kNoBucket) {
      unlinkChain(directory, i);
      pushChain(directory, i);
    }
    return static_cast<int8_t>(c.data(i)[offset]);
  }

  uint32_t i = takeBucket();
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
    pushRecency(i);
    pushChain(directory, i);
    return static_cast<int8_t>(c.data(i)[offset]);
  }

  if (part < kMaxTableParts && d.paths[side][part] != nullptr) {
    std::free(d.paths[side][part]);
    d.paths[side][part] = nullptr;
  }
  bucket.older = c.spareList;
  c.spareList = i;
  return kTablebaseNoValue;
}

}  // namespace TABLEBASE_NS
