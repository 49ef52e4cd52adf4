#pragma once
// The transposition table: buckets of four 16-byte entries on 64-byte lines,
// aged by generation; learned entries (generation 0) are kept against stores
// of other positions.

#include <cstdint>

#include "board.h"

namespace cavore {

struct TransEntry {
    std::uint32_t check;
    std::uint16_t move;
    std::int8_t depth;
    std::uint8_t generation;
    std::int8_t moveDepth;
    std::uint8_t spare;
    std::int8_t lowerDepth;
    std::int8_t upperDepth;
    std::int16_t lower;
    std::int16_t upper;
};
static_assert(sizeof(TransEntry) == 16);

struct TransTable {
    unsigned char* rawBlock = nullptr;
    TransEntry* entries = nullptr;
    std::int32_t age[16] = {};
    std::uint64_t filled = 0;
    std::uint64_t entryCount = 0;  // a multiple of 4
    std::uint64_t byteCount = 0;
    std::int32_t current = 1;
};

extern TransTable transTable;

// Entries and bytes a table of `bytes` gets (at least one bucket).
void transTableSize(std::int64_t bytes, std::uint64_t& entries, std::uint64_t& byteCount);
void resizeTransTable(std::int64_t bytes);
void clearTransTable();
void advanceGeneration();
bool probeTrans(std::uint64_t key, Move& move, int& lowerDepth, int& upperDepth, int& lower, int& upper);
void storeTrans(std::uint64_t key, Move move, int depth, int lower, int upper);
void storeLearned(std::uint64_t key, Move move, int depth, int score);
double hashFull();

} // namespace cavore
