// The ending tables: their sizes, and the square classes and bit index of
// each (shared by the engine and the table generator).
#pragma once

#include <cstddef>
#include <cstdint>

namespace oskal {

enum EndingTable : int { kTableKpk, kTableKpak, kTableKrkp, kTableKqkp, kTableKpkp, kTableKrkn, kTableKrpkr, kTableCount };

// Inflated size of each table in bytes.
constexpr std::size_t kTableBytes[kTableCount] = {24576, 57344, 786432, 33024, 589824, 327680, 3145728};
// File stem of each table's packed stream (the generator's output names).
extern const char* const kTableNames[kTableCount];

const char* const kEndingDataFile = "Oskal.dat";

// ---- Indices (64-index squares a1 = 0 .. h8 = 63, already normalised) -------
// Each returns -1 when the position has no entry; KrpkrIndex also -2 when the
// defending king stands on rank 1 or 2.

int ClassP24(int square);
int ClassK32(int square);
int ClassQ2(int square);
int ClassT10(int square);
int ClassR16(int square);
int ClassN8(int offset);

// Stronger side's king s, pawn p, weaker king w; weakToMove picks the half.
std::int32_t KpkIndex(int s, int p, int w, bool weakToMove);
std::int32_t KpakIndex(int s, int p, int bishop, int w);
std::int32_t KrkpIndex(int s, int rook, int w, int p);
std::int32_t KqkpIndex(int s, int queen, int w, int p);
// Side to move's king k1 and pawn p1 (White, moving up), other king k2 and pawn p2.
std::int32_t KpkpIndex(int k1, int p1, int k2, int p2);
std::int32_t KrknIndex(int s, int rook, int w, int knight);
// Own king k, own rook r, pawn p (White, moving up), defending rook e and king d.
std::int32_t KrpkrIndex(int k, int r, int p, int e, int d);

// The krkn frame: every square transformed so that w lies in a1-d1-d4.
void KrknTransform(int& s, int& rook, int& w, int& knight);

}  // namespace oskal
