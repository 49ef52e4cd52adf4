#include "book/book_search.h"

#include <memory>

#include "app/options.h"
#include "app/uci_output.h"
#include "search/driver.h"
#include "search/time_control.h"

namespace pelgrave {

void BuchstellungSuchen(const Buchsuche_t& vorgabe, const Stellung_t& s, const Zug_t* von, const Zug_t* bis,
                        Zug_t& zug, std::int32_t& wert)
{
    auto suche = std::make_unique<Suche_t>();
    TestAusgabe_t bericht;
    Optionen_t optionen(EngineOptionen);
    optionen.HashSetzen(vorgabe.hash);
    if (!vorgabe.eigenesBuch)
        optionen.EigenesBuchAus();
    Zeitvorgabe_t grenzen;
    grenzen.Leeren();
    grenzen.Setzen(vorgabe.knotenZeit, 0, vorgabe.zuegeBisKontrolle, 0, 0, false, true, 0, 0);
    Starten(*suche, &s, &optionen, &grenzen, &bericht, von, bis, ModusSynchron);
    suche.reset();
    zug = bericht.besterZug;
    wert = bericht.bewertung;
}

} // namespace pelgrave
