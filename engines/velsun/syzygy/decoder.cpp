#include "syzygy/decoder.h"

namespace velsun {

namespace {

// A symbol expanding to more values than a block can hold means a damaged tree.
constexpr std::uint32_t MaxSymbolLength = 1u << 20;

std::uint32_t read16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t read32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

int leftChild(const std::uint8_t* w) { return (w[1] & 0xf) << 8 | w[0]; }
int rightChild(const std::uint8_t* w) { return w[2] << 4 | w[1] >> 4; }
bool isLeaf(const std::uint8_t* w) { return rightChild(w) == 0xfff; }

// Expansion length of symbol `s` and its subtrees (depth-first; a symbol is
// on the current path while `state` is 1); false on a reference past the
// symbol list, a cycle or an oversized symbol.
bool symbolLength(const std::uint8_t* symbols, int s, PairsData& d, std::vector<std::uint8_t>& state)
{
    const std::uint8_t* w = symbols + 3 * s;
    if (isLeaf(w)) {
        d.symbolLength[s] = 0;
        state[s] = 2;
        return true;
    }
    const int a = leftChild(w), b = rightChild(w);
    if (a >= d.numSymbols || b >= d.numSymbols)
        return false;
    state[s] = 1;
    for (int c : {a, b}) {
        if (state[c] == 1)
            return false;
        if (state[c] == 0 && !symbolLength(symbols, c, d, state))
            return false;
    }
    const std::uint32_t length = d.symbolLength[a] + d.symbolLength[b] + 1;
    if (length > MaxSymbolLength)
        return false;
    d.symbolLength[s] = length;
    state[s] = 2;
    return true;
}

bool symbolLengths(const std::uint8_t* symbols, PairsData& d)
{
    d.symbolLength.assign(d.numSymbols, 0);
    std::vector<std::uint8_t> state(d.numSymbols, 0);  // 0 new, 1 on the path, 2 done
    for (int s = 0; s < d.numSymbols; ++s)
        if (state[s] == 0 && !symbolLength(symbols, s, d, state))
            return false;
    return true;
}

} // namespace

bool setupPairs(const ByteView& file, std::uint64_t at, std::uint64_t tableSize, bool wdl, PairsData& d,
                std::uint64_t& next)
{
    d = PairsData{};
    d.tableSize = tableSize;
    if (at + 2 > file.size)
        return false;
    const std::uint8_t* h = file.data + at;
    d.flags = h[0];
    if (h[0] & 0x80) {
        d.constant = true;
        d.constValue = wdl ? h[1] : 0;
        next = at + 2;
        return true;
    }
    if (at + 12 > file.size)
        return false;
    d.blockSizeLog = h[1];
    d.indexBits = h[2];
    d.realBlocks = read32(h + 4);
    d.numBlocks = d.realBlocks + h[3];
    d.maxLen = h[8];
    d.minLen = h[9];
    if (d.blockSizeLog < 2 || d.blockSizeLog > 30 || d.indexBits < 1 || d.indexBits > 40 || d.minLen < 1 ||
        d.maxLen > 32 || d.minLen > d.maxLen || d.realBlocks == 0)
        return false;
    const int lengths = d.maxLen - d.minLen + 1;
    d.offsetsAt = at + 10;
    if (d.offsetsAt + 2 * lengths + 2 > file.size)
        return false;
    d.numSymbols = static_cast<int>(read16(file.data + d.offsetsAt + 2 * lengths));
    d.symbolsAt = d.offsetsAt + 2 * lengths + 2;
    next = d.symbolsAt + 3 * static_cast<std::uint64_t>(d.numSymbols) + (d.numSymbols & 1);
    if (d.numSymbols == 0 || d.numSymbols > 4096 || next > file.size)
        return false;
    if (!symbolLengths(file.data + d.symbolsAt, d))
        return false;

    // Canonical codes: base[l] is the smallest code of length l, left-aligned in 64 bits.
    const std::uint8_t* offsets = file.data + d.offsetsAt;
    std::vector<std::uint64_t> base(lengths);
    base[lengths - 1] = 0;
    for (int i = lengths - 2; i >= 0; --i) {
        const std::uint64_t sum = base[i + 1] + read16(offsets + 2 * i) - read16(offsets + 2 * (i + 1));
        base[i] = sum / 2;
    }
    for (int i = 0; i < lengths; ++i) {
        const int l = d.minLen + i;
        if (base[i] > (1ull << l))
            return false;
        base[i] = l == 64 ? base[i] : base[i] << (64 - l);
    }
    d.base = std::move(base);

    const std::uint64_t entries = (tableSize + (1ull << d.indexBits) - 1) >> d.indexBits;
    d.indexBytes = 6 * entries;
    d.sizesBytes = 2ull * d.numBlocks;
    d.dataBytes = static_cast<std::uint64_t>(d.realBlocks) << d.blockSizeLog;
    return true;
}

bool sectionsFit(const ByteView& file, const PairsData& d)
{
    if (d.constant)
        return true;
    return d.indexAt + d.indexBytes <= file.size && d.sizesAt + d.sizesBytes <= file.size &&
           d.dataAt + d.dataBytes <= file.size;
}

int tbDecode(const ByteView& file, const PairsData& d, std::uint64_t index)
{
    if (d.constant)
        return d.constValue;
    if (index >= d.tableSize)
        return -1;
    const std::uint64_t mainIndex = index >> d.indexBits;
    const std::uint8_t* entry = file.data + d.indexAt + 6 * mainIndex;
    std::int64_t offset = static_cast<std::int64_t>(index & ((1ull << d.indexBits) - 1)) -
                          (std::int64_t{1} << (d.indexBits - 1)) + read16(entry + 4);
    std::int64_t block = read32(entry);
    const std::uint8_t* sizes = file.data + d.sizesAt;
    if (block >= d.numBlocks)
        return -1;
    while (offset < 0) {
        if (--block < 0)
            return -1;
        offset += read16(sizes + 2 * block) + 1;
    }
    while (offset > read16(sizes + 2 * block)) {
        offset -= read16(sizes + 2 * block) + 1;
        if (++block >= d.numBlocks)
            return -1;
    }
    return tbDecodeInBlock(file, d, static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(offset));
}

int tbDecodeInBlock(const ByteView& file, const PairsData& d, std::uint32_t block, std::uint32_t offsetInBlock)
{
    if (d.constant)
        return d.constValue;
    if (block >= d.realBlocks)
        return -1;
    std::int64_t offset = offsetInBlock;
    // Big-endian 32-bit words; reads past the data section see zero bits.
    const std::uint64_t blockBytes = 1ull << d.blockSizeLog;
    const std::uint64_t blockAt = d.dataAt + (static_cast<std::uint64_t>(block) << d.blockSizeLog);
    std::uint64_t wordAt = blockAt;
    auto nextWord = [&]() -> std::uint64_t {
        std::uint64_t w = 0;
        if (wordAt + 4 <= file.size) {
            const std::uint8_t* p = file.data + wordAt;
            w = static_cast<std::uint64_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        }
        wordAt += 4;
        return w;
    };
    std::uint64_t code = nextWord() << 32;
    code |= nextWord();
    int bitCount = 0;  // consumed bits of the low word
    std::uint64_t consumed = 0;
    const std::uint8_t* offsets = file.data + d.offsetsAt;
    const std::uint8_t* symbols = file.data + d.symbolsAt;
    int symbol;
    for (;;) {
        int l = d.minLen;
        while (code < d.base[l - d.minLen])
            ++l;
        const std::uint64_t step = (code - d.base[l - d.minLen]) >> (64 - l);
        const std::uint64_t s = read16(offsets + 2 * (l - d.minLen)) + step;
        if (s >= static_cast<std::uint64_t>(d.numSymbols))
            return -1;
        symbol = static_cast<int>(s);
        if (offset < static_cast<std::int64_t>(d.symbolLength[symbol]) + 1)
            break;
        offset -= static_cast<std::int64_t>(d.symbolLength[symbol]) + 1;
        code <<= l;
        bitCount += l;
        consumed += static_cast<std::uint64_t>(l);
        if (consumed >= 8 * blockBytes)
            return -1;  // the value lies past the block's codes
        if (bitCount >= 32) {
            bitCount -= 32;
            code |= nextWord() << bitCount;
        }
    }
    while (d.symbolLength[symbol] != 0) {
        const std::uint8_t* w = symbols + 3 * symbol;
        const int left = leftChild(w);
        if (offset < static_cast<std::int64_t>(d.symbolLength[left]) + 1) {
            symbol = left;
        } else {
            offset -= static_cast<std::int64_t>(d.symbolLength[left]) + 1;
            symbol = rightChild(w);
        }
    }
    return symbols[3 * symbol];
}

} // namespace velsun
