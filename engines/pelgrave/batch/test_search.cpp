#include "batch/test_search.h"

#include <algorithm>

#include "app/options.h"
#include "app/uci_output.h"
#include "search/driver.h"

namespace pelgrave {

Zeitvorgabe_t TestsucheGrenzen()
{
    Zeitvorgabe_t g;
    g.Setzen(10000000, 0, 4, 0, 0, false, true, 0, 0);
    return g;
}

Testergebnis_t Testsuche(const Stellung_t& s, int hashMb, const Zeitvorgabe_t& grenzen)
{
    Optionen_t optionen(EngineOptionen);
    optionen.HashSetzen(hashMb);
    optionen.EigenesBuchAus();
    TestAusgabe_t ausgabe;
    Zeitvorgabe_t eigene = grenzen;
    eigene.start = JetztMs();
    Suche_t suche;
    Starten(suche, &s, &optionen, &eigene, &ausgabe, nullptr, nullptr, ModusSynchron);
    Testergebnis_t e;
    e.zug = ausgabe.besterZug;
    e.wert = ausgabe.bewertung;
    e.wurzelzug = e.zug != 0 && std::find(suche.wurzelAnfang, suche.wurzelEnde, e.zug) != suche.wurzelEnde;
    return e;
}

} // namespace pelgrave
