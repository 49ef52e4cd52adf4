// Compressed table files: layout constants, the per-file record and the open.
//
// A file is an 80-byte header, one 8-byte record per block (CRCs the reader
// does not check), nb + 25 fields of E bits (stored block lengths, the last
// block's decoded length, 24 match distances), the code-length section and a
// CRC of everything before it; the blocks follow from offset S on. Numbers are
// big-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "tablebase/datacomp/config.h"
#include "tablebase/datacomp/decoding_table.h"
#include "tablebase/datacomp/errors.h"

namespace TABLEBASE_NS {

inline constexpr int kDatacompHeaderSize = 80;
inline constexpr int kDatacompBannerSize = 64;
// The 64 banner bytes: text, CR, LF and four zero bytes.
inline constexpr char kDatacompBanner[kDatacompBannerSize + 1] =
    "Compressed by DATACOMP v 1.0 (c) 1991--1998 Morten Vaskell\r\n\0\0\0\0";
inline constexpr std::uint8_t kDatacompFixedBytes[4] = {0x00, 0x40, 0x01, 0xF5};
inline constexpr int kDatacompMinIndexSize = 84;
inline constexpr int kDatacompMaxExponent = 16;
inline constexpr int kDatacompDistanceCount = 24;
inline constexpr int kDatacompSymbolCount = 1024;
inline constexpr int kDatacompMainDirectBits = 13;
inline constexpr int kDatacompMainTableSize =
    DatacompTableSize(kDatacompSymbolCount, kDatacompMainDirectBits);
inline constexpr int kDatacompBlockRecordSize = 8;

// The 80-byte header, read field by field.
struct DatacompHeader {
  std::uint8_t banner[kDatacompBannerSize];
  std::int32_t indexSize = 0;      // S: header and index; also the file offset of block 0
  std::uint8_t unused[2] = {};     // bytes 68-69, covered by the index CRC only
  std::uint8_t exponent = 0;       // E: blocks hold 2^E decoded bytes
  std::uint8_t distanceCount = 0;
  std::uint32_t blockCount = 0;
  std::uint8_t fixed[4] = {};
};

DatacompHeader ParseDatacompHeader(const std::uint8_t* bytes);

// Bytes that the registration counts for decompression: every open adds its
// record's size, every allocated block state 8256. Reset by the registration.
extern std::uint64_t decompressionBytes;

// One opened compressed file; read-only once built and shared by all readers.
struct DatacompFileInfo {
  std::int16_t decodingTable[kDatacompMainTableSize];
  std::int32_t distances[kDatacompDistanceCount];  // negated: output position + distance = source
  std::vector<std::uint32_t> groupOffsets;         // offset(16 g), then offset(nb)
  std::vector<std::uint16_t> blockDeltas;          // nb + 1 deltas against the groups
  std::vector<std::uint32_t> fullOffsets;          // offset(0) .. offset(nb) where deltas cannot hold them
  std::uint32_t blockSize = 0;
  std::uint32_t lastBlockLength = 0;
  std::uint32_t blockCount = 0;

  // File offset of block i (0 <= i <= blockCount; blockCount gives the end).
  std::uint32_t Offset(std::uint32_t i) const {
    if (!fullOffsets.empty()) return fullOffsets[i];
    const std::uint32_t group = i / 16;
    return (i & 8) ? groupOffsets[group + 1] - blockDeltas[i] : groupOffsets[group] + blockDeltas[i];
  }
  std::uint32_t StoredLength(std::uint32_t i) const { return Offset(i + 1) - Offset(i); }
  std::uint32_t DecodedLength(std::uint32_t i) const {
    return i + 1 == blockCount ? lastBlockLength : blockSize;
  }
};

// How a build opens files: its error values and whether it keeps full offsets.
struct DatacompOpenForm {
  DatacompOpenErrors errors;
  bool fullOffsets;
};

inline constexpr DatacompOpenForm kDatacompOpenForms[3] = {
    {kDatacompOpenErrorsCurrent, false},
    {kDatacompOpenErrorsBrint, true},
    {kDatacompOpenErrorsTorvek, true},
};

// Bytes a form counts for the record of a file of `blockCount` blocks.
std::uint64_t DatacompFileInfoBytes(const DatacompOpenForm& form, std::uint32_t blockCount);

// Reads and checks the header and index of `file`, which is open for reading
// and positioned at its start. On success stores the record in *outInfo and
// returns 0; otherwise leaves *outInfo empty and returns an error value. The
// file is never closed here.
int DatacompOpen(std::unique_ptr<DatacompFileInfo>* outInfo, std::FILE* file);

// DatacompOpen in a given form; the build's own form is kDatacompOpenForms[kDatacompOpenFormOfBuild].
int DatacompOpenInForm(const DatacompOpenForm& form, std::unique_ptr<DatacompFileInfo>* outInfo,
                       std::FILE* file);

}  // namespace TABLEBASE_NS
