#include "tablebase/probe.h"

#include "lock_word.h"

#include "tablebase/cache.h"
#include "tablebase/catalogue.h"

namespace TABLEBASE_NS {

namespace {

constexpr int kWinBase = 32640;
constexpr int kPawnsAgainstPawnTable = 36;  // kppkp
// Black-to-move indices of kppkp whose stored values are replaced.
constexpr uint64_t kPatchedIndices[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
constexpr int kPatchedValue = -32639;

int foldedSide(int table, int side) {
  return (TablebaseDescriptors[table].flags & kTablebaseSymmetric) ? 0 : side;
}

}  // namespace

int TablebaseScoreOfByte(int8_t stored) {
  if (stored == 0) return 0;
  if (stored == 127) return kTablebaseNoValue;
  if (stored == -127) return -kWinBase;
  if (stored == -128) return kWinBase;
  return stored > 0 ? kWinBase + stored : stored - kWinBase;
}

int TablebaseRegistered(int table, int side) {
  if (table < 1 || table >= kTablebaseCount || side < 0 || side > 1) return 0;
  const int parts = TablebasePartCount(table, side);
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  side = foldedSide(table, side);
  for (int p = 0; p < parts && p < kMaxTableParts; ++p)
    if (LoadShared(d.paths[side][p]) != nullptr) return 1;
  return 0;
}

int ProbeTablebase(int table, int side, uint64_t index) {
  if (table < 1 || table >= kTablebaseCount || side < 0 || side > 1) return kTablebaseNoValue;
  const bool blackToMove = side == 1;
  side = foldedSide(table, side);
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  if (tablebaseCache.bucketCount == 0 || d.blockDirectory[side] == nullptr) return kTablebaseNoValue;
  if (index >= d.size[side]) return kTablebaseNoValue;

  if (d.flags & kTablebaseTwoByteEntries) {
    const uint32_t block = static_cast<uint32_t>(index / (kTablebaseBlockBytes / 2));
    const uint32_t offset = static_cast<uint32_t>(index % (kTablebaseBlockBytes / 2)) * 2;
    const int low = ReadTablebaseCache(table, side, block, offset);
    if (low == kTablebaseNoValue) return kTablebaseNoValue;
    const int high = ReadTablebaseCache(table, side, block, offset + 1);
    if (high == kTablebaseNoValue) return kTablebaseNoValue;
    return high * 256 + (low & 0xff);
  }

  if (table == kPawnsAgainstPawnTable && blackToMove)
    for (uint64_t patched : kPatchedIndices)
      if (index == patched) return kPatchedValue;

  const int stored = ReadTablebaseCache(table, side, static_cast<uint32_t>(index / kTablebaseBlockBytes),
                                        static_cast<uint32_t>(index % kTablebaseBlockBytes));
  if (stored == kTablebaseNoValue) return kTablebaseNoValue;
  return TablebaseScoreOfByte(static_cast<int8_t>(stored));
}

}  // namespace TABLEBASE_NS
