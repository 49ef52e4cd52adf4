#pragma once
// A position kept together with its colour-mirrored copy, so that the key of the version with
// White to move (the book key) is always at hand: a position and its mirror share book entries.

#include <cstdint>

#include "moves/state.h"

namespace pelgrave {

// Mirrors both squares of a move vertically (rank r becomes 7 - r); the kind stays.
constexpr Zug_t ZugGespiegelt(Zug_t zug) { return zug ^ 0xe38u; }

struct Stellungspaar_t {
    Stellung_t normal;
    Stellung_t spiegel; // colours swapped, board upside down
};

struct Zustandspaar_t {
    StellungsInfo_t zustandNormal;
    StellungsInfo_t zustandSpiegel;
    std::uint64_t schluessel; // book key: the key of the copy with White to move
    std::uint32_t seite;      // side to move of `normal`
};

struct PaarRuecknahme_t {
    Ruecknahme_t normal;
    Ruecknahme_t spiegel;
    Zug_t zug; // the move in the White-to-move frame, 0 when refused
};

// The move of `s` (side `seite` to move) in the White-to-move frame, and back.
constexpr Zug_t ZugWeissSicht(Zug_t zug, std::uint32_t seite) { return seite == Weiss ? zug : ZugGespiegelt(zug); }

// Ordinary start position in both copies (ResetPair).
void PaarGrundstellung(Stellungspaar_t& paar);
// FEN into the position and its mirror (SetPairFromFen); false when the FEN is refused.
bool PaarAusFen(Stellungspaar_t& paar, const char* fen);
// Both states from scratch, side to move and book key (ComputePairState).
void PaarZustand(Zustandspaar_t& zustand, const Stellungspaar_t& paar);
// Binds the undo records to the two copies (InitPairUndo).
void PaarRuecknahmeVorbereiten(PaarRuecknahme_t& r, Stellungspaar_t& paar);
// Makes a move given in the actual frame on the position and its mirror on the copy
// (PlayPairMove). A move the generator does not make, or that leaves the king attacked,
// changes nothing, stores move 0 and answers false.
bool PaarZugZiehen(Zug_t zug, PaarRuecknahme_t& r, const Zustandspaar_t& jetzt, Stellungspaar_t& paar,
                   Zustandspaar_t& nach);
// Takes a move made by PaarZugZiehen back.
void PaarZugZuruecknehmen(const PaarRuecknahme_t& r);

} // namespace pelgrave
