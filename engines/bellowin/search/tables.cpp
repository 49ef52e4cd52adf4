#include "search/tables.h"

#include <cstring>
#include <memory>
#include <new>

#include "eval/evaluate.h"
#include "moves/movegen.h"

namespace bellowin {

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

struct Transposition {
    std::unique_ptr<TableEntry[]> entries;
    std::size_t count = 0;
    std::uint8_t generation = 0;
    std::uint64_t stores = 0, probes = 0, hits = 0;
} tt;

struct PawnEntry {
    std::uint32_t keyLow, keyHigh;
    PawnRecord record;
};
static_assert(sizeof(PawnEntry) == 32);

struct MaterialEntry {
    std::uint32_t keyLow, keyHigh;
    MaterialRecord record;
};
static_assert(sizeof(MaterialEntry) <= 32);

struct PawnTable {
    std::unique_ptr<PawnEntry[]> entries;
    std::size_t count = 0;
} pawns;

MaterialEntry materialTable[512];

std::size_t powerOfTwoBelow(std::size_t bytes, std::size_t least, std::size_t most) {
    std::size_t size = least;
    while (size * 2 <= bytes && size * 2 <= most) size *= 2;
    return size;
}

std::uint32_t low(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
std::uint32_t high(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

}  // namespace

std::size_t tableBytesFor(std::size_t bytes) { return powerOfTwoBelow(bytes, kMegabyte, 1024 * kMegabyte); }

bool resizeTable(std::size_t bytes) {
    const std::size_t size = tableBytesFor(bytes);
    const std::size_t count = size / sizeof(TableEntry);
    if (count != tt.count) {
        std::unique_ptr<TableEntry[]> fresh(new (std::nothrow) TableEntry[count]);
        if (!fresh) return false;
        tt.entries = std::move(fresh);
        tt.count = count;
    }
    clearTable();
    return true;
}

void clearTable() {
    if (tt.count) std::memset(static_cast<void*>(tt.entries.get()), 0, tt.count * sizeof(TableEntry));
    clearTableStatistics();
}

void clearTableStatistics() { tt.stores = tt.probes = tt.hits = 0; }

void advanceGeneration() { ++tt.generation; }

const TableEntry* probe(const PositionKeys& keys) {
    ++tt.probes;
    if (!tt.count) return nullptr;
    const std::size_t first = (low(keys.hash) & (tt.count - 1)) & ~std::size_t{3};
    for (int i = 3; i >= 0; --i) {
        const TableEntry& e = tt.entries[first + i];
        if (e.keyLow == low(keys.hash) && e.keyHigh == high(keys.hash)) {
            ++tt.hits;
            return &e;
        }
    }
    return nullptr;
}

void store(const PositionKeys& keys, int score, int depth, Move move, int bounds) {
    ++tt.stores;
    if (!tt.count) return;
    const std::size_t first = (low(keys.hash) & (tt.count - 1)) & ~std::size_t{3};
    TableEntry* target = nullptr;
    std::uint16_t compact = compactMove(move);
    for (int i = 3; i >= 0; --i) {
        TableEntry& e = tt.entries[first + i];
        if (e.keyLow == low(keys.hash) && e.keyHigh == high(keys.hash)) {
            target = &e;
            if (compact == 0) compact = e.move;
            break;
        }
    }
    if (!target) {
        long best = -1;
        for (int i = 3; i >= 0; --i) {
            TableEntry& e = tt.entries[first + i];
            const long value = static_cast<long>(static_cast<std::uint8_t>(tt.generation - e.generation)) * 65536 -
                               e.depth + 65535;
            if (value > best) {
                best = value;
                target = &e;
            }
        }
    }
    target->keyLow = low(keys.hash);
    target->keyHigh = high(keys.hash);
    target->score = static_cast<std::int16_t>(score);
    target->depth = static_cast<std::int16_t>(depth);
    target->move = compact;
    target->bounds = static_cast<std::uint8_t>(bounds);
    target->generation = tt.generation;
}

TableInfo tableInfo() {
    return {tt.count * sizeof(TableEntry), tt.count, tt.stores, tt.probes, tt.hits};
}

bool resizePawnTable(int megabytes) {
    const std::size_t mb = powerOfTwoBelow(static_cast<std::size_t>(megabytes < 1 ? 1 : megabytes), 1, 1024);
    const std::size_t count = mb * kMegabyte / sizeof(PawnEntry);
    if (count != pawns.count) {
        std::unique_ptr<PawnEntry[]> fresh(new (std::nothrow) PawnEntry[count]);
        if (!fresh) return false;
        pawns.entries = std::move(fresh);
        pawns.count = count;
    }
    std::memset(static_cast<void*>(pawns.entries.get()), 0, pawns.count * sizeof(PawnEntry));
    return true;
}

std::size_t pawnTableEntries() { return pawns.count; }

PawnRecord probePawns(const PositionKeys& keys, const Board& board) {
    if (!pawns.count) return evaluatePawnStructure(board);
    PawnEntry& e = pawns.entries[low(keys.pawn) & (pawns.count - 1)];
    if (e.keyLow != low(keys.pawn) || e.keyHigh != high(keys.pawn)) {
        e.keyLow = low(keys.pawn);
        e.keyHigh = high(keys.pawn);
        e.record = evaluatePawnStructure(board);
    }
    return e.record;
}

MaterialRecord probeMaterial(const PositionKeys& keys, const Board& board) {
    MaterialEntry& e = materialTable[low(keys.material) & 511];
    if (e.keyLow != low(keys.material) || e.keyHigh != high(keys.material)) {
        e.keyLow = low(keys.material);
        e.keyHigh = high(keys.material);
        e.record = buildMaterialRecord(board);
    }
    return e.record;
}

void clearMaterialTable() { std::memset(static_cast<void*>(materialTable), 0, sizeof materialTable); }

}  // namespace bellowin
