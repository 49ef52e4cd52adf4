#include "batch/epd_runner.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "batch/work_queue.h"
#include <algorithm>

#include "board/move_text.h"
#include "book/replace_file.h"
#include "moves/legal.h"
#include "moves/state.h"
#include "search/searcher.h"

namespace pelgrave {

namespace {

constexpr const char* NichtGefunden = "(not found)";

struct EpdLauf_t {
    EpdLeser_t leser;
    EpdSchreiber_t schreiber;
};

void ZeileAusgeben(std::ostream& datei, const EpdZeile_t& z) { datei << z.text << " bm " << z.ergebnis << '\n'; }

} // namespace

bool EpdLesen(EpdLeser_t& leser, EpdZeile_t& zeile)
{
    std::lock_guard<std::mutex> lock(leser.sperre);
    char puffer[EpdLeseGroesse];
    do {
        if (leser.zeile >= leser.letzte)
            return false;
        ++leser.zeile;
        if (!leser.datei || !std::fgets(puffer, sizeof puffer, leser.datei))
            return false;
    } while (leser.zeile - 1 < leser.erste);
    std::size_t n = std::strlen(puffer);
    while (n > 0 && std::isspace(static_cast<unsigned char>(puffer[n - 1])))
        --n;
    // Longer lines do not fit the record: they are cut.
    if (n > std::size_t(EpdTextGroesse - 1))
        n = EpdTextGroesse - 1;
    zeile.nummer = leser.zeile;
    std::memcpy(zeile.text, puffer, n);
    zeile.text[n] = 0;
    zeile.ergebnis[0] = 0;
    zeile.vorgabe = leser.vorgabe;
    return true;
}

void EpdLoesen(EpdZeile_t& zeile)
{
    Stellung_t s{};
    StellungsInfo_t info;
    GrundstellungMitZustand(s, info);
    std::snprintf(zeile.ergebnis, sizeof zeile.ergebnis, "%s", NichtGefunden);
    // A text that is no position has no move to find.
    if (!StellungSetzen(zeile.text, info, s))
        return;
    Zug_t wurzel[WurzelPlatz];
    Stellung_t kopie = s;
    Zug_t* ende = WurzelZuege(nullptr, kopie, wurzel, false);
    Zug_t zug = 0;
    std::int32_t wert = 0;
    BuchstellungSuchen(zeile.vorgabe, s, nullptr, nullptr, zug, wert);
    if (zug == 0 || std::find(wurzel, ende, zug) == ende)
        return;
    char text[ZugTextGroesse];
    std::snprintf(zeile.ergebnis, sizeof zeile.ergebnis, "%s", ZugAlsText(zug, s, text));
}

void EpdSchreiben(EpdSchreiber_t& schreiber, const EpdZeile_t& zeile)
{
    std::lock_guard<std::mutex> lock(schreiber.sperre);
    schreiber.warten[zeile.nummer] = zeile;
    if (schreiber.warten.size() <= EpdPuffer)
        return;
    // Only a run that continues the written lines goes out, so a slow line never falls behind.
    for (std::size_t i = 0; i < EpdSchub; ++i) {
        auto erste = schreiber.warten.begin();
        if (erste->first != schreiber.naechste)
            break;
        ZeileAusgeben(*schreiber.datei, erste->second);
        schreiber.warten.erase(erste);
        ++schreiber.naechste;
    }
}

void EpdSchreiberSchliessen(EpdSchreiber_t& schreiber)
{
    std::lock_guard<std::mutex> lock(schreiber.sperre);
    for (const auto& [nummer, z] : schreiber.warten)
        ZeileAusgeben(*schreiber.datei, z);
    schreiber.warten.clear();
}

Buchsuche_t EpdVorgabe()
{
    Buchsuche_t v;
    v.hash = 4;
    v.eigenesBuch = false;
    v.knotenZeit = 10000000;
    v.zuegeBisKontrolle = 4;
    return v;
}

int EpdLauf(char** argv) { return EpdLauf(argv[2], argv[3], EpdVorgabe()); }

int EpdLauf(const std::string& ein, const std::string& aus, const Buchsuche_t& vorgabe, int arbeiter)
{
    EpdLauf_t lauf;
    lauf.leser.datei = std::fopen(ein.c_str(), "r");
    if (!lauf.leser.datei) {
        std::fprintf(stderr, "--CSVN: cannot open \"%s\"\n", ein.c_str());
        return 1;
    }
    ErsatzDatei_t ausgabe(aus, false);
    if (!ausgabe.Offen()) {
        std::fclose(lauf.leser.datei);
        std::fprintf(stderr, "--CSVN: cannot write \"%s\"\n", aus.c_str());
        return 1;
    }
    lauf.leser.vorgabe = vorgabe;
    lauf.schreiber.datei = &ausgabe.Strom();
    lauf.schreiber.naechste = lauf.leser.erste + 1;
    {
        AuftragsQueue_t<EpdZeile_t, EpdLauf_t> queue(
            arbeiter, [](EpdZeile_t& z, EpdLauf_t&) { EpdLoesen(z); },
            [](EpdZeile_t& z, EpdLauf_t& l) { EpdSchreiben(l.schreiber, z); });
        queue.Run(lauf, [](EpdZeile_t& z, EpdLauf_t& l) { return EpdLesen(l.leser, z); });
    }
    EpdSchreiberSchliessen(lauf.schreiber);
    std::fclose(lauf.leser.datei);
    if (!ausgabe.Abschliessen()) {
        std::fprintf(stderr, "--CSVN: cannot write \"%s\"\n", aus.c_str());
        return 1;
    }
    return 0;
}

} // namespace pelgrave
