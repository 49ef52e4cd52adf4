#pragma once
// Syzygy tables: the registry of the tables found on the SyzygyPath folders,
// first-use mapping of a table's file, and the probe the search calls.

#include <atomic>
#include <memory>
#include <cstdint>
#include <string>

#include "board/position.h"
#include "platform/files.h"
#include "syzygy/decoder.h"
#include "syzygy/tb_index.h"

namespace velsun {

// One file and side of a table: its index layout and decoder.
struct TbTable {
    TbIndexLayout layout;
    PairsData pairs;
};

struct TbEntry {
    std::string name;  // material name, white first
    std::uint64_t key = 0;
    std::uint64_t swappedKey = 0;
    int numPieces = 0;
    bool symmetric = false;
    bool hasPawns = false;
    int pawns[2] = {0, 0};  // leading colour's count first
    int encoding = 0;       // tables without pawns: 0 or 2
    std::atomic<bool> ready{false};
    platform::MappedFile file;
    ByteView view;
    bool split = false;   // both sides to move stored
    TbTable tables[4][2];  // [leading pawn file or 0][side to move in table colours]
};

// A ".rtbz" table: one side to move per file, and the value maps.
struct DtzEntry {
    std::uint64_t key = 0;  // the registered material's keys
    std::uint64_t swappedKey = 0;
    const TbEntry* wdl = nullptr;
    platform::MappedFile file;
    ByteView view;
    TbTable tables[4];
    std::uint64_t mapAt[4] = {};           // value maps of each file (decoder flags bit 1)
    std::uint16_t mapIndex[4][4] = {};     // start of each map after mapAt
};

constexpr int TbMaxPiece = 254;
constexpr int TbMaxPawn = 256;

// Releases the previous tables, then registers every material of up to six
// men whose ".rtbw" lies on one of the ';'-separated folders and prints the
// "Found" line. An empty path or "<empty>": no tables and no line.
void tbInit(const std::string& path);
int tbCount();

// The material key of a table name such as "KRPvKB" (kings do not count); `swap` exchanges the colours.
std::uint64_t tbMaterialKey(const std::string& name, bool swap);
// The position's material name, white first unless `swap`.
std::string tbTableName(const Position& pos, bool swap);

TbEntry* tbLookup(std::uint64_t materialKey);
// First use of a ".rtbw" table: maps and checks it; false (with the message on
// standard error, once) when it is missing or corrupt, the material then absent.
bool tbMapWdl(TbEntry& entry, const Position& pos);

// Loads the ".rtbz" table of the position's material (registered WDL entry
// needed); null when the file is missing or corrupt.
std::unique_ptr<DtzEntry> tbMapDtz(const Position& pos);

// The table file and side, and the index of the position in it; false when
// the table cannot hold the placement. `mirrored` tells that the table's
// first colour is black in the position.
struct TbPlace {
    int file = 0;
    int side = 0;
    std::uint64_t index = 0;
};
bool tbPlace(const TbEntry& entry, const Position& pos, bool dtz, const TbTable* dtzTables, TbPlace& place);

} // namespace velsun
