#include "trans.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "engine_io.h"

namespace cavore {

TransTable transTable;

static void rebuildAge()
{
    TransTable& t = transTable;
    t.age[0] = 0;
    for (int g = 1; g < 16; ++g) t.age[g] = t.current >= g ? t.current - g + 1 : t.current - g + 16;
}

void transTableSize(std::int64_t bytes, std::uint64_t& entries, std::uint64_t& byteCount)
{
    const std::int64_t n = bytes > 0 ? (bytes / 16 + 3) / 4 * 4 : 0;
    entries = n < 4 ? 4 : static_cast<std::uint64_t>(n);
    byteCount = entries * 16;
}

static std::uint64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : ~std::uint64_t{0};
}

void resizeTransTable(std::int64_t bytes)
{
    TransTable& t = transTable;
    std::free(t.rawBlock);
    t.rawBlock = nullptr;
    t.entries = nullptr;
    std::uint64_t entries, byteCount;
    transTableSize(bytes, entries, byteCount);
    // A size that cannot be had (more than the machine's memory, or refused) halves until one fits.
    const std::uint64_t memory = physicalMemory();
    // Whole huge pages: a large table is filled with far fewer page faults.
    constexpr std::uint64_t hugePage = 2u << 20;
    std::uint64_t blockSize = 0;
    for (;;) {
        blockSize = (byteCount + hugePage - 1) / hugePage * hugePage;
        t.rawBlock = blockSize <= memory ? static_cast<unsigned char*>(std::aligned_alloc(hugePage, blockSize)) : nullptr;
        if (t.rawBlock || entries <= 4) break;
        entries = entries / 8 * 4;
        byteCount = entries * 16;
    }
    if (!t.rawBlock) Fatal("can't alloc the hash table\n");
    madvise(t.rawBlock, blockSize, MADV_HUGEPAGE);
    t.entries = reinterpret_cast<TransEntry*>(t.rawBlock);
    t.entryCount = entries;
    t.byteCount = byteCount;
    PrintLine("DBG: Alloc Hash %llu entries using %llu bytes", static_cast<unsigned long long>(entries),
              static_cast<unsigned long long>(byteCount));
    clearTransTable();
}

void clearTransTable()
{
    TransTable& t = transTable;
    t.current = 1;
    rebuildAge();
    t.filled = 0;
    TransEntry blank{};
    blank.move = MoveNone;
    blank.depth = blank.moveDepth = blank.lowerDepth = blank.upperDepth = -128;
    blank.generation = 1;
    blank.lower = -30000;
    blank.upper = 30000;
    std::fill_n(t.entries, t.entryCount, blank);
}

void advanceGeneration()
{
    TransTable& t = transTable;
    t.current = t.current % 15 + 1;
    rebuildAge();
    t.filled = 0;
}

static TransEntry* bucketOf(std::uint64_t key)
{
    const std::uint64_t index = static_cast<std::uint32_t>(key) % transTable.entryCount;
    return transTable.entries + (index & ~std::uint64_t{3});
}

bool probeTrans(std::uint64_t key, Move& move, int& lowerDepth, int& upperDepth, int& lower, int& upper)
{
    const std::uint32_t high = static_cast<std::uint32_t>(key >> 32);
    TransEntry* bucket = bucketOf(key);
    for (int i = 0; i < 4; ++i) {
        TransEntry& e = bucket[i];
        if (e.check != high) continue;
        move = e.move;
        lowerDepth = e.lowerDepth;
        upperDepth = e.upperDepth;
        lower = e.lower;
        upper = e.upper;
        e.generation = static_cast<std::uint8_t>(transTable.current);
        return true;
    }
    return false;
}

void storeTrans(std::uint64_t key, Move move, int depth, int lower, int upper)
{
    TransTable& t = transTable;
    const std::uint32_t high = static_cast<std::uint32_t>(key >> 32);
    TransEntry* bucket = bucketOf(key);
    for (int i = 0; i < 4; ++i) {
        TransEntry& e = bucket[i];
        if (e.check != high) continue;
        if (e.generation != t.current) ++t.filled;
        if (!(e.generation == 0 && depth <= e.depth)) e.generation = static_cast<std::uint8_t>(t.current);
        if (depth > e.depth) e.depth = static_cast<std::int8_t>(depth);
        if (lower > -30000 && depth >= e.lowerDepth) {
            e.lower = static_cast<std::int16_t>(lower);
            e.lowerDepth = static_cast<std::int8_t>(depth);
        }
        if (upper < 30000 && depth >= e.upperDepth) {
            e.upper = static_cast<std::int16_t>(upper);
            e.upperDepth = static_cast<std::int8_t>(depth);
        }
        if (move != MoveNone && depth >= e.moveDepth) {
            e.move = move;
            e.moveDepth = static_cast<std::int8_t>(depth);
        }
        return;
    }
    int victim = 0, best = -1000000;
    for (int i = 0; i < 4; ++i) {
        const int value = t.age[bucket[i].generation] * 256 - bucket[i].depth;
        if (value > best) {
            best = value;
            victim = i;
        }
    }
    TransEntry& e = bucket[victim];
    if (e.generation != t.current) ++t.filled;
    e.check = high;
    e.generation = static_cast<std::uint8_t>(t.current);
    e.depth = static_cast<std::int8_t>(depth);
    e.move = move;
    e.moveDepth = static_cast<std::int8_t>(move != MoveNone ? depth : -128);
    e.spare = 0;
    e.lower = static_cast<std::int16_t>(lower > -30000 ? lower : -30000);
    e.lowerDepth = static_cast<std::int8_t>(lower > -30000 ? depth : -128);
    e.upper = static_cast<std::int16_t>(upper < 30000 ? upper : 30000);
    e.upperDepth = static_cast<std::int8_t>(upper < 30000 ? depth : -128);
}

void storeLearned(std::uint64_t key, Move move, int depth, int score)
{
    TransTable& t = transTable;
    const std::uint32_t high = static_cast<std::uint32_t>(key >> 32);
    TransEntry* bucket = bucketOf(key);
    TransEntry* e = nullptr;
    for (int i = 0; i < 4; ++i)
        if (bucket[i].check == high) e = &bucket[i];
    if (e) {
        if (e->generation == 0 && depth <= e->depth) return;
        ++t.filled;
    } else {
        e = &bucket[0];
        e->check = high;
    }
    e->move = move;
    e->depth = static_cast<std::int8_t>(depth);
    e->generation = 0;
    e->moveDepth = e->lowerDepth = e->upperDepth = static_cast<std::int8_t>(depth);
    e->spare = 0;
    e->lower = e->upper = static_cast<std::int16_t>(score);
}

double hashFull()
{
    return transTable.entryCount ? static_cast<double>(transTable.filled) * 1000.0 / static_cast<double>(transTable.entryCount) : 0;
}

} // namespace cavore
