#include "book/computation_weights.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace pelgrave {

double FehlerbreiteZiehen(std::int32_t& zaehler)
{
    const double breite = -25.0 * std::log(double(zaehler) * 0.0001);
    zaehler += 5563;
    if (zaehler > 9000)
        zaehler -= 9000;
    return breite;
}

std::int32_t BreitenZaehlerZurueck(std::int32_t zaehler)
{
    zaehler -= 5563;
    if (zaehler <= 0)
        zaehler += 9000;
    return zaehler;
}

std::string FehlerbreiteZeile(double breite)
{
    std::ostringstream s;
    s << "Fehlerbreite " << breite << '\n';
    return s.str();
}

void AnteileBerechnen(std::vector<ZugAnteil_t>& zuege, double breite, std::uint32_t zugAnzahl)
{
    const std::size_t m = zuege.size();
    if (m == 0)
        return;
    for (std::size_t i = 0; i + 1 < m; ++i)
        for (std::size_t j = i + 1; j < m; ++j)
            if (zuege[j].wert > zuege[i].wert)
                std::swap(zuege[i], zuege[j]);
    const double bester = zuege[0].wert;
    std::vector<double> gewicht(m, 1.0);
    double summe = 1.0, kleinstesBlatt = 1.0;
    for (std::size_t j = 1; j < m; ++j) {
        gewicht[j] = std::exp(std::max((zuege[j].wert - bester) / breite, -20.0));
        summe += gewicht[j];
        if (zuege[j].zielIstBlatt)
            kleinstesBlatt = std::min(kleinstesBlatt, gewicht[j]);
    }
    const std::uint32_t fehlend = zugAnzahl - std::uint32_t(m);
    if (fehlend >= 1)
        summe += 0.7 * kleinstesBlatt;
    if (fehlend >= 2)
        summe += 0.2 * kleinstesBlatt;
    if (fehlend >= 3)
        summe += 0.05 * kleinstesBlatt;
    for (std::size_t j = 0; j < m; ++j)
        zuege[j].anteil = gewicht[j] / summe;
}

} // namespace pelgrave
