#include "board/sliders.h"

namespace pelgrave {
namespace {

struct Richtung {
    int dDatei, dZeile;
};
constexpr Richtung LaeuferRichtungen[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Richtung TurmRichtungen[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool AufBrett(int datei, int zeile) { return datei >= 0 && datei < 8 && zeile >= 0 && zeile < 8; }

} // namespace

Bitbrett GleitAngriffeLangsam(int feld, Bitbrett belegt, bool laeufer)
{
    const Richtung* richtungen = laeufer ? LaeuferRichtungen : TurmRichtungen;
    Bitbrett ergebnis = 0;
    for (int r = 0; r < 4; ++r) {
        int datei = feld & 7, zeile = feld >> 3;
        for (;;) {
            datei += richtungen[r].dDatei;
            zeile += richtungen[r].dZeile;
            if (!AufBrett(datei, zeile))
                break;
            Bitbrett bit = FeldBit(zeile * 8 + datei);
            ergebnis |= bit;
            if (belegt & bit)
                break;
        }
    }
    return ergebnis;
}

Bitbrett RelevanteMaske(int feld, bool laeufer)
{
    const Richtung* richtungen = laeufer ? LaeuferRichtungen : TurmRichtungen;
    Bitbrett ergebnis = 0;
    for (int r = 0; r < 4; ++r) {
        int datei = feld & 7, zeile = feld >> 3;
        for (;;) {
            int naechsteDatei = datei + richtungen[r].dDatei, naechsteZeile = zeile + richtungen[r].dZeile;
            // The last square of a direction never blocks anything further.
            if (!AufBrett(naechsteDatei + richtungen[r].dDatei, naechsteZeile + richtungen[r].dZeile))
                break;
            datei = naechsteDatei;
            zeile = naechsteZeile;
            ergebnis |= FeldBit(zeile * 8 + datei);
        }
    }
    return ergebnis;
}

} // namespace pelgrave
