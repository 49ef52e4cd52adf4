// Five-man endgame tables: registration, block cache and probe.
#include "endgame/five_men.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/output.h"
#include "protocol/config.h"
#include "search/search.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"
#include "tablebase/signature.h"

namespace nessary {

FiveManDescriptor FiveManDescriptors[kFiveManTables];
uint32_t fiveManBucketCount = 0;
uint64_t fiveManFileReads = 0;

namespace {

[[noreturn]] void fatal(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    std::exit(1);
}

// Names and sizes: the first 110 tables of the library's catalogue.
bool descriptorsFilled = false;
void fillDescriptors() {
    if (descriptorsFilled) return;
    descriptorsFilled = true;
    for (int t = 0; t < kFiveManTables; ++t) {
        FiveManDescriptor& d = FiveManDescriptors[t];
        const tablebase::TablebaseDescriptor& c = tablebase::TablebaseDescriptors[t];
        d.id = t;
        std::memcpy(d.name, c.name, sizeof d.name);
        for (int side = 0; side < 2; ++side) {
            d.indexFunction[side] = t == 0 ? nullptr : c.indexFunction[side];
            d.positions[side] = static_cast<uint32_t>(c.size[side]);
            d.file[side] = nullptr;
        }
    }
}

// Lookup tree: nodes are vectors whose element 0 is the largest count allowed
// and elements 1.. the children (node numbers) or, at the last level, leaves.
std::vector<std::vector<int32_t>> treeNodes;

int32_t buildNode(int allowance, int levelsBelow) {
    const int32_t number = static_cast<int32_t>(treeNodes.size());
    treeNodes.emplace_back(allowance + 2, 0);
    treeNodes[number][0] = allowance;
    if (levelsBelow > 0)
        for (int count = 0; count <= allowance; ++count) {
            const int32_t child = buildNode(allowance - count, levelsBelow - 1);
            treeNodes[number][count + 1] = child;
        }
    return number;
}

uint64_t compressedFilesOpened = 0;
std::unique_ptr<tablebase::DatacompBlockState> decodeBlock;

// Cache buffer and its lists; bucket links are bucket number + 1, 0 none.
struct FiveManCacheBucket {
    int32_t table;
    int32_t side;
    uint32_t first;
    uint32_t lruNext;
    uint32_t lruPrevious;
    uint32_t chainNext;
    uint32_t chainPrevious;
    uint32_t dataOffset;
};
static_assert(sizeof(FiveManCacheBucket) == kBucketHeaderBytes);

std::unique_ptr<uint8_t[]> cacheMemory;
uint8_t* cacheBuffer = nullptr;
uint32_t freeHead = 0, lruHead = 0, lruTail = 0;

FiveManCacheBucket& bucket(uint32_t link) {
    return reinterpret_cast<FiveManCacheBucket*>(cacheBuffer)[link - 1];
}
uint8_t* dataOf(uint32_t link) { return cacheBuffer + bucket(link).dataOffset; }

void lruUnlink(uint32_t b) {
    FiveManCacheBucket& k = bucket(b);
    if (k.lruPrevious) bucket(k.lruPrevious).lruNext = k.lruNext; else lruHead = k.lruNext;
    if (k.lruNext) bucket(k.lruNext).lruPrevious = k.lruPrevious; else lruTail = k.lruPrevious;
    k.lruNext = k.lruPrevious = 0;
}
void lruPushHead(uint32_t b) {
    FiveManCacheBucket& k = bucket(b);
    k.lruPrevious = 0;
    k.lruNext = lruHead;
    if (lruHead) bucket(lruHead).lruPrevious = b; else lruTail = b;
    lruHead = b;
}
void chainUnlink(uint32_t* heads, uint32_t b) {
    FiveManCacheBucket& k = bucket(b);
    const uint32_t h = (k.first >> 13) & 31;
    if (k.chainPrevious) bucket(k.chainPrevious).chainNext = k.chainNext; else heads[h] = k.chainNext;
    if (k.chainNext) bucket(k.chainNext).chainPrevious = k.chainPrevious;
    k.chainNext = k.chainPrevious = 0;
}
void chainPushHead(uint32_t* heads, uint32_t b) {
    FiveManCacheBucket& k = bucket(b);
    const uint32_t h = (k.first >> 13) & 31;
    k.chainPrevious = 0;
    k.chainNext = heads[h];
    if (heads[h]) bucket(heads[h]).chainPrevious = b;
    heads[h] = b;
}

bool isRegularFile(std::FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

std::FILE* openRegular(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f && !isRegularFile(f)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool readBlock(FiveManDescriptor& d, int side, uint32_t first, uint32_t position, uint8_t* data) {
    if (!d.file[side]) {
        d.file[side] = openRegular(d.fileName[side]);
        if (!d.file[side]) {
            CloseFiveManFiles();
            d.file[side] = openRegular(d.fileName[side]);
        }
        if (!d.file[side]) return false;
    }
    std::FILE* f = d.file[side];
    ++fiveManFileReads;
    if (tablebase::DatacompFileInfo* info = d.decoderTables[side].get()) {
        if (!decodeBlock) return false;
        const uint32_t block = first >> 13;
        if (tablebase::DatacompInitBlockState(decodeBlock.get(), data) != 0) return false;
        if (tablebase::DatacompReadBlock(decodeBlock.get(), info, f, block) != 0) return false;
        if (tablebase::DatacompDecodeBlock(info, decodeBlock.get(), data + decodeBlock->decodedLength) != 0)
            return false;
        return position - first < decodeBlock->decodedLength;
    }
    if (std::fseek(f, static_cast<long>(first), SEEK_SET) != 0) return false;
    const size_t got = std::fread(data, 1, kBlockPositions, f);
    if (got == kBlockPositions) return true;
    // A short read only for the side's last block, covering the position asked for.
    const bool last = static_cast<uint64_t>(first) + got == d.positions[side];
    std::clearerr(f);
    return last && position - first < got;
}

}  // namespace

void BuildLookupTree() {
    treeNodes.clear();
    buildNode(3, 9);
}

int SetLookupTreeLeaf(int32_t value, const int32_t counts[10]) {
    if (treeNodes.empty()) return 0;
    int32_t node = 0;
    for (int level = 0; level < 10; ++level) {
        const std::vector<int32_t>& n = treeNodes[node];
        if (counts[level] < 0 || counts[level] > n[0]) return 0;
        if (level == 9) {
            treeNodes[node][counts[level] + 1] = value;
            return 1;
        }
        node = n[counts[level] + 1];
    }
    return 0;
}

int32_t LookupFiveManTable(const int32_t counts[10]) {
    if (treeNodes.empty()) return 0;
    int32_t node = 0;
    for (int level = 0; level < 10; ++level) {
        const std::vector<int32_t>& n = treeNodes[node];
        if (counts[level] < 0 || counts[level] > n[0]) return 0;
        if (level == 9) return n[counts[level] + 1];
        node = n[counts[level] + 1];
    }
    return 0;
}

int RegisterMaterialSignatures(const FiveManDescriptor& d) {
    tablebase::TablebaseSignature s{};
    tablebase::ParseTablebaseName(d.name, &s);
    if (!SetLookupTreeLeaf(d.id, s.count)) return 0;
    const tablebase::TablebaseSignature r = tablebase::ReverseSignature(s);
    return SetLookupTreeLeaf(-d.id, r.count);
}

int RegisterFiveManTable(const std::string& folder, int table, int side) {
    FiveManDescriptor& d = FiveManDescriptors[table];
    if (!d.fileName[side].empty()) return 1;
    const std::string stem = (folder.empty() ? std::string() : folder + "/") + d.name;
    const char* suffix = side == 0 ? "nbw" : "nbb";
    std::string name = stem + "." + suffix;
    uint64_t size = 0;
    std::unique_ptr<tablebase::DatacompFileInfo> info;
    if (std::FILE* f = openRegular(name)) {
        if (std::fseek(f, 0, SEEK_END) != 0) fatal("*** Seek in " + name + " failed\n");
        const long end = std::ftell(f);
        std::fclose(f);
        if (end < 0) fatal("*** Seek in " + name + " failed\n");
        size = static_cast<uint64_t>(end);
        if (size != d.positions[side]) fatal("*** " + name + " corrupted\n");
    } else {
        name += ".emd";
        f = openRegular(name);
        if (!f) {
            name = stem + suffix + ".emd";
            f = openRegular(name);
        }
        if (!f) return 0;
        ++compressedFilesOpened;
        const int error = tablebase::DatacompOpen(&info, f);
        std::fclose(f);
        if (error != 0) {
            const int category = error & 0xff;
            std::string why = category == 2   ? "read error\n"
                              : category == 5 ? "out of memory\n"
                              : category == 6 ? "file broken\n"
                                              : "error " + std::to_string(error) + "\n";
            fatal("*** Unable to read " + name + " - " + why);
        }
        if (info->blockSize != kBlockPositions)
            fatal("*** " + name + ": Unsupported block size " + std::to_string(info->blockSize) + "\n");
        size = info->blockCount == 0 ? 0
                                     : static_cast<uint64_t>(kBlockPositions) * (info->blockCount - 1) +
                                           info->lastBlockLength;
        if (size != d.positions[side]) fatal("*** " + name + " corrupted\n");
    }
    d.positions[side] = static_cast<uint32_t>(size);
    if (!RegisterMaterialSignatures(d)) fatal("*** Unable to register " + name + "\n");
    d.fileName[side] = name;
    d.blockDirectory[side] = std::make_unique<uint32_t[]>(kChainsPerSide);
    d.decoderTables[side] = std::move(info);
    return 1;
}

int InitFiveManTablebases(const std::string& pathList) {
    fillDescriptors();
    CloseFiveManFiles();
    if (treeNodes.empty()) {
        tablebase::BuildEnumerationTables();
        BuildLookupTree();
    }
    for (int t = 1; t < kFiveManTables; ++t)
        for (int side = 0; side < 2; ++side) {
            FiveManDescriptor& d = FiveManDescriptors[t];
            d.blockDirectory[side].reset();
            d.fileName[side].clear();
            d.decoderTables[side].reset();
        }
    decodeBlock.reset();
    // No bucket may stay linked to a released directory.
    ResetFiveManCache();

    int highest = 0;
    size_t start = 0;
    while (true) {
        const size_t end = pathList.find_first_of(",;", start);
        const std::string entry = pathList.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (int t = 1; t < kFiveManTables; ++t)
            for (int side = 0; side < 2; ++side)
                if (RegisterFiveManTable(entry, t, side) && t > highest) highest = t;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (compressedFilesOpened) {
        const int error = tablebase::DatacompAllocBlockState(&decodeBlock);
        if (error != 0)
            fatal("*** Cannot allocate decode block: error code " + std::to_string(error) + "\n");
        tablebase::DatacompInitBlockState(decodeBlock.get(), nullptr);
    }
    return highest >= 36 ? 5 : highest >= 6 ? 4 : highest >= 1 ? 3 : 0;
}

void ApplyTablebasePath() {
    TablebasePieceLimit = InitFiveManTablebases(tablebaseSettings.path) - 2;
    tablebaseProbe = TablebasePieceLimit >= 1 ? ProbeFiveManTablebase : nullptr;
}

void ApplyTablebaseCache() {
    double mb = tablebaseSettings.cacheMegabytes;
    if (!(mb > 0)) mb = 0;
    if (mb > 1024) mb = 1024;
    const uint64_t bytes = static_cast<uint64_t>(mb * 1048576.0);
    cacheMemory.reset();
    cacheBuffer = nullptr;
    uint8_t* buffer = nullptr;
    if (bytes >= kBucketHeaderBytes) {
        cacheMemory.reset(new (std::nothrow) uint8_t[bytes]);
        buffer = cacheMemory.get();
    }
    InitFiveManCache(buffer, buffer ? bytes : 0);
}

void ApplyTablebaseSettings() {
    ApplyTablebasePath();
    ApplyTablebaseCache();
}

int InitFiveManCache(uint8_t* buffer, uint64_t bytes) {
    CloseFiveManFiles();
    if (!buffer || bytes < kBucketHeaderBytes) {
        fiveManBucketCount = 0;
        cacheBuffer = nullptr;
        return 0;
    }
    cacheBuffer = buffer;
    fiveManBucketCount = static_cast<uint32_t>(bytes / kBucketBytes);
    ResetFiveManCache();
    return 1;
}

void ResetFiveManCache() {
    if (fiveManBucketCount == 0) return;
    CloseFiveManFiles();
    const uint32_t n = fiveManBucketCount;
    for (uint32_t k = 0; k < n; ++k) {
        FiveManCacheBucket& b = bucket(k + 1);
        b = FiveManCacheBucket{};
        b.dataOffset = kBucketHeaderBytes * n + kBucketDataBytes * k;
        b.lruNext = k + 1 < n ? k + 2 : 0;
    }
    freeHead = 1;
    lruHead = lruTail = 0;
    for (int t = 1; t < kFiveManTables; ++t)
        for (int side = 0; side < 2; ++side)
            if (uint32_t* heads = FiveManDescriptors[t].blockDirectory[side].get())
                std::memset(heads, 0, kChainsPerSide * sizeof(uint32_t));
}

void CloseFiveManFiles() {
    for (int t = 1; t < kFiveManTables; ++t)
        for (int side = 0; side < 2; ++side)
            if (std::FILE*& f = FiveManDescriptors[t].file[side]) {
                std::fclose(f);
                f = nullptr;
            }
}

int ReadFiveManCache(int table, int side, uint32_t position) {
    FiveManDescriptor& d = FiveManDescriptors[table];
    uint32_t* heads = d.blockDirectory[side].get();
    if (fiveManBucketCount == 0 || !heads) return 127;
    const uint32_t h = (position >> 13) & 31;
    for (uint32_t b = heads[h]; b; b = bucket(b).chainNext) {
        FiveManCacheBucket& k = bucket(b);
        if (k.table == table && k.side == side && k.first <= position && position - k.first < kBlockPositions) {
            if (lruHead != b) {
                lruUnlink(b);
                lruPushHead(b);
            }
            if (heads[h] != b) {
                chainUnlink(heads, b);
                chainPushHead(heads, b);
            }
            return static_cast<int8_t>(dataOf(b)[position - k.first]);
        }
    }
    uint32_t b = freeHead;
    if (b) {
        freeHead = bucket(b).lruNext;
        bucket(b).lruNext = 0;
    } else {
        b = lruTail;
        lruUnlink(b);
        FiveManCacheBucket& old = bucket(b);
        if (uint32_t* oldHeads = FiveManDescriptors[old.table].blockDirectory[old.side].get())
            chainUnlink(oldHeads, b);
    }
    FiveManCacheBucket& k = bucket(b);
    k.table = table;
    k.side = side;
    k.first = position & ~(kBlockPositions - 1);
    k.chainNext = k.chainPrevious = 0;
    if (!readBlock(d, side, k.first, position, dataOf(b))) {
        d.fileName[side].clear();
        k.lruNext = freeHead;
        freeHead = b;
        return 127;
    }
    lruPushHead(b);
    chainPushHead(heads, b);
    return static_cast<int8_t>(dataOf(b)[position - k.first]);
}

int32_t ProbeFiveManValue(int table, int side, uint32_t index) {
    static constexpr uint32_t kFixed[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
    if (table == 36 && side == 1)
        for (uint32_t i : kFixed)
            if (i == index) return -32639;
    const int b = ReadFiveManCache(table, side, index);
    if (b == 0) return 0;
    if (b == 127) return kNoTablebaseValue;
    if (b == -127) return -32640;
    if (b == -128) return 32640;
    return b > 0 ? 32640 + b : b - 32640;
}

int ProbeFiveManTablebase(int ply, int epSquare, int side) {
    if (board.menCount == 0) return 0;
    if (epSquare != 0) return kNoTablebaseScore;
    int32_t counts[10];
    tablebase::TablebaseSquareList lists[2] = {};
    auto toSquare = [](int sq) { return 8 * (rankOf(sq) - 1) + (fileOf(sq) - 1); };
    for (int colour = 0; colour < 2; ++colour) {
        const int base = colour == 0 ? WPawn : BPawn;
        for (int kind = 0; kind < 5; ++kind) {
            const int32_t* list = board.pieceList[base + kind];
            const int n = list[0];
            counts[5 * colour + kind] = n;
            for (int i = 0; i < n && i < 3; ++i) lists[colour].square[3 * kind + i] = toSquare(list[1 + i]);
        }
        lists[colour].square[tablebase::kKingSlot] = toSquare(board.pieceList[base + 5][0]);
    }
    const int32_t t = LookupFiveManTable(counts);
    if (t == 0) return kNoTablebaseScore;
    const int table = t < 0 ? -t : t;
    const int tableSide = t < 0 ? side ^ 1 : side;
    if (table >= kFiveManTables) return kNoTablebaseScore;
    const FiveManDescriptor& d = FiveManDescriptors[table];
    if (d.fileName[tableSide].empty()) return kNoTablebaseScore;
    const tablebase::TablebaseSquareList& first = t < 0 ? lists[1] : lists[0];
    const tablebase::TablebaseSquareList& second = t < 0 ? lists[0] : lists[1];
    const uint64_t index = d.indexFunction[tableSide](&first, &second, tablebase::kNoEnPassant, t < 0 ? 1 : 0);
    if (index >= d.positions[tableSide]) return kNoTablebaseScore;
    int32_t v = ProbeFiveManValue(table, tableSide, static_cast<uint32_t>(index));
    if (v == kNoTablebaseValue) return kNoTablebaseScore;
    if (side == 1) v = -v;
    if (v > 0) return 2 * v - ply - 32767;
    if (v < 0) return ply + 2 * v + 32765;
    return 0;
}

}  // namespace nessary
