#pragma once
// Board vocabulary: squares, piece and colour codes, square sets.
#include <bit>
#include <cstdint>
#include <string>

namespace miret {

using Square = uint8_t;      // 8 * rank + file, a1 = 0, h8 = 63
using Bitboard = uint64_t;   // bit n = square n; low 32 bits are ranks 1-4

enum Colour : uint8_t { White = 0, Black = 1 };

enum PieceType : uint8_t { NoPiece = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

constexpr int fileOf(int s) { return s & 7; }
constexpr int rankOf(int s) { return s >> 3; }
constexpr Bitboard squareBit(int s) { return Bitboard(1) << s; }
constexpr bool contains(Bitboard b, int s) { return (b >> s) & 1; }

// 1 + index of the lowest set square, 0 for the empty set.
constexpr int lowestSquarePlusOne(Bitboard b) { return b ? std::countr_zero(b) + 1 : 0; }
constexpr int popCount(Bitboard b) { return std::popcount(b); }
constexpr Square lowestSquare(Bitboard b) { return Square(std::countr_zero(b)); }
// Takes the lowest square out of the set and returns it; the set must not be empty.
inline Square popLowest(Bitboard& b) {
  Square s = lowestSquare(b);
  b &= b - 1;
  return s;
}

// Low / high 32-bit words, the way the masks are written down.
constexpr Bitboard words(uint32_t low, uint32_t high) { return Bitboard(low) | (Bitboard(high) << 32); }

extern const std::string StartFen;
extern const char FileNames[9];   // "abcdefgh"
extern const char RankNames[9];   // "12345678"
extern const char PieceLetters[8];  // " PNBRQK"
extern const char LowerPieceLetters[8];  // " pnbrqk"

extern const Bitboard RankMask[8];
extern const Bitboard FileMask[8];
extern const Bitboard AdjacentFiles[8];
constexpr Bitboard FilesAToD = words(0x0F0F0F0F, 0x0F0F0F0F);
constexpr Bitboard FilesEToH = words(0xF0F0F0F0, 0xF0F0F0F0);
constexpr Bitboard QueenFlankCentre = words(0x07070000, 0x00000707);
constexpr Bitboard KingFlankCentre = words(0xE0E00000, 0x0000E0E0);
constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;

// Square text ("e4"); squares outside 0..63 give "??".
std::string squareText(int s);

}  // namespace miret
