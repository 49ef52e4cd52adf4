#pragma once
// Material imbalance patterns: packed material words and the four fixed patterns.

#include <cstdint>

#include "board/types.h"
#include "eval/value_pair.h"

namespace pelgrave {

// Slots per side: 0 bishop pair, 1 pawns, 2 knights, 3 bishops, 4 rooks, 5 queens.
constexpr int MusterSlots = 6;

// Twelve 5-bit fields: slot j of the first side at bit 5j, of the second at 30 + 5j.
struct Materialwort {
    std::uint64_t ueberschuss;
    std::uint64_t anzahl;
};

struct Materialmuster_t {
    Materialwort paar1; // White has the part before "-"
    Materialwort paar2; // Black has it
    Wertpaar wert;
};

void MusterLesen(const char* text, int vorher[MusterSlots], int nachher[MusterSlots]);
Materialwort MaterialwortBauen(const int x[MusterSlots], const int y[MusterSlots], const int* minimumX = nullptr,
                               const int* minimumY = nullptr);
void MusterAnlegen(Materialmuster_t& muster, const char* text, Wertpaar wert);
// Sum of the pattern's matches (its surplus is used up in `wort`).
Wertpaar MusterZaehlen(Materialwort& wort, const Materialmuster_t& muster);
Wertpaar MaterialmusterBonus(const Stellung_t& s);

// Builds the four patterns "L-BS", "S-BT", "SS-T", "SS-BL" (start-up).
void MaterialmusterInit();
extern Materialmuster_t Materialmuster[4];

} // namespace pelgrave
