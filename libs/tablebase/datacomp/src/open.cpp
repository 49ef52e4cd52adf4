#include <algorithm>
#include <cstring>
#include <new>

#include "tablebase/datacomp/bit_reader.h"
#include "tablebase/datacomp/code_lengths.h"
#include "tablebase/datacomp/crc.h"
#include "tablebase/datacomp/file_info.h"

namespace TABLEBASE_NS {

std::uint64_t decompressionBytes = 0;

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Reads the index up to `size` bytes into `index` (which holds the header),
// growing it only as data arrives, so a size field far beyond the file's end
// costs no memory.
enum class IndexRead { kOk, kNoMemory, kShort };
IndexRead ReadIndex(std::FILE* file, std::vector<std::uint8_t>& index, std::size_t size) {
  constexpr std::size_t kChunk = std::size_t{1} << 22;
  std::size_t have = index.size();
  while (have < size) {
    const std::size_t want = std::min(kChunk, size - have);
    try {
      index.resize(have + want);
    } catch (const std::bad_alloc&) {
      return IndexRead::kNoMemory;
    }
    if (std::fread(index.data() + have, 1, want, file) != want) return IndexRead::kShort;
    have += want;
  }
  return IndexRead::kOk;
}

// Fills the group offsets and deltas from offset(0) .. offset(nb); false when a
// delta does not fit in 16 bits.
bool FillGroupsAndDeltas(DatacompFileInfo& info, const std::vector<std::uint32_t>& offsets) {
  const std::uint32_t nb = info.blockCount;
  const std::uint32_t groups = nb / 16;
  info.groupOffsets.resize(groups + 2);
  for (std::uint32_t g = 0; g <= groups; ++g) info.groupOffsets[g] = offsets[16 * g];
  info.groupOffsets[groups + 1] = offsets[nb];
  info.blockDeltas.resize(std::size_t{nb} + 1);
  bool fits = true;
  for (std::uint32_t i = 0; i <= nb; ++i) {
    const std::uint32_t g = i / 16;
    const std::uint32_t delta =
        (i & 8) ? info.groupOffsets[g + 1] - offsets[i] : offsets[i] - info.groupOffsets[g];
    if (delta > 0xFFFF) fits = false;
    info.blockDeltas[i] = static_cast<std::uint16_t>(delta);
  }
  return fits;
}

}  // namespace

DatacompHeader ParseDatacompHeader(const std::uint8_t* bytes) {
  DatacompHeader header;
  std::memcpy(header.banner, bytes, kDatacompBannerSize);
  header.indexSize = static_cast<std::int32_t>(BigEndian32(bytes + 64));
  header.unused[0] = bytes[68];
  header.unused[1] = bytes[69];
  header.exponent = bytes[70];
  header.distanceCount = bytes[71];
  header.blockCount = BigEndian32(bytes + 72);
  std::memcpy(header.fixed, bytes + 76, 4);
  return header;
}

std::uint64_t DatacompFileInfoBytes(const DatacompOpenForm& form, std::uint32_t blockCount) {
  if (form.fullOffsets) return 20620 + 4 * std::uint64_t{blockCount};
  return 20634 + 4 * std::uint64_t{blockCount / 16} + 2 * std::uint64_t{blockCount};
}

int DatacompOpen(std::unique_ptr<DatacompFileInfo>* outInfo, std::FILE* file) {
  return DatacompOpenInForm(kDatacompOpenForms[kDatacompOpenFormOfBuild], outInfo, file);
}

int DatacompOpenInForm(const DatacompOpenForm& form, std::unique_ptr<DatacompFileInfo>* outInfo,
                       std::FILE* file) {
  const DatacompOpenErrors& errors = form.errors;
  if (outInfo == nullptr) return errors.noInfoSlot;
  DatacompCrc(nullptr, 0);  // builds the CRC table on the first open
  outInfo->reset();

  std::vector<std::uint8_t> index(kDatacompHeaderSize);
  if (file == nullptr || std::fread(index.data(), 1, kDatacompHeaderSize, file) != kDatacompHeaderSize)
    return errors.shortHeader;
  const DatacompHeader header = ParseDatacompHeader(index.data());
  if (std::memcmp(header.banner, kDatacompBanner, kDatacompBannerSize) != 0) return errors.badBanner;
  const std::int32_t indexSize = header.indexSize;
  const int exponent = header.exponent;
  if (exponent > kDatacompMaxExponent || indexSize < kDatacompMinIndexSize) return errors.badSizeOrExponent;
  if (header.distanceCount != kDatacompDistanceCount) return errors.badDistanceCount;
  if (std::memcmp(header.fixed, kDatacompFixedBytes, 4) != 0) return errors.badFixedBytes;

  switch (ReadIndex(file, index, static_cast<std::size_t>(indexSize))) {
    case IndexRead::kNoMemory: return errors.noIndexMemory;
    case IndexRead::kShort: return errors.shortIndex;
    case IndexRead::kOk: break;
  }
  const std::size_t crcAt = static_cast<std::size_t>(indexSize) - 4;
  if (DatacompCrc(index.data(), crcAt) != BigEndian32(&index[crcAt])) return errors.badIndexCrc;

  // Everything below is read from the first S - 4 bytes only.
  const std::uint32_t nb = header.blockCount;
  const std::uint64_t fieldsAt = kDatacompHeaderSize + std::uint64_t{kDatacompBlockRecordSize} * nb;
  const std::uint64_t fieldBits = std::uint64_t(exponent) * (std::uint64_t{nb} + 1 + kDatacompDistanceCount);
  const std::uint64_t codeLengthsAt = fieldsAt + (fieldBits + 7) / 8;
  if (codeLengthsAt > crcAt) return errors.fieldsPastIndex;

  std::vector<std::uint32_t> list;
  std::unique_ptr<DatacompFileInfo> info;
  try {
    if (!form.fullOffsets) list.resize(std::size_t{nb} + 1);
  } catch (const std::bad_alloc&) {
    return errors.noListMemory;
  }
  try {
    info.reset(new DatacompFileInfo);
    if (form.fullOffsets) info->fullOffsets.resize(std::size_t{nb} + 1);
  } catch (const std::bad_alloc&) {
    return errors.noInfoMemory;
  }
  decompressionBytes += DatacompFileInfoBytes(form, nb);
  std::vector<std::uint32_t>& lengths = form.fullOffsets ? info->fullOffsets : list;

  const std::uint32_t blockSize = std::uint32_t{1} << exponent;
  DatacompBitReader fields(index.data() + fieldsAt, crcAt - fieldsAt);
  for (std::uint32_t i = 0; i <= nb; ++i) {
    const std::uint32_t length = fields.Read(exponent);
    lengths[i] = length == 0 ? blockSize : length;
  }
  for (int slot = 0; slot < kDatacompDistanceCount; ++slot) {
    info->distances[slot] = -static_cast<std::int32_t>(fields.Read(exponent));
  }

  DatacompBitReader codeLengths(index.data() + codeLengthsAt, crcAt - codeLengthsAt);
  std::uint8_t mainLengths[kDatacompSymbolCount];
  if (DatacompReadCodeLengths(codeLengths, mainLengths, kDatacompSymbolCount) != 0 || codeLengths.Overran())
    return errors.badCodeLengths;
  if (DatacompBuildDecodingTable(mainLengths, kDatacompSymbolCount, kDatacompMainDirectBits,
                                 info->decodingTable) != 0)
    return errors.badMainCode;

  info->lastBlockLength = lengths[nb];
  lengths[nb] = 0;
  std::uint64_t running = static_cast<std::uint64_t>(indexSize);
  for (std::uint32_t i = 0; i <= nb; ++i) {
    const std::uint32_t length = lengths[i];
    lengths[i] = static_cast<std::uint32_t>(running);
    running += length;
  }
  if (running > UINT32_MAX) return errors.offsetsTooLarge;

  info->blockSize = blockSize;
  info->blockCount = nb;
  if (!form.fullOffsets && !FillGroupsAndDeltas(*info, list)) {
    // A delta overflowed (eight whole blocks in one half-group, or blocks
    // above 8192 bytes): the offsets are served from the full list instead.
    info->fullOffsets = std::move(list);
  }
  *outInfo = std::move(info);
  return 0;
}

}  // namespace TABLEBASE_NS
