#include "syzygy/tablebase.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "platform/console.h"
#include "syzygy/material_names.h"
#include "syzygy/registry.h"
#include "syzygy/probe.h"

namespace velsun {

namespace {

constexpr std::uint32_t WdlMagic = 0x5d23e871;
constexpr std::uint32_t DtzMagic = 0xa50c66d7;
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

// The first folder's path of `name` that opens for reading, or "".
std::string tbOpenFile(const std::string& name)
{
    for (const std::string& folder : tbPaths) {
        const std::string path = folder + "/" + name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return "";
}

void registerTable(const std::string& name)
{
    if (tbOpenFile(name + ".rtbw").empty())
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
    tbInitIndexTables();
    tbClearDtzCache();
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
    platform::flushOutput();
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

namespace {

std::uint32_t read32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

// Maps the file found by tbOpenFile; false when none opens. A file that opens
// but cannot be mapped ends the process.
bool tbMapFile(platform::MappedFile& file, const std::string& name, const std::string& extension)
{
    const std::string path = tbOpenFile(name + extension);
    if (path.empty())
        return false;
    if (!file.open(path)) {
        std::printf("MapViewOfFile() failed, name = %s%s, error = %lu.\n", name.c_str(), extension.c_str(),
                    static_cast<unsigned long>(errno));
        std::fflush(nullptr);
        std::exit(1);
    }
    return true;
}

// Piece counts by file code (type, +8 for the table's second colour) of a material name.
void codeCounts(const std::string& name, int counts[16])
{
    int colour = 0;
    for (char c : name) {
        if (c == 'v')
            colour = 8;
        else
            ++counts[colour + (c == 'K' ? King : typeOfLetter(c))];
    }
}

// The piece list of a layout holds the table's men, like men together, the
// leading pawns first and then the other colour's pawns.
bool piecesMatch(const TbEntry& e, const std::uint8_t* pieces)
{
    int want[16] = {};
    codeCounts(e.name, want);
    int seen[16] = {};
    for (int i = 0; i < e.numPieces; ++i) {
        const int code = pieces[i];
        if ((code & 7) < Pawn || (code & 7) > King)
            return false;
        if (seen[code] && pieces[i - 1] != code)
            return false;
        ++seen[code];
    }
    for (int c = 0; c < 16; ++c)
        if (seen[c] != want[c])
            return false;
    if (e.hasPawns) {
        for (int i = 0; i < e.pawns[0] + e.pawns[1]; ++i)
            if ((pieces[i] & 7) != Pawn || (i < e.pawns[0]) != (pieces[i] == pieces[0]))
                return false;
    }
    return true;
}

// Reads the piece orders, index layouts, decoder headers (and for a DTZ file
// the value maps) and places the sections. `sides` is 2 for a WDL file that
// stores both sides to move. False when the file does not fit its header.
template <typename TableAt>
bool readTable(const ByteView& v, const TbEntry& e, int sides, bool dtz, TableAt tableAt, DtzEntry* dz)
{
    const int files = e.hasPawns ? 4 : 1;
    const int orderBytes = e.hasPawns && e.pawns[1] > 0 ? 2 : 1;
    std::uint64_t at = 5;
    for (int f = 0; f < files; ++f) {
        if (at + orderBytes + e.numPieces > v.size)
            return false;
        const std::uint8_t* p = v.data + at;
        for (int s = 0; s < sides; ++s) {
            TbTable& t = tableAt(f, s);
            const int shift = s ? 4 : 0;
            for (int i = 0; i < e.numPieces; ++i)
                t.layout.pieces[i] = static_cast<std::uint8_t>((p[orderBytes + i] >> shift) & 15);
            if (!piecesMatch(e, t.layout.pieces))
                return false;
            const int order = (p[0] >> shift) & 15;
            const bool ok = e.hasPawns ? tbLayoutPawns(t.layout, e.numPieces, e.pawns, order,
                                                       orderBytes == 2 ? (p[1] >> shift) & 15 : 15, f)
                                       : tbLayoutPieces(t.layout, e.numPieces, e.encoding, order);
            if (!ok)
                return false;
        }
        at += orderBytes + e.numPieces;
    }
    at += at & 1;
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) {
            TbTable& t = tableAt(f, s);
            if (!setupPairs(v, at, t.layout.size, !dtz, t.pairs, at))
                return false;
        }
    if (dz) {
        for (int f = 0; f < files; ++f) {
            if (!(tableAt(f, 0).pairs.flags & 2))
                continue;
            dz->mapAt[f] = at;
            for (int m = 0; m < 4; ++m) {
                if (at >= v.size || at - dz->mapAt[f] > 65000)
                    return false;
                dz->mapIndex[f][m] = static_cast<std::uint16_t>(at + 1 - dz->mapAt[f]);
                at += 1 + v.data[at];
            }
        }
        at += at & 1;
    }
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) {
            PairsData& d = tableAt(f, s).pairs;
            d.indexAt = at;
            at += d.indexBytes;
        }
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) {
            PairsData& d = tableAt(f, s).pairs;
            d.sizesAt = at;
            at += d.sizesBytes;
        }
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) {
            PairsData& d = tableAt(f, s).pairs;
            at = (at + 63) & ~std::uint64_t{63};
            d.dataAt = at;
            at += d.dataBytes;
            if (!sectionsFit(v, d))
                return false;
        }
    if (std::getenv("TBDEBUG")) std::fprintf(stderr, "%s end %llu size %llu\n", e.name.c_str(), (unsigned long long)at, (unsigned long long)v.size);
    return at <= v.size;
}

} // namespace

bool tbMapWdl(TbEntry& entry, const Position& pos)
{
    std::lock_guard<std::mutex> lock(tbMutex);
    if (entry.ready.load(std::memory_order_acquire))
        return true;
    if (!tbLookup(entry.key))
        return false;  // refused earlier by another thread
    const std::string name = tbTableName(pos, pos.materialKey != entry.key);
    auto refuse = [&](const std::string& message) {
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        entry.file.close();
        entry.view = ByteView{};
        forget(entry.key);
        forget(entry.swappedKey);
        return false;
    };
    if (!tbMapFile(entry.file, name, ".rtbw"))
        return refuse("Could not find " + name + ".rtbw\n");
    entry.view = ByteView{entry.file.data(), entry.file.size()};
    const ByteView& v = entry.view;
    if (v.size < 5 || read32(v.data) != WdlMagic || ((v.data[4] & 2) != 0) != entry.hasPawns)
        return refuse("Corrupted table.\n");
    entry.split = v.data[4] & 1;
    if (!entry.split && !entry.symmetric)
        return refuse("Corrupted table.\n");
    auto at = [&](int f, int s) -> TbTable& { return entry.tables[f][s]; };
    if (!readTable(v, entry, entry.split ? 2 : 1, false, at, nullptr))
        return refuse("Corrupted table.\n");
    entry.ready.store(true, std::memory_order_release);
    return true;
}

std::unique_ptr<DtzEntry> tbMapDtz(const Position& pos)
{
    const TbEntry* wdl = tbLookup(pos.materialKey);
    if (!wdl)
        return nullptr;
    auto dz = std::make_unique<DtzEntry>();
    dz->key = wdl->key;
    dz->swappedKey = wdl->swappedKey;
    dz->wdl = wdl;
    const std::string name = tbTableName(pos, pos.materialKey != wdl->key);
    if (!tbMapFile(dz->file, name, ".rtbz"))
        return nullptr;
    dz->view = ByteView{dz->file.data(), dz->file.size()};
    const ByteView& v = dz->view;
    auto corrupt = []() {
        std::fputs("Corrupted table.\n", stderr);
        std::fflush(stderr);
        return nullptr;
    };
    if (v.size < 5 || read32(v.data) != DtzMagic || ((v.data[4] & 2) != 0) != wdl->hasPawns)
        return corrupt();
    auto at = [&](int f, int) -> TbTable& { return dz->tables[f]; };
    if (!readTable(v, *wdl, 1, true, at, dz.get()))
        return corrupt();
    return dz;
}

bool tbPlace(const TbEntry& e, const Position& pos, bool dtz, const TbTable* dtzTables, TbPlace& place)
{
    const int stm = pos.sideToMove();
    int mirror, side;
    if (e.symmetric) {
        mirror = stm == Black;
        side = 0;
    } else if (pos.materialKey == e.key) {
        mirror = 0;
        side = stm;
    } else {
        mirror = 1;
        side = 1 - stm;
    }
    place.side = side;
    auto layoutOf = [&](int file) -> const TbIndexLayout& {
        return dtz ? dtzTables[file].layout : e.tables[file][e.split ? side : 0].layout;
    };
    const int flip = mirror ? 56 : 0;
    const int n = e.numPieces;
    int sq[TbMaxMen];
    int i = 0;
    int file = 0;
    if (e.hasPawns) {
        const int code = layoutOf(0).pieces[0];
        for (Bitboard b = pos.bb[(code >> 3) ^ mirror][Pawn]; b && i < n; b &= b - 1)
            sq[i++] = lowestSquare(b) ^ flip;
        if (i != e.pawns[0])
            return false;
        file = tbPawnFile(sq, e.pawns[0]);
    }
    const TbIndexLayout& layout = layoutOf(file);
    while (i < n) {
        const int code = layout.pieces[i];
        const int start = i;
        for (Bitboard b = pos.bb[(code >> 3) ^ mirror][code & 7]; b && i < n; b &= b - 1)
            sq[i++] = lowestSquare(b) ^ flip;
        if (i == start)
            return false;
    }
    place.file = file;
    place.index = e.hasPawns ? tbIndexPawns(layout, n, e.pawns, sq) : tbIndexPieces(layout, n, e.encoding, sq);
    return true;
}

} // namespace velsun
