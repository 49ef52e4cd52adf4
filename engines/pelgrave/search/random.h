#pragma once
// The engine's pseudo-random generator: a congruential word and four xorshift words.

#include <cstdint>

namespace pelgrave {

struct Zufall_t {
    std::uint32_t x, w1, w2, w3, w4;
};

// Seed 0 takes the current calendar time in seconds.
void ZufallStarten(Zufall_t& z, std::uint32_t saat);
std::uint32_t ZufallWort(Zufall_t& z);
// A double in [unten, oben].
double ZufallReell(Zufall_t& z, double unten, double oben);
// An integer in [unten, oben]; the range must hold fewer than 2^32 values.
std::int32_t ZufallGanz(Zufall_t& z, std::int32_t unten, std::int32_t oben);

} // namespace pelgrave
