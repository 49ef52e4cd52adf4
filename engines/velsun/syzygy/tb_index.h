#pragma once
// The Syzygy position index: square maps, binomial and pawn tables, the
// norm and factor arrays of a table's piece order, and the index itself.

#include <cstdint>

namespace velsun {

constexpr int TbMaxMen = 6;

// One file (pawn tables: leading pawn on files a-d) and side of a table.
struct TbIndexLayout {
    std::uint8_t pieces[TbMaxMen] = {};  // piece codes: type 1..6, +8 for the second colour
    std::uint8_t norm[TbMaxMen] = {};    // size of the group starting at each index
    std::uint64_t factor[TbMaxMen] = {};
    std::uint64_t size = 0;              // positions indexed
};

// Computes once the binomial and pawn tables.
void tbInitIndexTables();

// Fills norm, factor and size from the pieces for a table without pawns;
// `encoding` 0 combines three unique pieces, 2 the two kings; `order` is the
// place of the leading group among the groups. False on an order or piece
// list the format cannot hold.
bool tbLayoutPieces(TbIndexLayout& layout, int numPieces, int encoding, int order);
// The same for a pawn table: `pawns` the leading and other pawn counts,
// `order2` the place of the other pawns (15 when there are none), `file` 0..3.
bool tbLayoutPawns(TbIndexLayout& layout, int numPieces, const int pawns[2], int order, int order2, int file);

// The sub-table file (0..3) of the leading pawns' squares; moves the leading
// pawn to the front.
int tbPawnFile(int* squares, int leadingPawns);

// Index of the squares (in the layout's piece order, the table's first colour
// as white); `squares` is reordered on the way.
std::uint64_t tbIndexPieces(const TbIndexLayout& layout, int numPieces, int encoding, int* squares);
std::uint64_t tbIndexPawns(const TbIndexLayout& layout, int numPieces, const int pawns[2], int* squares);

} // namespace velsun
