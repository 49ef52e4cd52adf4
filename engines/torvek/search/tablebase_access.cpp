#include "search/tablebase_access.h"

#include <cstdlib>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/protocol.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase/signature.h"
#include "tablebase/square_list.h"

namespace torvek {

namespace tb = tablebase_torvek;

TablebaseState Tablebases;

void InitTablebaseAccess(const std::string& path, std::uint32_t cacheBytes)
{
    if (!Tablebases.path.empty() && Tablebases.path == path) return;
    Tablebases.path = path;
    LogOnly("Checking for endgame tablebases in %s\n", path.c_str());
    Tablebases.largestMen = tb::InitTablebases(path.c_str());
    if (Tablebases.largestMen != 0) {
        LogOnly("Using %d-men Nalimov's Endgame Tablebases\n", Tablebases.largestMen);
        SetUpTablebaseCache(cacheBytes);
    } else {
        LogOnly("The Endgames Tablebases were don't found\n");
    }
}

void SetUpTablebaseCache(std::uint32_t bytes)
{
    if (Tablebases.largestMen == 0) return;
    Tablebases.cacheBytes = bytes;
    void* grown = std::realloc(Tablebases.cache, bytes ? bytes : 1);
    if (!grown && bytes != 0) {
        LogOnly("I couldn't allocate EGTB cache\n");
        ExitEngine(1);
    }
    if (grown) Tablebases.cache = static_cast<std::uint8_t*>(grown);
    if (tb::InitTablebaseCache(Tablebases.cache, bytes) == 0 && bytes != 0) {
        LogOnly("I couldn't allocate EGTB cache\n");
        ExitEngine(1);
    }
    if (CurrentProtocol != ProtocolUci) LogOnly("Allocated %u bytes for EGTB cache\n", bytes);
}

void BoardToSquareList(int& count, std::int32_t* list, int slot, Bitboard men)
{
    count = 0;
    for (; men; men &= men - 1) {
        const int s = __builtin_ctzll(men);
        if (count < 3) list[3 * slot + count] = FlipSquare[s];
        ++count;
    }
}

int TablebaseValueToScore(int value, int ply)
{
    if (value == 0) return 0;
    int score;
    if (value > 0) score = 2 * (value - 32640) + 32514 - ply;
    else score = ply + 2 * (value + 32640) - 32515;
    // Two-byte values take the same formula, kept on the winning or losing side.
    if (value > 0 && score < 32268) score = 32268;
    if (value < 0 && score > -32268) score = -32268;
    if (score > 32767) score = 32767;
    if (score < -32767) score = -32767;
    return score;
}

bool ProbeTablebaseFromBoard(const Position& p, int ply, int& score)
{
    ++Tablebases.probes;
    tb::TablebaseSquareList white{}, black{};
    tb::TablebaseSignature counts{};
    static const int whiteCodes[5] = {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
    for (int slot = 0; slot < 5; ++slot) {
        BoardToSquareList(counts.count[slot], white.square, slot, p.pieces[whiteCodes[slot]]);
        BoardToSquareList(counts.count[5 + slot], black.square, slot, p.pieces[whiteCodes[slot] + 1]);
    }
    for (int c : counts.count)
        if (c > 3) return false; // more men of a kind than a list holds: no table has them
    white.square[tb::kKingSlot] = FlipSquare[p.kingSquare[0]];
    black.square[tb::kKingSlot] = FlipSquare[p.kingSquare[1]];

    int t = tb::LookupTablebase(counts);
    if (t == 0) return false;
    int side;
    const tb::TablebaseSquareList *first, *second;
    int reversed;
    if (t > 0) {
        side = p.side == WhiteSide ? 0 : 1;
        first = &white;
        second = &black;
        reversed = 0;
    } else {
        t = -t;
        side = p.side == WhiteSide ? 1 : 0;
        first = &black;
        second = &white;
        reversed = 1;
    }
    const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[t];
    const int fileSide = (d.flags & 1) ? 0 : side;
    int files = 1;
    if (d.flags & 4) {
        std::uint64_t positions = d.size[fileSide];
        if (d.flags & 2) positions *= 2;
        files = static_cast<int>(positions >> 31) + 1;
    }
    bool registered = false;
    for (int i = 0; i < files && i < tb::kMaxTableParts; ++i) registered = registered || d.paths[fileSide][i] != nullptr;
    if (!registered) return false;

    const std::int32_t enPassant = p.enPassant == NoSquare ? tb::kNoEnPassant : FlipSquare[p.enPassant];
    const std::uint64_t index = d.indexFunction[side](first, second, enPassant, reversed);
    const int value = tb::ProbeTablebase(t, side, index);
    if (value == tb::kTablebaseNoValue) return false;
    ++Tablebases.hits;
    score = TablebaseValueToScore(value, ply);
    return true;
}

} // namespace torvek
