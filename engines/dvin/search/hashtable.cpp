#include "search/hashtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval_tables.h"
#include "platform/memory.h"

namespace dvin {

HashBucket* hashTable = nullptr;
u64 hashMask = 0;
int hashAge = 0;

namespace {
u64 bucketCount = 0;
void* hashBlock = nullptr;  // the allocation that holds hashTable

// Buckets start on a large-page boundary: whole large pages, and no bucket
// splits a cache line.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// A zeroed table of `count` buckets with every page mapped, or null.
HashBucket* allocateTable(u64 count)
{
    const std::size_t bytes = count * sizeof(HashBucket);
    hashBlock = std::calloc(1, bytes + kLargePage);
    if (!hashBlock)
        return nullptr;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(hashBlock) + kLargePage - 1) & ~(kLargePage - 1);
    HashBucket* table = reinterpret_cast<HashBucket*>(start);
    platform::prefaultPages(table, bytes);
    return table;
}
}

u64 hashtable_bucketCount(std::int64_t megabytes)
{
    if (megabytes < 1)
        megabytes = 1;
    if (megabytes > 4096)
        megabytes = 4096;
    u64 quotient = u64(megabytes) * (u64(1) << 20) / sizeof(HashBucket);
    if (quotient < 2)
        return 1;
    u64 count = 1;
    while (count * 2 <= quotient)
        count *= 2;
    return count;
}

void hashtable_clear()
{
    std::memset(static_cast<void*>(hashTable), 0, bucketCount * sizeof(HashBucket));
    hashAge = 0;
}

void hashtable_resize(std::int64_t megabytes)
{
    u64 count = hashtable_bucketCount(megabytes);
    std::free(hashBlock);
    hashBlock = nullptr;
    hashTable = nullptr;
    // A table that does not fit is halved until one does.
    u64 wanted = count;
    while (!hashTable) {
        hashTable = allocateTable(count);
        if (!hashTable && count > 1)
            count /= 2;
        else if (!hashTable)
            std::abort();
    }
    if (count != wanted)
        std::printf("info string ERROR: hash table reduced to %llu MB\n",
                    static_cast<unsigned long long>(count * sizeof(HashBucket) >> 20));
    bucketCount = count;
    hashMask = count - 1;
    // A fresh table is all zero bytes, as hashtable_clear leaves it.
    hashAge = 0;
}

void hashtable_init()
{
    hashtable_resize(32);
    hashAge = 0;
}

bool hashtable_read(const HashEntry& e, u64 key, int ply, Move& move, int& score, int& bound, int& depth, int& threat)
{
    if (e.key != key)
        return false;
    move = e.move;
    bound = int(e.data & 3);
    depth = int((e.data >> 2) & 63);
    threat = int(e.data >> 31);
    score = hashtable_scoreFromTable(int((e.data >> 14) & 0x1FFFF) - 65535, ply);
    return true;
}

bool hashtable_probe(const Position& p, Move& move, int& score, int& bound, int& depth, int ply, int& threat,
                     SearchStats& stats)
{
    const u64 key = p.state[p.ply].hash_key;
    const HashBucket& b = hashtable_bucket(key);
    if (hashtable_read(b.deep, key, ply, move, score, bound, depth, threat) ||
        hashtable_read(b.always, key, ply, move, score, bound, depth, threat))
        return true;
    Recogniser r = recogniser_table[p.w_signature][p.b_signature];
    if (r && r(p, score, bound)) {
        move = 0;
        depth = 256;
        score = hashtable_scoreFromTable(score, ply);
        ++stats.tbHits;
        threat = 0;
        return true;
    }
    move = 0;
    depth = -256;
    return false;
}

void hashtable_store(const Position& p, int bound, int depth, int score, Move move, int threat, int ply)
{
    const u64 key = p.state[p.ply].hash_key;
    int s = score;
    if (s > MATE_BOUND || s < -MATE_BOUND)
        s = s > 0 ? s + (ply - 1) : s + (1 - ply);
    const int age = hashAge & 63;
    const std::uint32_t data = std::uint32_t(bound) | std::uint32_t(depth > 63 ? 63 : depth < 0 ? 0 : depth) << 2 |
                               std::uint32_t(age) << 8 | std::uint32_t(s + 65535) << 14 | std::uint32_t(threat ? 1 : 0) << 31;
    HashBucket& b = hashtable_bucket(key);
    const int d1 = int((b.deep.data >> 2) & 63), a1 = int((b.deep.data >> 8) & 63);
    const bool isProtected = d1 > depth && age <= a1 && a1 - age <= 32;
    if (isProtected) {
        if (b.deep.key == key)
            return;
        b.always = HashEntry{key, data, move};
        return;
    }
    if (b.deep.key != key)
        b.always = b.deep;
    b.deep = HashEntry{key, data, move};
}

} // namespace dvin
