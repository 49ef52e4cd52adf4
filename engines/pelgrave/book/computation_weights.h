#pragma once
// Arithmetic of a book-computation round: the width ("Fehlerbreite") drawn from the round
// counter, and the choice probabilities of a node's moves from their values.

#include <cstdint>
#include <string>
#include <vector>

namespace pelgrave {

// The round's width for counter c (1..9000), -25 ln(c / 10000); advances the counter by 5563
// (mod 9000, through all 9000 values).
double FehlerbreiteZiehen(std::int32_t& zaehler);
// The counter of the previous round (for showing its width again).
std::int32_t BreitenZaehlerZurueck(std::int32_t zaehler);
// "Fehlerbreite 52.3081\n": six significant digits, default stream formatting.
std::string FehlerbreiteZeile(double breite);

// One move of a node: its value from the side to move's view and whether its target is a known
// node without moves; `anteil` receives the choice probability.
struct ZugAnteil_t {
    std::int32_t wert = 0;
    bool zielIstBlatt = false;
    int nummer = 0; // the caller's entry number, carried through the ordering
    double anteil = 0.0;
};

// Orders the moves by value, highest first, with the fixed exchange order (ties as it leaves
// them), and sets each move's probability; `zugAnzahl` is the position's number of legal moves
// (0x7fffffff when not known): the moves not yet listed keep the rest of the probability.
void AnteileBerechnen(std::vector<ZugAnteil_t>& zuege, double breite, std::uint32_t zugAnzahl);

} // namespace pelgrave
