#pragma once
// The opening book text file: a tree of moves with weights, loaded into one array sorted by
// book key; the move choice at the root, the book's entropy and its last positions, and the
// layout both book writers use.

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/position_pair.h"

namespace pelgrave {

struct Bucheintrag_t {
    std::uint64_t schluessel; // book key of the position before the move
    std::uint32_t anzahl;     // weight
    Zug_t zug;                // in the White-to-move frame
};

struct Buchdatei_t {
    std::vector<Bucheintrag_t> eintraege; // by key, then by weight descending
    std::string dateiname;                // the file loaded last

    // The entries of one key (an empty range when there are none).
    std::pair<const Bucheintrag_t*, const Bucheintrag_t*> Eintraege(std::uint64_t schluessel) const;
};

// Loads `buch.dateiname`; false (no entries) when it cannot be opened or is malformed.
bool BuchdateiLaden(Buchdatei_t& buch);
// Reads one subtree of the pair's position into `eintraege`; false on a malformed subtree.
bool TeilbaumLesen(std::istream& ein, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                   std::vector<Bucheintrag_t>& eintraege, int tiefe = 0);

// The book move for `s` (loading `dateiname` when it is not the one loaded), chosen with
// probability weight / total; `ponder` (when given) is the most frequent reply, or 0.
bool BuchzugWaehlen(const std::string& dateiname, Buchdatei_t& buch, const Stellung_t& s, Zug_t& zug, Zug_t* ponder);
// Seeds the generator of the move choice (else the current time seeds it on first use).
void BuchZufallStarten(std::uint32_t saat);

using Buchgewichte = std::unordered_map<std::uint64_t, double>;
// The weight of every book position: the sum over the move paths from the start position of the
// product of the moves' shares.
Buchgewichte GewichteVerteilen(const Buchdatei_t& buch);
// Entropy in bits of the positions' weights; 0 when the file cannot be loaded.
double BuchEntropie(const std::string& dateiname, Buchdatei_t& buch);
// Writes "weight FEN" for every position where the book ends (all its moves lead out of the
// book or to a position met before).
void BuchPositionenAusgeben(Buchdatei_t& buch, const std::string& buchdatei, const std::string& ausgabedatei);
bool EndstellungenSchreiben(const Buchdatei_t& buch, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                            std::ostream& aus, std::set<std::uint64_t>& besucht, Buchgewichte& gewichte);

// Layout of the writers: a move of a position at depth `tiefe` (the root 0), its subtree after
// it, then BuchzugSchliessen; after the root's listing BuchdateiSchliessen.
void BuchzugSchreiben(std::ostream& aus, int tiefe, bool erster, const char* zugText, int gewicht);
void BuchzugSchliessen(std::ostream& aus);
void BuchdateiSchliessen(std::ostream& aus);

} // namespace pelgrave
