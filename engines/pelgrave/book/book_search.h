#pragma once
// One synchronous search of the book tools: a private search object with a silent output,
// default options but the hash size (and the own book off when asked), and node-mode limits of a
// "go" command with the remaining time and the moves to go given.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

struct Buchsuche_t {
    std::int32_t hash = 3;          // megabytes (held to the option's range)
    bool eigenesBuch = true;        // the "OwnBook" option
    std::int64_t knotenZeit = 0;    // remaining "time", counted in searched nodes
    std::int32_t zuegeBisKontrolle = 0;
};

// Searches `s` (only the root moves [von, bis) when `von` is given); the best move and its score
// from the side to move's view.
void BuchstellungSuchen(const Buchsuche_t& vorgabe, const Stellung_t& s, const Zug_t* von, const Zug_t* bis,
                        Zug_t& zug, std::int32_t& wert);

} // namespace pelgrave
