#include "egtb/tablebase_glue.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "board/tables.h"
#include "io/output.h"
#include "search/search_state.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace lorwend {

int MaxTablebaseMen = 0;
TablebaseCacheMemory TablebaseCacheBuffer;

namespace {
void* DefaultAllocate(std::size_t bytes) { return std::malloc(bytes); }
} // namespace

void* (*TablebaseCacheAllocate)(std::size_t bytes) = DefaultAllocate;

void SetTablebasePath(const char* text) {
    std::string path(text);
    if (std::size_t newline = path.find('\n'); newline != std::string::npos) path.resize(newline);
    int n = tablebase::InitTablebases(path.c_str());
    MaxTablebaseMen = n > 6 ? 6 : n < 1 ? 0 : n;
    if (MaxTablebaseMen == 0) Print("info string no nalimov tablebases on path %s\n", path.c_str());
}

void AllocateTablebaseCache(std::uint32_t megabytes) {
    const std::uint64_t wanted = std::uint64_t{megabytes} << 20;
    if (wanted == TablebaseCacheBuffer.bytes) return;
    if (TablebaseCacheBuffer.buffer) {
        tablebase::InitTablebaseCache(nullptr, 0);  // the library lets go before the memory does
        std::free(TablebaseCacheBuffer.buffer);
    }
    TablebaseCacheBuffer = {};
    if (wanted <= 0xffffffffu) {
        auto* buffer = static_cast<std::uint8_t*>(TablebaseCacheAllocate(static_cast<std::size_t>(wanted)));
        if (buffer) {
            TablebaseCacheBuffer = {buffer, static_cast<std::uint32_t>(wanted)};
            if (tablebase::InitTablebaseCache(buffer, static_cast<std::uint32_t>(wanted)) != 0) return;
            std::free(buffer);
            TablebaseCacheBuffer = {};
        }
    }
    tablebase::InitTablebaseCache(nullptr, 0);
    Print("info string nalimov cache allocation failed\n");
}

void GatherTablebaseSquares(const PositionRecord& p, tablebase::TablebaseSquareList& white,
                            tablebase::TablebaseSquareList& black, tablebase::TablebaseSignature& signature) {
    // Kinds in the order the lists take them: code offset, first slot, count index.
    struct Kind {
        int code, slot, count;
    };
    static constexpr Kind kinds[] = {{WhiteQueen, tablebase::kQueenSlot, 4},
                                     {WhiteRook, tablebase::kRookSlot, 3},
                                     {WhiteBishop, tablebase::kBishopSlot, 2},
                                     {WhiteKnight, tablebase::kKnightSlot, 1},
                                     {WhitePawn, tablebase::kPawnSlot, 0}};
    for (int side = 0; side < 2; ++side) {
        const int off = side * BlackOffset;
        tablebase::TablebaseSquareList& list = side == 0 ? white : black;
        list.square[tablebase::kKingSlot] = LowestSquare(p.pieces[WhiteKing + off]);
        for (const Kind& kind : kinds) {
            int slot = kind.slot;
            for (Bitboard b = p.pieces[kind.code + off]; b && slot < kind.slot + 3; b &= b - 1) {
                list.square[slot++] = LowestSquare(b);
                ++signature.count[side * 5 + kind.count];
            }
        }
    }
}

bool ProbeTablebaseAtNode(const PositionRecord& p, int ply, int& score) {
    if (ply > static_cast<int>(Stats.iterationDepth)) return false;
    if (p.whiteCount + p.blackCount > MaxTablebaseMen) return false;
    if (p.flags & 0xff) return false;

    tablebase::TablebaseSquareList white{}, black{};
    tablebase::TablebaseSignature signature{};
    GatherTablebaseSquares(p, white, black, signature);
    int side = WhiteToMove(p) ? 0 : 1;
    int table = tablebase::LookupTablebase(signature);
    if (table == 0) return false;
    const tablebase::TablebaseSquareList* first = &white;
    const tablebase::TablebaseSquareList* second = &black;
    int reversed = 0;
    if (table < 0) {
        table = -table;
        side = 1 - side;
        std::swap(first, second);
        reversed = 1;
    }
    if (!tablebase::TablebaseRegistered(table, side)) return false;
    const std::uint64_t index =
        tablebase::TablebaseDescriptors[table].indexFunction[side](first, second, tablebase::kNoEnPassant, reversed);
    const int v = tablebase::ProbeTablebase(table, side, index);
    if (v == tablebase::kTablebaseNoValue) return false;
    score = v > 0 ? 2 * v - ply - 33034 : v == 0 ? 0 : 2 * v + ply + 33032;
    return true;
}

} // namespace lorwend
