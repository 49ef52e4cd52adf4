#include "syzygy/tablebase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "board/keys.h"
#include "syzygy/material_names.h"
#include "syzygy/registry.h"

namespace velsun {

namespace {

constexpr std::uint32_t WdlMagic = 0x5d23e871;
constexpr int HashBuckets = 1024;
constexpr int HashSlots = 5;

struct HashSlot {
    std::atomic<std::uint64_t> key{0};
    TbEntry* entry = nullptr;
};

std::vector<std::string> tbPaths;
std::unique_ptr<TbEntry[]> pieceEntries;
std::unique_ptr<TbEntry[]> pawnEntries;
int pieceCount = 0, pawnCount = 0;
HashSlot tbHash[HashBuckets][HashSlots];
std::mutex tbMutex;

[[noreturn]] void fatal(const char* message)
{
    std::puts(message);
    std::fflush(nullptr);
    std::exit(1);
}

int typeOfLetter(char c)
{
    switch (c) {
    case 'P': return Pawn;
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    default: return NoType;
    }
}

// Piece counts [colour][type] of a name, white before the 'v'.
void countPieces(const std::string& name, int counts[2][7])
{
    int colour = White;
    for (char c : name) {
        if (c == 'v')
            colour = Black;
        else
            ++counts[colour][c == 'K' ? King : typeOfLetter(c)];
    }
}

void enter(std::uint64_t key, TbEntry* entry)
{
    HashSlot* bucket = tbHash[key >> (64 - 10)];
    for (int i = 0; i < HashSlots; ++i)
        if (!bucket[i].key.load(std::memory_order_relaxed)) {
            bucket[i].entry = entry;
            bucket[i].key.store(key, std::memory_order_relaxed);
            return;
        }
    fatal("HSHMAX too low!");
}

void forget(std::uint64_t key)
{
    for (HashSlot& slot : tbHash[key >> (64 - 10)])
        if (slot.key.load(std::memory_order_relaxed) == key)
            slot.key.store(0, std::memory_order_relaxed);
}

bool fileExists(const std::string& name)
{
    for (const std::string& folder : tbPaths)
        if (std::FILE* f = std::fopen((folder + "/" + name).c_str(), "rb")) {
            std::fclose(f);
            return true;
        }
    return false;
}

void registerTable(const std::string& name)
{
    if (!fileExists(name + ".rtbw"))
        return;
    int counts[2][7] = {};
    countPieces(name, counts);
    const bool hasPawns = counts[White][Pawn] + counts[Black][Pawn] > 0;
    TbEntry* entry;
    if (hasPawns) {
        if (pawnCount >= TbMaxPawn)
            fatal("TBMAX_PAWN limit too low!");
        entry = &pawnEntries[pawnCount++];
    } else {
        if (pieceCount >= TbMaxPiece)
            fatal("TBMAX_PIECE limit too low!");
        entry = &pieceEntries[pieceCount++];
    }
    entry->name = name;
    entry->key = tbMaterialKey(name, false);
    entry->swappedKey = tbMaterialKey(name, true);
    entry->symmetric = entry->key == entry->swappedKey;
    entry->hasPawns = hasPawns;
    entry->numPieces = 0;
    int once = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = Pawn; t <= King; ++t) {
            entry->numPieces += counts[c][t];
            once += counts[c][t] == 1;
        }
    entry->encoding = once >= 3 ? 0 : 2;
    if (hasPawns) {
        int lead = White;
        const int w = counts[White][Pawn], b = counts[Black][Pawn];
        if (b > 0 && (w == 0 || b < w))
            lead = Black;
        entry->pawns[0] = counts[lead][Pawn];
        entry->pawns[1] = counts[1 - lead][Pawn];
    }
    tbLargest = std::max(tbLargest, entry->numPieces);
    enter(entry->key, entry);
    if (!entry->symmetric)
        enter(entry->swappedKey, entry);
}

} // namespace

std::uint64_t tbMaterialKey(const std::string& name, bool swap)
{
    int counts[2][7] = {};
    countPieces(name, counts);
    std::uint64_t key = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = Pawn; t <= Queen; ++t)
            key += static_cast<std::uint64_t>(counts[swap ? 1 - c : c][t]) * materialKeys[c * 16 + t * 2];
    return key;
}

std::string tbTableName(const Position& pos, bool swap)
{
    std::string name;
    for (int side = 0; side < 2; ++side) {
        const int colour = swap ? 1 - side : side;
        if (side)
            name += 'v';
        for (int t = King; t >= Pawn; --t)
            for (Bitboard b = pos.bb[colour][t]; b; b &= b - 1)
                name += "?PNBRQK"[t];
    }
    return name;
}

void tbInit(const std::string& path)
{
    for (HashSlot* bucket = tbHash[0]; bucket != tbHash[0] + HashBuckets * HashSlots; ++bucket) {
        bucket->key = 0;
        bucket->entry = nullptr;
    }
    pieceEntries.reset();
    pawnEntries.reset();
    pieceCount = pawnCount = 0;
    tbPaths.clear();
    tbLargest = 0;
    if (path.empty() || path == "<empty>")
        return;
    for (std::size_t i = 0; i <= path.size();) {
        std::size_t end = path.find(';', i);
        if (end == std::string::npos)
            end = path.size();
        if (end > i)
            tbPaths.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    pieceEntries = std::make_unique<TbEntry[]>(TbMaxPiece);
    pawnEntries = std::make_unique<TbEntry[]>(TbMaxPawn);
    for (const std::string& name : tbMaterialNames())
        registerTable(name);
    std::printf("info string Found %d tablebases (up to %d-man).\n", pieceCount + pawnCount, tbLargest);
    std::fflush(stdout);
}

int tbCount() { return pieceCount + pawnCount; }

TbEntry* tbLookup(std::uint64_t materialKey)
{
    if (!materialKey)
        return nullptr;
    for (HashSlot& slot : tbHash[materialKey >> (64 - 10)])
        if (slot.key.load(std::memory_order_relaxed) == materialKey)
            return slot.entry;
    return nullptr;
}

bool tbMapWdl(TbEntry& entry, const Position& pos)
{
    std::lock_guard<std::mutex> lock(tbMutex);
    if (entry.ready.load(std::memory_order_acquire))
        return true;
    if (!tbLookup(entry.key))
        return false;  // refused earlier by another thread
    const std::string name = tbTableName(pos, pos.materialKey != entry.key);
    bool opened = false;
    for (const std::string& folder : tbPaths)
        if ((opened = entry.file.open(folder + "/" + name + ".rtbw")))
            break;
    auto refuse = [&](const std::string& message) {
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        entry.file.close();
        forget(entry.key);
        forget(entry.swappedKey);
        return false;
    };
    if (!opened)
        return refuse("Could not find " + name + ".rtbw\n");
    const unsigned char* data = entry.file.data();
    const std::size_t size = entry.file.size();
    std::uint32_t magic = 0;
    if (size >= 4)
        magic = static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<std::uint32_t>(data[3]) << 24;
    if (magic != WdlMagic || size < 5 || ((data[4] & 2) != 0) != entry.hasPawns)
        return refuse("Corrupted table.\n");
    entry.ready.store(true, std::memory_order_release);
    return true;
}

int probeWdl(const Position& pos, int& success)
{
    success = 0;
    TbEntry* entry = tbLookup(pos.materialKey);
    if (!entry)
        return 0;
    if (!entry->ready.load(std::memory_order_acquire) && !tbMapWdl(*entry, pos))
        return 0;
    return 0;
}

} // namespace velsun
