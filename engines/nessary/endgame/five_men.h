#pragma once
// Five-man endgame tables: registration from a folder list, the block cache
// and the probe of the current position.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tablebase/datacomp/datacomp.h"
#include "tablebase/square_list.h"

namespace nessary {

inline constexpr int kFiveManTables = 111;  // table 0 (kk) holds nothing
inline constexpr int kChainsPerSide = 32;
inline constexpr uint32_t kBlockPositions = 8192;
inline constexpr uint32_t kBucketHeaderBytes = 32;
inline constexpr uint32_t kBucketDataBytes = 8228;
inline constexpr uint32_t kBucketBytes = kBucketHeaderBytes + kBucketDataBytes;
inline constexpr int32_t kNoTablebaseValue = 0x7fff;
inline constexpr int kNoTablebaseScore = 0x8000;

struct FiveManDescriptor {
    int32_t id;
    tablebase::TablebaseIndexFunction indexFunction[2];
    char name[8];
    uint32_t positions[2];
    std::string fileName[2];  // empty: the side is not registered
    std::FILE* file[2];
    std::unique_ptr<tablebase::DatacompFileInfo> decoderTables[2];
    std::unique_ptr<uint32_t[]> blockDirectory[2];  // chain heads: bucket number + 1, 0 none
};

extern FiveManDescriptor FiveManDescriptors[kFiveManTables];
extern uint32_t fiveManBucketCount;
extern uint64_t fiveManFileReads;  // blocks read from files (plain or compressed)

// Start-up: the folder list then the cache.
void ApplyTablebaseSettings();
void ApplyTablebasePath();
void ApplyTablebaseCache();
// 5, 4, 3 or 0: the largest count of men registered.
int InitFiveManTablebases(const std::string& pathList);
int RegisterFiveManTable(const std::string& folder, int table, int side);
int RegisterMaterialSignatures(const FiveManDescriptor& d);

// Lookup tree over the ten counts of men besides the kings (at most three).
void BuildLookupTree();
int SetLookupTreeLeaf(int32_t value, const int32_t counts[10]);
int32_t LookupFiveManTable(const int32_t counts[10]);

int InitFiveManCache(uint8_t* buffer, uint64_t bytes);
void ResetFiveManCache();
void CloseFiveManFiles();
int ReadFiveManCache(int table, int side, uint32_t position);

int32_t ProbeFiveManValue(int table, int side, uint32_t index);
int ProbeFiveManTablebase(int ply, int epSquare, int side);

}  // namespace nessary
