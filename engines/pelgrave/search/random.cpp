#include "search/random.h"

#include <ctime>

namespace pelgrave {

std::uint32_t ZufallWort(Zufall_t& z)
{
    std::uint32_t t = z.w1 ^ (z.w1 << 11);
    z.w1 = z.w2;
    z.w2 = z.w3;
    z.w3 = z.w4;
    z.w4 = z.w4 ^ (z.w4 >> 19) ^ t ^ (t >> 8);
    z.x = z.x * 56789u + 33333u;
    return z.w4 + z.x;
}

void ZufallStarten(Zufall_t& z, std::uint32_t saat)
{
    if (saat == 0)
        saat = std::uint32_t(std::time(nullptr));
    z.x = saat + 76543210u;
    z.w1 = 123456789u;
    z.w2 = 101112131u;
    z.w3 = 415161718u;
    z.w4 = saat;
    for (int i = 0; i < 8; ++i)
        ZufallWort(z);
}

double ZufallReell(Zufall_t& z, double unten, double oben)
{
    double r = double(ZufallWort(z));
    return unten + (oben - unten) * (r / 4294967295.0);
}

std::int32_t ZufallGanz(Zufall_t& z, std::int32_t unten, std::int32_t oben)
{
    std::uint32_t breite = std::uint32_t(oben) - std::uint32_t(unten) + 1u;
    return std::int32_t(std::uint32_t(unten) + ZufallWort(z) % breite);
}

} // namespace pelgrave
