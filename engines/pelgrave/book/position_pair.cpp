#include "book/position_pair.h"

#include "board/position.h"
#include "moves/legal.h"

namespace pelgrave {

void PaarGrundstellung(Stellungspaar_t& paar)
{
    StellungsInfo_t info;
    GrundstellungMitZustand(paar.normal, info);
    paar.normal.koenigSchlaegtTurm = 0;
    StellungSpiegeln(paar.spiegel, paar.normal);
}

bool PaarAusFen(Stellungspaar_t& paar, const char* fen)
{
    StellungsInfo_t info;
    if (!StellungSetzen(fen, info, paar.normal))
        return false;
    return StellungSpiegeln(paar.spiegel, paar.normal);
}

void PaarZustand(Zustandspaar_t& zustand, const Stellungspaar_t& paar)
{
    ZustandBerechnen(paar.normal, zustand.zustandNormal);
    ZustandBerechnen(paar.spiegel, zustand.zustandSpiegel);
    zustand.seite = paar.normal.amZug;
    zustand.schluessel = zustand.seite == Weiss ? zustand.zustandNormal.schluessel : zustand.zustandSpiegel.schluessel;
}

void PaarRuecknahmeVorbereiten(PaarRuecknahme_t& r, Stellungspaar_t& paar)
{
    r.normal = Ruecknahme_t{};
    r.spiegel = Ruecknahme_t{};
    r.normal.stellung = &paar.normal;
    r.spiegel.stellung = &paar.spiegel;
    r.normal.epAlt = paar.normal.epFeld;
    r.normal.rochadeAlt = paar.normal.rochade;
    r.spiegel.epAlt = paar.spiegel.epFeld;
    r.spiegel.rochadeAlt = paar.spiegel.rochade;
    r.zug = 0;
}

bool PaarZugZiehen(Zug_t zug, PaarRuecknahme_t& r, const Zustandspaar_t& jetzt, Stellungspaar_t& paar,
                   Zustandspaar_t& nach)
{
    r.zug = 0;
    if (ZugArt(zug) == 0 || !ZugIstErzeugt(jetzt.zustandNormal, paar.normal, zug))
        return false;
    if (!ZugMitZustand(jetzt.zustandNormal, r.normal, zug, paar.normal, nach.zustandNormal))
        return false;
    const Zug_t gespiegelt = ZugGespiegelt(zug);
    if (!ZugMitZustand(jetzt.zustandSpiegel, r.spiegel, gespiegelt, paar.spiegel, nach.zustandSpiegel)) {
        Zuruecknehmen(r.normal); // cannot happen for a true mirror; keep the pair in step anyway
        return false;
    }
    r.zug = ZugWeissSicht(zug, jetzt.seite);
    nach.seite = paar.normal.amZug;
    nach.schluessel = nach.seite == Weiss ? nach.zustandNormal.schluessel : nach.zustandSpiegel.schluessel;
    return true;
}

void PaarZugZuruecknehmen(const PaarRuecknahme_t& r)
{
    Zuruecknehmen(r.spiegel);
    Zuruecknehmen(r.normal);
}

} // namespace pelgrave
