#include "app/uci_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "search/time_control.h"

namespace pelgrave {
namespace {

// Appends with snprintf inside a line buffer of AusgabeZeileMax characters.
struct Zeilenpuffer {
    char text[AusgabeZeileMax + 64] = {};
    std::size_t laenge = 0;
    template <typename... A>
    void Anhaengen(const char* format, A... werte)
    {
        int n = std::snprintf(text + laenge, sizeof text - laenge, format, werte...);
        if (n > 0)
            laenge = std::min(laenge + std::size_t(n), sizeof text - 1);
    }
};

// Moves of a principal variation, as long as the line stays below AusgabeZeileMax characters.
void ZuegeAnhaengen(Zeilenpuffer& z, const Stellung_t& s, const Zug_t* zuege, int anzahl)
{
    z.Anhaengen(" pv");
    char puffer[ZugTextGroesse];
    for (int i = 0; i < anzahl; ++i) {
        ZugAlsText(zuege[i], s, puffer);
        if (z.laenge + 1 + std::strlen(puffer) >= std::size_t(AusgabeZeileMax))
            break;
        z.Anhaengen(" %s", puffer);
    }
}

// " time ... nodes ... nps ... hashfull ..." of a scored line.
void AufwandAnhaengen(Zeilenpuffer& z, std::int64_t zeitMs, std::int64_t knoten, int fuellung)
{
    if (zeitMs < 1)
        zeitMs = 1;
    const std::int64_t nps = knoten * 1000 / (zeitMs + 1);
    z.Anhaengen(" time %16.0f nodes %16.0f nps %ld hashfull %d", double(zeitMs), double(knoten), long(std::int32_t(nps)),
                fuellung);
}

} // namespace

char* WertFormatieren(char* ende, int wert, int alpha, int beta)
{
    if (wert > 450000)
        ende += std::sprintf(ende, " score mate %d", (500001 - wert) / 2);
    else if (wert < -450000)
        ende += std::sprintf(ende, " score mate %d", (-500001 - wert) / 2);
    else if (wert > 1)
        ende += std::sprintf(ende, " score cp %d", (wert + 9) / 10);
    else if (wert < -1)
        ende += std::sprintf(ende, " score cp %d", (wert - 9) / 10);
    else
        ende += std::sprintf(ende, " score cp 0");
    if (wert >= beta)
        ende += std::sprintf(ende, " lowerbound");
    else if (wert <= alpha)
        ende += std::sprintf(ende, " upperbound");
    return ende;
}

UciAusgabe_t::UciAusgabe_t(const OptionDef_t* definitionen, std::FILE* ziel, bool kennung)
    : Ausgabe_t(ziel), definitionen_(definitionen)
{
    if (kennung)
        Kennung();
}

void UciAusgabe_t::Kennung()
{
    char zeile[128];
    std::snprintf(zeile, sizeof zeile, "id name %s", EngineName);
    Zeile(zeile);
    std::snprintf(zeile, sizeof zeile, "id author %s", EngineAutor);
    Zeile(zeile);
    OptionenAuflisten(definitionen_, *this);
    Zeile("uciok");
}

void UciAusgabe_t::Statistik(int tiefe, int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung,
                             std::int64_t tbTreffer)
{
    if (Stumm())
        return;
    if (zeitMs < 1)
        zeitMs = 1;
    if (selTiefe < tiefe + 1)
        selTiefe = tiefe + 1;
    const std::int64_t nps = knoten * 1000 / zeitMs;
    Zeilenpuffer z;
    z.Anhaengen("info depth %d seldepth %d time %16.0f nodes %16.0f nps %ld hashfull %d", tiefe + 1, selTiefe,
                double(zeitMs), double(knoten), long(std::int32_t(nps)), fuellung);
    if (tbTreffer > 0)
        z.Anhaengen(" tbhits %ld", long(tbTreffer));
    LeerzeichenZusammenfassen(z.text);
    Zeile(z.text);
}

void UciAusgabe_t::Fehler(const char* art, const char* detail)
{
    if (Stumm())
        return;
    Zeilenpuffer z;
    z.Anhaengen("info string %s%s", art, detail ? detail : "");
    Zeile(z.text);
}

void UciAusgabe_t::BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder)
{
    if (Stumm())
        return;
    char puffer[ZugTextGroesse];
    Zeilenpuffer z;
    z.Anhaengen("bestmove %s", ZugAlsText(zug, s, puffer));
    if (ZugArt(ponder) != 0)
        z.Anhaengen(" ponder %s", ZugAlsText(ponder, s, puffer));
    Zeile(z.text);
}

void UciAusgabe_t::AktuellerZug(const Stellung_t& s, Zug_t zug, int nummer, int fuellung)
{
    if (Stumm())
        return;
    char puffer[ZugTextGroesse];
    Zeilenpuffer z;
    z.Anhaengen("info currmove %s currmovenumber %d hashfull %d", ZugAlsText(zug, s, puffer), nummer, fuellung);
    LeerzeichenZusammenfassen(z.text);
    Zeile(z.text);
}

void UciAusgabe_t::Hauptvariante(const Stellung_t& s, const Zug_t* zuege, int anzahl, int wert, int alpha, int beta,
                                 int tiefe, int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung,
                                 std::int64_t tbTreffer, bool unterdruecken)
{
    if (unterdruecken || Stumm())
        return;
    if (selTiefe < tiefe + 1)
        selTiefe = tiefe + 1;
    Zeilenpuffer z;
    z.Anhaengen("info depth %d seldepth %d", tiefe + 1, selTiefe);
    z.laenge = std::size_t(WertFormatieren(z.text + z.laenge, wert, alpha, beta) - z.text);
    AufwandAnhaengen(z, zeitMs, knoten, fuellung);
    if (tbTreffer > 0)
        z.Anhaengen(" tbhits %ld", long(tbTreffer));
    ZuegeAnhaengen(z, s, zuege, anzahl);
    LeerzeichenZusammenfassen(z.text);
    Zeile(z.text);
}

void UciAusgabe_t::MultiPv(const Stellung_t& s, const Zug_t* zuege, int anzahl, int nummer, int wert, int tiefe,
                           std::int64_t zeitMs, std::int64_t knoten, int fuellung)
{
    if (Stumm())
        return;
    Zeilenpuffer z;
    z.Anhaengen("info multipv %d depth %d", nummer, tiefe + 1);
    z.laenge = std::size_t(WertFormatieren(z.text + z.laenge, wert, wert - 1, wert + 1) - z.text);
    // Time and nodes as on the single line: some interfaces show no line without them.
    AufwandAnhaengen(z, zeitMs, knoten, fuellung);
    ZuegeAnhaengen(z, s, zuege, anzahl);
    LeerzeichenZusammenfassen(z.text);
    Zeile(z.text);
}

void UciTestausgabe_t::BesterZug(const Stellung_t&, Zug_t, Zug_t)
{
    ++zuege;
    double t = double(JetztMs() - (zeitvorgabe_ ? zeitvorgabe_->start : 0)) / 1000.0;
    if (t < 0.01)
        t = 0.01;
    summe += t;
    logsumme += std::log(t);
    char zeile[96];
    std::snprintf(zeile, sizeof zeile, "%3d %12.3f %12.3f %12.3f", zuege, t, summe, std::exp(logsumme / zuege));
    Zeile(zeile);
}

} // namespace pelgrave
