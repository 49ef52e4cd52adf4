#include "search/random_player.h"

#include "moves/legal.h"
#include "moves/state.h"

namespace pelgrave {

namespace {

struct ProzessGenerator {
    ProzessGenerator() { ZufallStarten(zufall, 0); }
    Zufall_t zufall;
};

ProzessGenerator& Generator()
{
    static ProzessGenerator g;
    return g;
}

} // namespace

Zufall_t& ProzessZufall() { return Generator().zufall; }

void ProzessZufallStarten(std::uint32_t saat) { ZufallStarten(Generator().zufall, saat); }

SucheZufall_t::SucheZufall_t(bool mattModus) : mattZug(mattModus ? 1 : 0) { ThreadStarten(); }

SucheZufall_t::~SucheZufall_t() { Beenden(*this); }

void SucheZufall_t::Suche()
{
    const std::ptrdiff_t n = wurzelEnde - wurzelAnfang;
    Zug_t gewaehlt = 0;
    if (n > 0) {
        if (mattZug) {
            Stellung_t s = *stellung;
            StellungsInfo_t info;
            ZustandBerechnen(s, info);
            for (const Zug_t* z = wurzelAnfang; z < wurzelEnde && !gewaehlt; ++z) {
                Ruecknahme_t r;
                StellungsInfo_t nach;
                if (!ZugMitZustand(info, r, *z, s, nach))
                    continue;
                int ergebnis = 0;
                if (SpielEndeTest(&ergebnis, nach, s) && ergebnis != 0)
                    gewaehlt = *z;
                Zuruecknehmen(r);
            }
        }
        if (!gewaehlt)
            gewaehlt = wurzelAnfang[ZufallWort(ProzessZufall()) % std::uint32_t(n)];
    }
    AufFreigabeWarten(*this);
    // Without a legal move the report is "no move", so that the interface is not left waiting.
    if (ausgabe)
        ausgabe->BesterZug(*stellung, gewaehlt, 0);
}

} // namespace pelgrave
