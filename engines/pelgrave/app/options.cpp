#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "search/output.h"

namespace pelgrave {

const OptionDef_t EngineOptionen[] = {
    {OptionSpin, 1, "Hash", "3", 1, 1000, nullptr},
    {OptionCheck, 1, "Ponder", "true", 0, 0, nullptr},
    {OptionCheck, 1, "OwnBook", "true", 0, 0, nullptr},
    {OptionButton, 1, "Clear Hash", "false", 0, 0, nullptr},
    {OptionSpin, 1, "MultiPV", "1", 1, 10, nullptr},
    {OptionSpin, 1, "MultiPV_Score", "0", 0, 1000, nullptr},
    {OptionCheck, 1, "UCI_Chess960", "false", 0, 0, nullptr},
    {OptionString, 1, "BookFile", "Pelgrave.opn", 0, 0, nullptr},
    {OptionString, 1, "UCI_Opponent", "none none human none", 0, 0, nullptr},
    {OptionSpin, 0, "BitbaseCache", "0", 0, 100, nullptr},
    {OptionString, 0, "BitbasePath", ".", 0, 0, nullptr},
    {OptionSpin, 1, "NumberOfProcessors", "1", 1, 32, nullptr},
    {OptionString, 1, "TimeLogfile", "nul:", 0, 0, nullptr},
    {OptionCheck, 0, "NoOutput", "false", 0, 0, nullptr},
    {OptionSpin, 0, "Resign", "700", 400, 2000, nullptr},
    {0, 0, nullptr, nullptr, 0, 0, nullptr},
};

const OptionDef_t ZufallOptionen[] = {
    {0, 0, nullptr, nullptr, 0, 0, nullptr},
};

namespace {

const char* Leerraum(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

bool Beginnt(const char* text, const char* anfang) { return std::strncmp(text, anfang, std::strlen(anfang)) == 0; }

// Option names and check values are matched without regard to case, as interfaces write them.
bool BeginntOhneGross(const char* text, const char* anfang)
{
    return strncasecmp(text, anfang, std::strlen(anfang)) == 0;
}

// Leading signed decimal number, 0 when there is none; held to the 32-bit range.
std::int32_t Zahl(const char* text)
{
    long long wert = std::strtoll(text, nullptr, 10);
    if (wert > INT32_MAX)
        return INT32_MAX;
    if (wert < INT32_MIN)
        return INT32_MIN;
    return std::int32_t(wert);
}

} // namespace

Optionen_t::Optionen_t(const OptionDef_t* definitionen) : definitionen_(definitionen)
{
    while (definitionen_[anzahl_].name)
        ++anzahl_;
    werte_ = std::make_unique<OptionWert_t[]>(std::size_t(anzahl_ > 0 ? anzahl_ : 1));
    for (int i = 0; i < anzahl_; ++i) {
        const OptionDef_t& d = definitionen_[i];
        std::int32_t wert = 0;
        if (d.art == OptionCheck)
            wert = std::strcmp(d.vorgabe, "true") == 0 ? 1 : 0;
        else if (d.art == OptionSpin)
            wert = Zahl(d.vorgabe);
        Setzen(i, wert, d.vorgabe);
    }
}

void Optionen_t::Setzen(int index, std::int32_t wert, const char* text)
{
    std::lock_guard<std::mutex> lock(sperre_);
    werte_[index].wert.store(wert, std::memory_order_relaxed);
    std::strncpy(werte_[index].text, text, OptionTextMax);
    werte_[index].text[OptionTextMax] = 0;
}

std::string Optionen_t::Text(int index) const
{
    std::lock_guard<std::mutex> lock(sperre_);
    return werte_[index].text;
}

bool Optionen_t::OptionSetzen(const char* zeile)
{
    if (!Beginnt(zeile, "setoption "))
        return false;
    const char* p = Leerraum(zeile + 10);
    if (!Beginnt(p, "name "))
        return false;
    p = Leerraum(p + 5);
    int gefunden = -1;
    std::size_t laenge = 0;
    for (int i = 0; i < anzahl_; ++i) {
        std::size_t n = std::strlen(definitionen_[i].name);
        if (n > laenge && BeginntOhneGross(p, definitionen_[i].name)) {
            gefunden = i;
            laenge = n;
        }
    }
    if (gefunden < 0)
        return false;
    const OptionDef_t& d = definitionen_[gefunden];
    if (d.art == OptionButton) {
        Setzen(gefunden, 1, "true");
        return true;
    }
    p = Leerraum(p + laenge);
    if (!Beginnt(p, "value "))
        return false;
    p = Leerraum(p + 6);
    switch (d.art) {
    case OptionCheck:
        if (BeginntOhneGross(p, "true"))
            Setzen(gefunden, 1, "true");
        else if (BeginntOhneGross(p, "false"))
            Setzen(gefunden, 0, "false");
        else
            return false;
        return true;
    case OptionSpin: {
        std::int32_t wert = Zahl(p);
        if (wert < d.min)
            wert = d.min;
        if (wert > d.max)
            wert = d.max;
        char text[16];
        std::snprintf(text, sizeof text, "%ld", long(wert));
        Setzen(gefunden, wert, text);
        return true;
    }
    default:
        Setzen(gefunden, 0, p); // at most 256 characters are kept
        return true;
    }
}

int Optionen_t::OptionFinden(const char* name) const
{
    for (int i = 0; i < anzahl_; ++i)
        if (std::strcmp(definitionen_[i].name, name) == 0)
            return i;
    return -1;
}

void Optionen_t::HashSetzen(std::int32_t wert)
{
    if (anzahl_ <= OptHash)
        return;
    wert = wert < 1 ? 1 : wert > 1000 ? 1000 : wert;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(wert));
    Setzen(OptHash, wert, text);
}

void Optionen_t::EigenesBuchAus()
{
    if (anzahl_ > OptOwnBook)
        Setzen(OptOwnBook, 0, "false");
}

bool Optionen_t::ClearHashNehmen()
{
    if (anzahl_ <= OptClearHash)
        return false;
    bool gedrueckt = Wert(OptClearHash) != 0;
    if (gedrueckt)
        Setzen(OptClearHash, 0, "false");
    return gedrueckt;
}

void OptionenAuflisten(const OptionDef_t* definitionen, Ausgabe_t& ausgabe)
{
    for (const OptionDef_t* d = definitionen; d->name; ++d) {
        if (!d->sichtbar)
            continue;
        char zeile[400];
        switch (d->art) {
        case OptionCheck:
            std::snprintf(zeile, sizeof zeile, "option name %s type check default %s", d->name, d->vorgabe);
            break;
        case OptionSpin:
            std::snprintf(zeile, sizeof zeile, "option name %s type spin default %s min %d max %d", d->name, d->vorgabe,
                          d->min, d->max);
            break;
        case OptionButton:
            std::snprintf(zeile, sizeof zeile, "option name %s type button", d->name);
            break;
        default:
            std::snprintf(zeile, sizeof zeile, "option name %s type string default %s", d->name, d->vorgabe);
            break;
        }
        ausgabe.Zeile(zeile);
    }
}

} // namespace pelgrave
