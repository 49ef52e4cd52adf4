// The catalogue of the 441 tables: names, flags, stored sizes and the index
// function of each side to move, followed by the run-time state of registration
// and of the block cache.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tablebase/config.h"
#include "tablebase/square_list.h"

namespace TABLEBASE_NS {

inline constexpr int kTablebaseCount = 441;
inline constexpr int kMaxTableParts = 18;

// Table numbers at which each count of men begins.
inline constexpr int kFirstFourMenTable = 6;
inline constexpr int kFirstFiveMenTable = 36;
inline constexpr int kFirstSixMenTable = 146;

enum TablebaseFlag : uint32_t {
  // White and Black have the same men; only the white-to-move file exists.
  kTablebaseSymmetric = 1,
  // Little-endian signed 16-bit entries instead of signed bytes.
  kTablebaseTwoByteEntries = 2,
  // Each side is stored in parts of 2^31 bytes.
  kTablebaseSplit = 4,
};

enum SideToMove : int { kWhiteToMove = 0, kBlackToMove = 1 };

struct DatacompFileInfo;         // record of an opened compressed file
struct TablebaseBlockDirectory;  // hash-chain heads of a side's cached blocks

struct TablebaseDescriptor {
  uint32_t id;  // equal to the record's position in TablebaseDescriptors
  uint32_t flags;
  TablebaseIndexFunction indexFunction[2];  // [side to move]; null for table 0
  char name[8];                             // "kqkr": white's men first, each group led by its king
  uint64_t size[2];                         // positions per side to move
  char* paths[2][kMaxTableParts];           // registered file per side and part
  // Lock word per side (0 free, 1 held), taken only by the multi-threaded
  // build: guards the side's files entries and the reading of its blocks.
  uint32_t fileLock[2];
  std::FILE* files[2][kMaxTableParts];      // open file per side and part
  DatacompFileInfo* datacomp[2][kMaxTableParts];
  TablebaseBlockDirectory* blockDirectory[2];
};

// Indexed by table number. The constant fields hold their values from the start
// of the program; every other field starts null.
extern TablebaseDescriptor TablebaseDescriptors[kTablebaseCount];

// The table number of a name, or -1.
int FindTablebase(std::string_view name);

// Enters table t in the signature tree as registration does: +t under the
// signature of its name and, unless the table is symmetric, -t under the
// signature with the colours exchanged. The tree must have been built.
void EnterTablebaseSignatures(int table);

}  // namespace TABLEBASE_NS
