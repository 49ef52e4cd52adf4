#include "tt/transposition_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "frontend/options.h"
#include "frontend/uci.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace velsun {

TranspositionTable tt;
std::int32_t hashAllocatedMegabytes = -5;

namespace {

std::uint32_t load(const std::uint32_t& word) { return std::atomic_ref<const std::uint32_t>(word).load(std::memory_order_relaxed); }
void store(std::uint32_t& word, std::uint32_t value)
{
    std::atomic_ref<std::uint32_t>(word).store(value, std::memory_order_relaxed);
}

std::uint32_t* slotWords(std::uint64_t bucket, int slot) { return tt.table + bucket * WordsPerBucket + slot * WordsPerEntry; }

TTEntry read(const std::uint32_t* w)
{
    std::uint32_t w1 = load(w[1]), w2 = load(w[2]);
    TTEntry e;
    e.key32 = load(w[0]);
    e.value = static_cast<std::int16_t>(w1 & 0xffff);
    e.move = static_cast<std::uint16_t>(w1 >> 16);
    e.depth = static_cast<std::int16_t>(w2 & 0xffff);
    e.flags = static_cast<std::uint8_t>(w2 >> 16);
    e.age = static_cast<std::uint8_t>(w2 >> 24);
    return e;
}

void write(std::uint32_t* w, const TTEntry& e)
{
    store(w[0], e.key32);
    store(w[1], static_cast<std::uint16_t>(e.value) | static_cast<std::uint32_t>(e.move) << 16);
    store(w[2], static_cast<std::uint16_t>(e.depth) | static_cast<std::uint32_t>(e.flags) << 16 |
                    static_cast<std::uint32_t>(e.age) << 24);
}

int replacementScore(const TTEntry& e) { return ((tt.age - e.age) & 255) * 6 - e.depth - e.extra(); }

std::uint64_t physicalMemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : ~std::uint64_t{0};
}

std::uint8_t flagsFor(const TTEntry& old, int bound, int extra)
{
    return static_cast<std::uint8_t>((old.flags & 0xc0) | (bound & 15) | ((extra & 3) << 4));
}

} // namespace

void ttAllocate(std::uint64_t megabytes)
{
    ttRelease();
    std::uint64_t n = megabytes * (std::uint64_t{1} << 20) / BucketBytes;
    n = static_cast<std::uint64_t>(static_cast<double>(n) * 0.51);
    std::uint64_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    const std::uint64_t limit = physicalMemory();
    for (;; buckets /= 2) {
        if (buckets < 4) {
            std::fputs("Hash table must be bigger than 0\n", stderr);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        std::uint64_t bytes = buckets * BucketBytes + 63;
        if (bytes > limit)
            continue;
        if ((tt.block = std::calloc(1, bytes))) {
            // The zeroed pages are mapped now, not during the first search.
            platform::prefaultPages(tt.block, bytes);
            break;
        }
    }
    tt.bucketCount = buckets;
    tt.mask = buckets - 1;
    tt.age = 0;
    auto address = reinterpret_cast<std::uintptr_t>(tt.block);
    tt.table = reinterpret_cast<std::uint32_t*>((address + 63) & ~std::uintptr_t{63});
    tt.byteSize = buckets * BucketBytes;
    tt.used = 0;
    tt.searchedSinceClear = false;
}

void ttRelease()
{
    std::free(tt.block);
    tt.block = nullptr;
    tt.table = nullptr;
    tt.bucketCount = tt.mask = tt.byteSize = 0;
}

void ttClear()
{
    if (tt.table)
        std::memset(tt.table, 0, tt.byteSize);
    tt.age = 0;
    tt.used = 0;
    tt.searchedSinceClear = false;
}

void ttNewSearch() { tt.age = static_cast<std::uint8_t>(tt.age + 1); }

bool ttProbe(std::uint64_t key, TTEntry& entry)
{
    const std::uint32_t key32 = static_cast<std::uint32_t>(key >> 32);
    const std::uint64_t bucket = key & tt.mask;
    for (int slot = 0; slot < BucketEntries; ++slot) {
        const std::uint32_t* w = slotWords(bucket, slot);
        if (load(w[0]) == key32) {
            entry = read(w);
            return entry.key32 == key32;
        }
    }
    return false;
}

TTEntry ttEntryAt(std::uint64_t bucket, int slot) { return read(slotWords(bucket, slot)); }

void ttStore(std::uint64_t key, int depth, int value, int bound, Move move, int extra)
{
    if (value < -32500 || value > 32500)
        return;
    const std::uint32_t key32 = static_cast<std::uint32_t>(key >> 32);
    const std::uint64_t bucket = key & tt.mask;
    int target = -1;
    TTEntry slots[BucketEntries];
    for (int slot = 0; slot < BucketEntries; ++slot) {
        slots[slot] = read(slotWords(bucket, slot));
        if (target < 0 && (slots[slot].key32 == 0 || slots[slot].key32 == key32))
            target = slot;
    }
    TTEntry fresh;
    fresh.key32 = key32;
    fresh.value = static_cast<std::int16_t>(value);
    fresh.depth = static_cast<std::int16_t>(depth);
    fresh.age = tt.age;
    if (target < 0) {
        int victim = 0;
        for (int slot = 1; slot < BucketEntries; ++slot)
            if (replacementScore(slots[slot]) > replacementScore(slots[victim]))
                victim = slot;
        fresh.move = move;
        fresh.flags = flagsFor(slots[victim], bound, extra);
        write(slotWords(bucket, victim), fresh);
        return;
    }
    TTEntry& old = slots[target];
    std::uint32_t* w = slotWords(bucket, target);
    const Move moveToWrite = move ? move : old.move;
    const bool matches = old.key32 == key32 && key32 != 0;
    if (tt.analysisMode && matches && old.depth > depth && old.bound() == BoundExact) {
        old.age = tt.age;
        old.move = moveToWrite;
        write(w, old);
        return;
    }
    if (old.key32 == 0)
        tt.used.fetch_add(1, std::memory_order_relaxed);
    if (matches && old.age == tt.age && depth <= old.depth) {
        old.move = moveToWrite;
        bool keep = old.bound() == BoundExact ||
                    (old.bound() == BoundLower && bound == BoundLower && value < old.value) ||
                    ((old.bound() == BoundUpper || old.bound() == BoundNone) && bound == BoundUpper && value > old.value);
        if (keep) {
            write(w, old);
            return;
        }
    }
    fresh.move = moveToWrite;
    fresh.flags = flagsFor(old, bound, extra);
    write(w, fresh);
}

void ttSetTag(std::uint64_t key, int tag)
{
    const std::uint32_t key32 = static_cast<std::uint32_t>(key >> 32);
    const std::uint64_t bucket = key & tt.mask;
    TTEntry slots[BucketEntries];
    for (int slot = 0; slot < BucketEntries; ++slot) {
        slots[slot] = read(slotWords(bucket, slot));
        if (slots[slot].key32 == key32) {
            slots[slot].flags = static_cast<std::uint8_t>((slots[slot].flags & 0x3f) | (tag & 3) << 6);
            write(slotWords(bucket, slot), slots[slot]);
            return;
        }
    }
    int victim = 0;
    for (int slot = 1; slot < BucketEntries; ++slot)
        if (replacementScore(slots[slot]) > replacementScore(slots[victim]))
            victim = slot;
    TTEntry e{key32, 0, 0, -10, static_cast<std::uint8_t>((tag & 3) << 6), tt.age};
    write(slotWords(bucket, victim), e);
}

int ttHashfull() { return tt.bucketCount ? static_cast<int>(tt.used.load() * 250 / tt.bucketCount) : 0; }

void ttPrefetch(std::uint64_t key)
{
    if (tt.table)
        __builtin_prefetch(tt.table + (key & tt.mask) * WordsPerBucket);
}

void hashOptionHook(std::int32_t megabytes)
{
    // 0 would leave no table: the option's range holds.
    megabytes = megabytes < 1 ? 1 : megabytes > 65536 ? 65536 : megabytes;
    options.hashMegabytes = megabytes;
    if (megabytes == hashAllocatedMegabytes) {
        ttClear();
        return;
    }
    ttRelease();
    ttAllocate(static_cast<std::uint64_t>(megabytes));
    std::printf("info string Hash table size is now %d meg\n", megabytes);
    platform::flushOutput();
    hashAllocatedMegabytes = megabytes;
}

void clearHashHook()
{
    ttClear();
    std::printf("info string Clearing Hash\n");
    platform::flushOutput();
}

namespace {

constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

} // namespace

void saveHashFile()
{
    const std::string& name = options.hashFileName;
    // Written beside the target and renamed when complete, so a failed save leaves no truncated file.
    const std::string temporary = name + ".part";
    std::FILE* file = name.empty() ? nullptr : std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::printf("info string failed to open %s\n", name.c_str());
        platform::flushOutput();
        return;
    }
    std::printf("info string Saving Hash\n");
    platform::flushOutput();
    std::vector<unsigned char> chunk(ChunkBytes);
    const std::uint64_t words = tt.byteSize / 4;
    bool ok = true;
    for (std::uint64_t i = 0; i < words && ok;) {
        std::size_t n = 0;
        for (; n < ChunkBytes && i < words; ++i, n += 4) {
            std::uint32_t w = load(tt.table[i]);
            chunk[n] = static_cast<unsigned char>(w);
            chunk[n + 1] = static_cast<unsigned char>(w >> 8);
            chunk[n + 2] = static_cast<unsigned char>(w >> 16);
            chunk[n + 3] = static_cast<unsigned char>(w >> 24);
        }
        ok = std::fwrite(chunk.data(), 1, n, file) == n;
    }
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(temporary, name, error);
    if (!ok || error) {
        std::filesystem::remove(temporary, error);
        std::printf("info string error writing file %s\n", name.c_str());
        platform::flushOutput();
        return;
    }
    std::printf("info string Hash Saved\n");
    platform::flushOutput();
}

void loadHashFile()
{
    const std::string& name = options.hashFileName;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        std::printf("info string no such file %s\n", name.c_str());
    } else {
        std::printf("info string Loading Hash from %s\n", name.c_str());
        std::error_code error;
        std::uint64_t length = std::filesystem::file_size(name, error);
        if (error || length != tt.byteSize) {
            std::printf("info string File size does not match Hash size\n");
        } else {
            std::vector<unsigned char> chunk(ChunkBytes);
            const std::uint64_t words = tt.byteSize / 4;
            bool complete = true;
            for (std::uint64_t i = 0; i < words;) {
                std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(ChunkBytes, (words - i) * 4));
                std::size_t got = std::fread(chunk.data(), 1, want, file);
                for (std::size_t n = 0; n + 4 <= got; n += 4, ++i)
                    store(tt.table[i], chunk[n] | chunk[n + 1] << 8 | chunk[n + 2] << 16 |
                                           static_cast<std::uint32_t>(chunk[n + 3]) << 24);
                if (got != want) {
                    std::printf("info string Error: could not read full file.\n");
                    complete = false;
                    break;
                }
            }
            if (complete)
                std::printf("info string Hash Loaded\n");
        }
        std::fclose(file);
    }
    platform::flushOutput();
    for (std::uint64_t bucket = 0; bucket < tt.bucketCount; ++bucket)
        for (int slot = 0; slot < BucketEntries; ++slot) {
            std::uint32_t* w = slotWords(bucket, slot);
            store(w[2], load(w[2]) & 0x00ffffff);
        }
    tt.age = 0;
    hashLoaded = true;
}

} // namespace velsun
