#pragma once
// Index normalisation of the built-in three-man tables (shared with the table generator).

namespace dvin {

constexpr int KPK_ENTRIES = 98304;
constexpr int KXK_ENTRIES = 29568;  // 462 king pairs x 64 piece squares
constexpr int KING_PAIRS = 462;

// Square after one of the eight board symmetries (0 identity ... 7 a8-h1 reflection).
int egtb_symmetry(int symmetry, int square);
// Symmetry that brings a strong king on `square` into the a8-d8-d5 triangle.
int egtb_kingSymmetry(int square);
// King-pair index of a normalised strong king (triangle class) and a bare king; -1 for none.
int egtb_kingPair(int triangleClass, int bareKing);
// Index into a KQK or KRK table, from the strong king, the bare king and the piece; -1 for none.
int egtb_kxkIndex(int strongKing, int bareKing, int piece);
// Index into a KPK table for a pawn moving toward rank 8; -1 for none.
int egtb_kpkIndex(int strongKing, int bareKing, int pawn);

} // namespace dvin
