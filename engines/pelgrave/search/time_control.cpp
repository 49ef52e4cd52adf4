#include "search/time_control.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pelgrave {

std::int64_t JetztMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Zeitvorgabe_t::Setzen(std::int64_t zeit, std::int64_t inkrement, std::int32_t zuegeBisKontrolle,
                           std::int64_t knoten, std::int64_t zugzeit, bool unendlich, bool knotenAlsUhr,
                           std::int32_t matt, std::int32_t tiefe)
{
    Leeren();
    start = JetztMs();
    knotenUhr = knotenAlsUhr ? 1 : 0;
    this->unendlich = unendlich ? 1 : 0;
    if (unendlich)
        return;
    if (tiefe > 0 || matt > 0) {
        maxTiefe = tiefe > 0 ? tiefe - 1 : 1000;
        if (matt > 0)
            maxTiefe = matt > 1000 ? 1000 : 2 * matt + 3;
        return;
    }
    // Values from outside: no negative clock, nothing large enough to overflow below.
    constexpr std::int64_t Obergrenze = std::int64_t{1} << 40;
    zeit = std::clamp<std::int64_t>(zeit, 0, Obergrenze);
    inkrement = std::clamp<std::int64_t>(inkrement, 0, Obergrenze);
    if (zugzeit > 0) {
        hart = std::min(zugzeit, Obergrenze);
        return;
    }
    if (knoten > 0) {
        knoten = std::clamp<std::int64_t>(knoten, 200, Obergrenze);
        knotenWeich = knoten;
        knotenHart = 10 * knoten;
        return;
    }
    const int m = (zuegeBisKontrolle >= 1 && zuegeBisKontrolle <= 99) ? zuegeBisKontrolle : 99;
    const std::int64_t t = std::max<std::int64_t>(zeit - 200, 50);
    const std::int64_t i = std::max<std::int64_t>(inkrement - 100, 0);
    const double r = 55.0 * std::tanh(1.05 * m / 55.0) + 0.5;
    soll = std::int64_t(double(t) / r) + i;
    const double p = std::pow(1.6, 1.0 - r);
    iterGrenze = std::int64_t(double(t) * (p + (1.0 - p) / 10.0)) + 3 * i;
    hart = std::min<std::int64_t>(std::int64_t(double(t) * (p + (1.0 - p) / 7.0)) + 4 * i, t);
    // A clock below the 200 ms margin: keep the hard limit inside what is left.
    if (hart >= zeit && zeit < 250)
        hart = zeit / 2;
    if (1.2 * double(iterGrenze) > double(hart))
        iterGrenze = std::int64_t(double(hart) / 1.2);
    if (2 * soll > iterGrenze)
        soll = iterGrenze / 2;
    if (4 * soll < iterGrenze)
        iterGrenze = 4 * soll;
}

bool Zeitvorgabe_t::NaechsteIteration(std::int64_t knoten, double gewicht) const
{
    if (knoten >= knotenWeich)
        return false;
    const std::int64_t e = Vergangen(knoten);
    if (e >= iterGrenze)
        return false;
    if (gewicht < 0)
        gewicht = 0;
    if (double(iterGrenze) < 2.2 * double(e))
        return false;
    return 25.0 / double(soll) < (gewicht + 17.0) / (ZeitFaktor * double(e) + 0.001);
}

} // namespace pelgrave
