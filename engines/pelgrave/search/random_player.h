#pragma once
// The random-move player: a searcher that does not search. It plays a uniformly random
// root move, or in mate mode the first root move that mates at once.

#include <cstdint>

#include "search/random.h"
#include "search/searcher.h"

namespace pelgrave {

// The process-wide generator of the random player and the test-position tool, seeded with
// the calendar time on first use unless ProzessZufallStarten came first.
Zufall_t& ProzessZufall();
void ProzessZufallStarten(std::uint32_t saat);

class SucheZufall_t : public Sucher_t {
public:
    explicit SucheZufall_t(bool mattModus);
    ~SucheZufall_t() override;
    void Suche() override;

    std::uint8_t mattZug = 0;
};

} // namespace pelgrave
