#pragma once
// Syzygy tables: the registry of the tables found on the SyzygyPath folders,
// first-use mapping of a table's file, and the probe the search calls.

#include <atomic>
#include <cstdint>
#include <string>

#include "board/position.h"
#include "platform/files.h"

namespace velsun {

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

// WDL value (-2..2) of the position; `success` 0 when no value can be given.
// Table contents are not decoded yet: every probe of a mapped table answers no value.
int probeWdl(const Position& pos, int& success);

} // namespace velsun
