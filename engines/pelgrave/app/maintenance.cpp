#include "app/maintenance.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/uci.h"
#include "board/move_text.h"
#include "book/book_file.h"
#include "book/book_statistics.h"
#include "search/output.h"
#include "search/time_net.h"

namespace pelgrave {

namespace {

bool Leer(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* LeerUeberspringen(const char* p)
{
    while (*p && Leer(*p))
        ++p;
    return p;
}

// Where `wort` begins in the text, or null.
const char* Finden(const char* text, const char* wort) { return std::strstr(text, wort); }

bool EndetMit(const char* text, const char* wort)
{
    const std::size_t n = std::strlen(text), m = std::strlen(wort);
    return n >= m && std::strcmp(text + n - m, wort) == 0;
}

// `wort` followed by a blank, a carriage return or a line feed somewhere, or at the very end.
bool WortDa(const char* text, const char* wort)
{
    const std::size_t m = std::strlen(wort);
    for (const char* p = Finden(text, wort); p; p = Finden(p + 1, wort))
        if (p[m] == ' ' || p[m] == '\r' || p[m] == '\n')
            return true;
    return EndetMit(text, wort);
}

// The integer right after `p` (white space skipped), or `vorgabe` when no digit follows.
std::int64_t ZahlOderVorgabe(const char* p, std::int64_t vorgabe)
{
    p = LeerUeberspringen(p);
    const char* q = *p == '-' ? p + 1 : p;
    return std::isdigit(static_cast<unsigned char>(*q)) ? ParseInt64(p) : vorgabe;
}

std::int32_t Begrenzt(std::int64_t wert) { return std::int32_t(std::clamp<std::int64_t>(wert, INT32_MIN, INT32_MAX)); }

} // namespace

Wartung_t::Wartung_t() = default;
Wartung_t::~Wartung_t() = default;

std::optional<std::string> ArgumentHolen(const char* start, const std::vector<const char*>& enden)
{
    start = LeerUeberspringen(start);
    const char* ende = start + std::strlen(start);
    for (const char* wort : enden)
        if (const char* p = Finden(start, wort); p && p < ende)
            ende = p;
    while (ende > start && Leer(ende[-1]))
        --ende;
    const std::size_t laenge = std::size_t(ende - start);
    if (laenge >= ArgumentGroesse)
        return std::nullopt;
    return std::string(start, laenge);
}

std::int64_t AnzahlLesen(const char* p)
{
    const std::int64_t wert = ParseInt64(p);
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '-')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    const std::int64_t faktor = (*p == 'K' || *p == 'k') ? 1000 : (*p == 'M' || *p == 'm') ? 1000000 : 1;
    if (wert > INT64_MAX / faktor)
        return INT64_MAX;
    if (wert < -(INT64_MAX / faktor))
        return -INT64_MAX;
    return wert * faktor;
}

void ZeitBefehl(Wartung_t& w, const char* zeile)
{
    const char* text = AbStelle(zeile, 4);
    if (WortDa(text, " delete")) {
        w.trainer.reset();
        return;
    }
    auto trainer = [&w]() -> ZeitnetzTrainer_t& {
        if (!w.trainer)
            w.trainer = std::make_unique<ZeitnetzTrainer_t>();
        return *w.trainer;
    };
    if (const char* p = Finden(text, " init"))
        trainer().Init(Begrenzt(ZahlOderVorgabe(p + 5, 5)));
    if (const char* p = Finden(text, " add ")) {
        ZeitnetzTrainer_t& t = trainer();
        if (auto datei = ArgumentHolen(p + 5, {}))
            t.BeispieleHinzufuegen(*datei);
        return;
    }
    if (const char* p = Finden(text, " learn")) {
        if (!w.trainer)
            return;
        w.trainer->Lernen(Begrenzt(ZahlOderVorgabe(p + 6, 1000)));
    }
    if (const char* p = Finden(text, " read ")) {
        ZeitnetzTrainer_t& t = trainer();
        if (auto datei = ArgumentHolen(p + 6, {}))
            t.Lesen(*datei);
        return;
    }
    if (const char* p = Finden(text, " write "); p && w.trainer)
        if (auto datei = ArgumentHolen(p + 7, {}))
            w.trainer->Schreiben(*datei);
}

void BuchBefehl(Wartung_t& w, Ausgabe_t& ausgabe, const char* zeile)
{
    const char* text = AbStelle(zeile, 4);
    auto buch = [&w]() -> Buchstatistik_t& {
        if (!w.buch)
            w.buch = std::make_unique<Buchstatistik_t>();
        return *w.buch;
    };
    auto wert = [text](unsigned vorgabe) {
        unsigned v = vorgabe;
        if (const char* p = Finden(text, " value "); p && std::sscanf(p, " value %u", &v) != 1)
            v = vorgabe;
        return v;
    };
    if (WortDa(text, " delete")) {
        w.buch.reset();
        return;
    }
    if (Finden(text, " lock")) {
        if (w.buch)
            w.buch->gesperrt = true;
        return;
    }
    if (Finden(text, " unlock")) {
        if (w.buch)
            w.buch->gesperrt = false;
        return;
    }
    if (const char* p = Finden(text, " add ")) {
        Buchstatistik_t& b = buch();
        if (auto datei = ArgumentHolen(p + 5, {" value ", " CalcELO"}))
            PartienHinzufuegen(*datei, b, wert(1000), WortDa(text, " CalcELO"));
        return;
    }
    if (const char* p = Finden(text, " readmem ")) {
        if (auto datei = ArgumentHolen(p + 9, {}))
            SpeicherLesen(buch(), *datei);
        return;
    }
    if (const char* p = Finden(text, " write")) {
        if (!w.buch)
            return;
        if (!std::strncmp(p, " writemem ", 10)) {
            if (auto datei = ArgumentHolen(p + 10, {}))
                SpeicherSchreiben(*w.buch, *datei);
            return;
        }
        const bool ohneAusgabe = !std::strncmp(p, " write960 ", 10);
        const char* start;
        if (ohneAusgabe || !std::strncmp(p, " writeEPD ", 10))
            start = p + 10;
        else if (Leer(p[6]))
            start = p + 7;
        else
            return;
        auto datei = ArgumentHolen(start, {" width ", " threshold "});
        if (!datei)
            return;
        int schwelle = 3000, breite = 25;
        if (const char* q = Finden(text, " threshold "); q && std::sscanf(q, " threshold %d", &schwelle) != 1)
            schwelle = 3000;
        if (const char* q = Finden(text, " width "); q && std::sscanf(q, " width %d", &breite) != 1)
            breite = 25;
        // The statistics go only once a book was written from them.
        if (!ohneAusgabe && BuchSchreiben(*w.buch, *datei, schwelle * 0.001, double(breite)))
            w.buch.reset();
        return;
    }
    if (const char* p = Finden(text, " entropy ")) {
        if (auto datei = ArgumentHolen(p + 9, {})) {
            Buchdatei_t buchdatei;
            char puffer[64];
            std::snprintf(puffer, sizeof puffer, "info string book entropy %10.2f", BuchEntropie(*datei, buchdatei));
            LeerzeichenZusammenfassen(puffer);
            ausgabe.Zeile(puffer);
        }
        return;
    }
    if (const char* p = Finden(text, " positions ")) {
        auto ein = ArgumentHolen(p + 11, {" out "});
        const char* o = Finden(p, " out ");
        if (!ein || !o)
            return;
        if (auto aus = ArgumentHolen(o + 5, {})) {
            Buchdatei_t buchdatei;
            BuchPositionenAusgeben(buchdatei, *ein, *aus);
        }
        return;
    }
    if (const char* p = Finden(text, " makepos ")) {
        auto ein = ArgumentHolen(p + 9, {" out ", " nodes ", " hash "});
        const char* o = Finden(p, " out ");
        if (!ein || !o)
            return;
        auto aus = ArgumentHolen(o + 5, {" nodes ", " hash "});
        if (!aus)
            return;
        const char* k = Finden(text, " nodes ");
        const char* h = Finden(text, " hash ");
        const std::int64_t knoten = k ? AnzahlLesen(k + 7) : 1000000;
        const std::int32_t hash = h ? Begrenzt(ParseInt64(h + 6)) : 3;
        StellungenAnalysieren(*ein, *aus, std::uint64_t(knoten), hash);
        return;
    }
    if (const char* p = Finden(text, " addpos ")) {
        Buchstatistik_t& b = buch();
        if (auto datei = ArgumentHolen(p + 8, {" value "}))
            StellungenHinzufuegen(*datei, b, wert(1000));
    }
}

} // namespace pelgrave
