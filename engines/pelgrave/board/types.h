#pragma once
// Position record, move word and the basic numbering of squares, kinds and sides.
//
// Squares run 0..63 from a8 (0) to h1 (63): square = file + 8 * (8 - rank).
// A board is a 64-bit set with bit n for square n.

#include <cstdint>

namespace pelgrave {

using Bitbrett = std::uint64_t;

// Piece kinds, used as indices: 0 all pieces of a side, 1 pawn .. 6 king.
enum Figurenart : int { Alle = 0, Bauer = 1, Springer = 2, Laeufer = 3, Turm = 4, Dame = 5, Koenig = 6 };
enum Farbe : int { Weiss = 0, Schwarz = 1 };

// Move word: to-square bits 0..5, from-square bits 6..11, kind bits 12..15.
using Zug_t = std::uint32_t;

enum Zugart : unsigned {
    NullZug = 0,
    BauernZug = 1,
    SpringerZug = 2,
    LaeuferZug = 3,
    TurmZug = 4,
    DameZug = 5,
    KoenigZug = 6,
    UmwandlungSpringer = 7,
    UmwandlungLaeufer = 8,
    UmwandlungTurm = 9,
    UmwandlungDame = 10,
    Rochade = 11,
    EnPassant = 12,
};

constexpr Zug_t ZugBauen(unsigned von, unsigned nach, unsigned art) { return (art << 12) | (von << 6) | nach; }
constexpr unsigned ZugNach(Zug_t z) { return z & 63u; }
constexpr unsigned ZugVon(Zug_t z) { return (z >> 6) & 63u; }
constexpr unsigned ZugArt(Zug_t z) { return (z >> 12) & 15u; }

// Castling rights bits.
constexpr std::uint8_t RechtWeissKurz = 1, RechtWeissLang = 2, RechtSchwarzKurz = 4, RechtSchwarzLang = 8;

constexpr int HistorieMax = 101;

// One side's block.
struct Seite_t {
    Bitbrett bb[7];            // by kind; entry 0 is the union of 1..6
    std::int8_t felder[7][10]; // row 0: counts by kind; rows 1..6: square lists
    std::uint8_t turmLang;     // rook square for long castling
    std::uint8_t turmKurz;     // rook square for short castling
};

struct Stellung_t {
    std::uint32_t amZug;             // 0 White, 1 Black
    std::uint8_t epFeld;             // 0: none
    std::uint8_t rochade;            // rights bits
    std::uint8_t chess960;           // castling follows Chess960 rules
    std::uint8_t koenigSchlaegtTurm; // castling written as king takes rook
    Seite_t seite[2];
    std::int32_t historieAnzahl;     // 1..101
    std::uint64_t historie[HistorieMax];
};

constexpr int FeldDatei(int feld) { return feld & 7; }
// Rank 1..8 of a square.
constexpr int FeldReihe(int feld) { return 8 - (feld >> 3); }
constexpr Bitbrett FeldBit(int feld) { return Bitbrett{1} << feld; }

} // namespace pelgrave
