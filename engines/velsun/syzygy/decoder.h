#pragma once
// Syzygy table contents: the decoder of one file and side (canonical prefix
// codes over a pair tree, stored in blocks) and its set-up from the header.
// Every offset read from a file is checked against the mapped length.

#include <cstdint>
#include <vector>

namespace velsun {

// A read-only view of the mapped file with its length.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
};

struct PairsData {
    std::uint8_t flags = 0;        // header byte 0
    bool constant = false;         // flags bit 7: one value for every index
    std::uint8_t constValue = 0;
    int blockSizeLog = 0;          // log2 of the block size in bytes
    int indexBits = 0;
    std::uint32_t realBlocks = 0;  // blocks stored in the data section
    std::uint32_t numBlocks = 0;   // size-table entries (real + extra)
    int minLen = 0, maxLen = 0;    // code lengths
    std::uint64_t tableSize = 0;   // positions indexed
    std::uint64_t offsetsAt = 0;   // 16-bit first symbol of each code length
    std::uint64_t symbolsAt = 0;   // 3 bytes per symbol
    int numSymbols = 0;
    std::vector<std::uint32_t> symbolLength;  // values a symbol expands to, minus 1
    std::vector<std::uint64_t> base;          // left-aligned lowest code per length
    // Section offsets in the file and their lengths in bytes.
    std::uint64_t indexAt = 0, indexBytes = 0;
    std::uint64_t sizesAt = 0, sizesBytes = 0;
    std::uint64_t dataAt = 0, dataBytes = 0;
};

// Reads the decoder header at `at` for a table of `tableSize` positions;
// `wdl` keeps the constant value (a DTZ constant decodes to 0). Sets `next`
// to the byte after the header. False when the header does not fit the file
// or contradicts itself (symbol references, code lengths).
bool setupPairs(const ByteView& file, std::uint64_t at, std::uint64_t tableSize, bool wdl, PairsData& d,
                std::uint64_t& next);

// Whether the index table, size table and data blocks placed by the caller lie inside the file.
bool sectionsFit(const ByteView& file, const PairsData& d);

// The stored value (0..255) of `index`, or -1 when the file's blocks do not
// decode (damaged data).
int tbDecode(const ByteView& file, const PairsData& d, std::uint64_t index);
// The value at `offset` (0 = first) of data block `block`; -1 when the block
// does not hold that many values.
int tbDecodeInBlock(const ByteView& file, const PairsData& d, std::uint32_t block, std::uint32_t offset);

} // namespace velsun
