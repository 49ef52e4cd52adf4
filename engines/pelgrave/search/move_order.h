#pragma once
// Move ordering: history tables, ordering keys and the pick phases.

#include <cstdint>

#include "search/ply_record.h"

namespace pelgrave {

struct Historie_t {
    std::uint32_t einheit = 65536;
    std::uint32_t grenze = 65536;
    std::int32_t shift = 0;
    std::int32_t zaehler = 0;
    std::uint32_t werte[832] = {};

    void Leeren() { *this = Historie_t{}; }
    void Aktualisieren(int index, int gewicht);
    // 0..512
    int Wert(int index) const { return int((werte[index] >> shift) / 128); }
};

constexpr int HistorieIndex(Zug_t zug) { return int(ZugArt(zug) % 8) * 64 + int(ZugNach(zug)); }

// Ordering keys for the moves from the cursor to the end, sorted ascending (best first).
void ZuegeBewerten(PlyEintrag_t& r, const Stellung_t& s);
// Next move to try (0 when none is left); the stage word decides how.
Zug_t NaechsterZugWaehlen(PlyEintrag_t& r, const Stellung_t& s);

// Piece values of the exchange tests: pawn 1, knight 3, bishop 3, rook 5, queen 10, king 99.
constexpr int Tauschwert[7] = {0, 1, 3, 3, 5, 10, 99};
// Kind of the moving piece (promotions and en passant move a pawn).
constexpr int ZieherArt(Zug_t zug)
{
    unsigned art = ZugArt(zug);
    return art >= 7 && art <= 10 ? Bauer : art == Rochade ? Koenig : art == EnPassant ? Bauer : int(art);
}

} // namespace pelgrave
