// Transposition table, pawn table and material table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "eval/records.h"

namespace bellowin {

struct TableEntry {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::int16_t score;
    std::int16_t depth;  // quarter plies
    std::uint16_t move;  // compact form
    std::uint8_t bounds; // 1 lower, 2 upper, 3 exact
    std::uint8_t generation;
};
static_assert(sizeof(TableEntry) == 16);

constexpr std::uint8_t kLowerBound = 1, kUpperBound = 2;

struct TableInfo {
    std::size_t bytes;
    std::size_t entries;
    std::uint64_t stores;
    std::uint64_t probes;
    std::uint64_t hits;
};

// Largest power of two not above `bytes`, 1 MB to 1 GB. A table that cannot be
// allocated leaves the previous one in place; false then.
bool resizeTable(std::size_t bytes);
// The size resizeTable allocates for a request.
std::size_t tableBytesFor(std::size_t bytes);
void clearTable();
const TableEntry* probe(const PositionKeys& keys);
void store(const PositionKeys& keys, int score, int depth, Move move, int bounds);
TableInfo tableInfo();
void advanceGeneration();
void clearTableStatistics();

bool resizePawnTable(int megabytes);
std::size_t pawnTableEntries();
PawnRecord probePawns(const PositionKeys& keys, const Board& board);
MaterialRecord probeMaterial(const PositionKeys& keys, const Board& board);
void clearMaterialTable();

}  // namespace bellowin
