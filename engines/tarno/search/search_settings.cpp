#include "search/search_settings.h"

#include <ctime>

namespace tarno {

SearchSettings searchSettings;

platform::Rand15& Random()
{
    static platform::Rand15 generator(static_cast<std::uint32_t>(std::time(nullptr)));
    return generator;
}

void SeedRandom(std::uint32_t seed) { Random().seed(seed); }

} // namespace tarno
