#include "search/hash_table.h"

#include "board/output.h"
#include "platform/memory.h"

#include <cstring>
#include <cstdlib>

namespace nessary {

HashTableState hashTable;

void SizeHashTable(int64_t megabytes) {
    if (megabytes < 1) megabytes = 1;
    if (megabytes > 1024) megabytes = 1024;
    const uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;
    uint64_t n = uint64_t{1} << 31;
    while (n * sizeof(HashEntry) > bytes) n >>= 1;
    auto* block = static_cast<HashEntry*>(std::calloc(n, sizeof(HashEntry)));
    if (block) {
        // The zeroed pages are mapped now, not during the first search.
        platform::prefaultPages(block, n * sizeof(HashEntry));
        std::free(hashTable.entries);
        hashTable.entries = block;
        hashTable.count = n;
        hashTable.mask = n - 2;
    }
    printLine("Hash size " + std::to_string(hashTable.count * sizeof(HashEntry) >> 20) + " Mbytes");
}

void ClearHashTable() {
    if (hashTable.entries) std::memset(static_cast<void*>(hashTable.entries), 0, hashTable.count * sizeof(HashEntry));
}

void AdvanceHashGeneration() { hashTable.generation = (hashTable.generation + 1) & 7; }

HashEntry* ProbeHash(int side) {
    if (!hashTable.entries) return nullptr;
    HashEntry* bucket = hashTable.entries + hashIndex(side);
    const uint32_t lock = static_cast<uint32_t>(board.fullKey >> 32);
    if (bucket[0].lock == lock) return &bucket[0];
    if (bucket[1].lock == lock) return &bucket[1];
    return nullptr;
}

namespace {

void store(int side, int score, int depth, int boundFlag, int ply, Move move) {
    if (!hashTable.entries) return;
    HashEntry* bucket = hashTable.entries + hashIndex(side);
    const uint32_t lock = static_cast<uint32_t>(board.fullKey >> 32);
    HashEntry* slot;
    if (bucket[0].lock == lock) {
        slot = &bucket[0];
    } else if (bucket[1].lock == lock) {
        const HashEntry first = bucket[0];
        bucket[0] = bucket[1];
        bucket[1] = first;
        slot = &bucket[0];
    } else if ((bucket[0].flags & 7) == hashTable.generation && depth < bucket[0].depth) {
        slot = &bucket[1];
        slot->lock = lock;
        slot->move1 = slot->move2 = 0;
    } else {
        bucket[1] = bucket[0];
        slot = &bucket[0];
        slot->lock = lock;
        slot->move1 = slot->move2 = 0;
    }
    if (score > 16383) score += ply - 1;
    else if (score < -16384) score -= ply - 1;
    slot->score = static_cast<int16_t>(score);
    slot->depth = static_cast<int8_t>(depth);
    slot->flags = static_cast<uint8_t>(boundFlag | hashTable.generation);
    if (move) {
        slot->move2 = slot->move1;
        slot->move1 = move;
    }
}

} // namespace

void StoreHashWhite(int score, int depth, int boundFlag, int ply, Move move) {
    store(0, score, depth, boundFlag, ply, move);
}
void StoreHashBlack(int score, int depth, int boundFlag, int ply, Move move) {
    store(1, score, depth, boundFlag, ply, move);
}

} // namespace nessary
