#pragma once
// One synchronous search of a position in the calling thread with a private search object,
// private option values (given table size, no book) and a silent output: the batch tools
// (EPD runner, test positions) search this way.

#include <cstdint>

#include "board/types.h"
#include "search/time_control.h"

namespace pelgrave {

struct Testergebnis_t {
    Zug_t zug = 0;            // best move reported, 0 for none
    std::int32_t wert = 0;    // score of the last principal variation
    bool wurzelzug = false;   // the best move is one of the position's legal moves
};

// Limits of a test search: a clock of 10,000,000 searched nodes with 4 moves to go.
Zeitvorgabe_t TestsucheGrenzen();

// Searches every legal move of `s` under `grenzen` with a table of `hashMb` megabytes.
Testergebnis_t Testsuche(const Stellung_t& s, int hashMb, const Zeitvorgabe_t& grenzen);

} // namespace pelgrave
