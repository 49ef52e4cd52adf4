// Development tool that produced the magic numbers of board/magic_data.cpp;
// not part of the program. Index = ((lo & maskLo) * magicLo ^ (hi & maskHi) * magicHi) >> shift
// in 32-bit arithmetic, shift 23 for bishops and 20 for rooks.
#include <cstdio>
#include <random>
#include <vector>

#include "board/sliders.h"

using namespace pelgrave;

namespace {

std::mt19937_64 generator(20261215);

std::uint64_t Sparse() { return generator() & generator() & generator(); }

unsigned Index(Bitbrett belegt, Bitbrett maske, std::uint64_t magie, int shift)
{
    std::uint32_t lo = std::uint32_t(belegt & maske) * std::uint32_t(magie);
    std::uint32_t hi = std::uint32_t((belegt & maske) >> 32) * std::uint32_t(magie >> 32);
    return (lo ^ hi) >> shift;
}

// Largest index used + 1, or 0 when the magic has a destructive collision.
unsigned Pruefen(int feld, bool laeufer, std::uint64_t magie)
{
    const int shift = laeufer ? 23 : 20;
    Bitbrett maske = RelevanteMaske(feld, laeufer);
    static std::vector<Bitbrett> tabelle(4096);
    static std::vector<unsigned> benutzt(4096, 0);
    static unsigned runde = 0;
    ++runde;
    unsigned groesste = 0;
    Bitbrett teil = 0;
    do {
        unsigned i = Index(teil, maske, magie, shift);
        Bitbrett angriffe = GleitAngriffeLangsam(feld, teil, laeufer);
        if (benutzt[i] == runde && tabelle[i] != angriffe)
            return 0;
        benutzt[i] = runde;
        tabelle[i] = angriffe;
        if (i + 1 > groesste)
            groesste = i + 1;
        teil = (teil - maske) & maske;
    } while (teil != 0);
    return groesste;
}

} // namespace

int main()
{
    // Known working magics of a few squares, as a check of the index scheme.
    std::fprintf(stderr, "check: %u %u %u %u %u\n", Pruefen(0, true, 0x0008186000068041ULL),
                 Pruefen(63, true, 0x0010483000018023ULL), Pruefen(0, false, 0xfbbfffff80081020ULL),
                 Pruefen(7, false, 0x000840127ffbdf81ULL), Pruefen(63, false, 0x0080a023e3fc80f9ULL));
    for (int laeufer = 1; laeufer >= 0; --laeufer) {
        std::printf("const MagieKonstante %s[64] = {\n", laeufer ? "LaeuferMagieDaten" : "TurmMagieDaten");
        for (int feld = 0; feld < 64; ++feld) {
            std::uint64_t best = 0;
            unsigned bestSize = ~0u;
            // Several tries per square; keep the one with the smallest table.
            // After the first hit, a few more tries for a smaller table.
            for (int nachTreffer = 0; nachTreffer < 3000;) {
                std::uint64_t magie = Sparse();
                unsigned groesse = Pruefen(feld, laeufer, magie);
                if (groesse != 0 && groesse < bestSize) {
                    best = magie;
                    bestSize = groesse;
                }
                if (bestSize != ~0u)
                    ++nachTreffer;
            }
            std::printf("    {0x%016llxULL, %u},\n", (unsigned long long)best, bestSize);
            std::fflush(stdout);
        }
        std::printf("};\n");
    }
}
