#include "app/xboard_output.h"

#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "app/uci_output.h"
#include "app/xboard.h"
#include "board/move_text.h"
#include "search/time_control.h"

namespace pelgrave {

int XBoardWert(int wert)
{
    if (wert > 450000)
        return wert - 467233;
    if (wert < -450000)
        return wert + 467233;
    if (wert > 1)
        return (wert + 9) / 10;
    if (wert < -1)
        return (wert - 9) / 10;
    return 0;
}

namespace {

void TextKopieren(char* ziel, std::size_t groesse, const char* text)
{
    std::snprintf(ziel, groesse, "%s", text ? text : "");
}

} // namespace

XBoardAusgabe_t::XBoardAusgabe_t(const Zeitvorgabe_t* zeitvorgabe, std::FILE* ziel)
    : Ausgabe_t(ziel), zeitvorgabe_(zeitvorgabe)
{
}

bool XBoardAusgabe_t::Stumm() const
{
    if (!optionen)
        return false;
    const int index = optionen->OptionFinden("NoOutput");
    return index >= 0 && optionen->Wert(index) != 0;
}

void XBoardAusgabe_t::ZeileOhneStumm(const char* text) { Schreiben(text); }

void XBoardAusgabe_t::Direkt(const char* text) { ZeileOhneStumm(text); }

void XBoardAusgabe_t::Fehler(const char* art, const char* detail)
{
    std::string zeile = "Error (";
    zeile += art ? art : "";
    zeile += "): ";
    zeile += detail && *detail ? detail : "internal error";
    Zeile(zeile.c_str());
}

void XBoardAusgabe_t::Statistik(int tiefe, int, std::int64_t, std::int64_t knoten, int, std::int64_t)
{
    std::lock_guard<std::mutex> lock(daten_);
    knoten_ = knoten;
    tiefe_ = tiefe;
}

void XBoardAusgabe_t::BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder)
{
    // Tested before the interpreter's lock: a search stopped under "NoOutput" must not wait for
    // the lock that the stopping command line holds.
    if (Analyse() || Stumm() || !interpreter)
        return;
    std::lock_guard<std::mutex> lock(interpreter->Sperre());
    if (!interpreter->SucheGueltig(Suchnummer()))
        return;
    if (ZugArt(zug) == 0) {
        interpreter->SpielEndeTesten();
        interpreter->OhneZugBeendet();
        return;
    }
    interpreter->RemisAnbietenFaellig();
    char text[ZugTextGroesse];
    const std::string zeile = std::string("move ") + ZugAlsText(zug, s, text);
    ZeileOhneStumm(zeile.c_str());
    interpreter->MotorzugGespielt(zug, ponder);
}

void XBoardAusgabe_t::AktuellerZug(const Stellung_t& s, Zug_t zug, int nummer, int)
{
    char text[ZugTextGroesse];
    ZugAlsText(zug, s, text);
    std::lock_guard<std::mutex> lock(daten_);
    zugNummer_ = nummer;
    TextKopieren(zugText_, sizeof zugText_, text);
}

void XBoardAusgabe_t::Hauptvariante(const Stellung_t& s, const Zug_t* zuege, int anzahl, int wert, int, int,
                                    int tiefe, int, std::int64_t, std::int64_t knoten, int, std::int64_t,
                                    bool unterdruecken)
{
    std::string zeile;
    {
        std::lock_guard<std::mutex> lock(daten_);
        if (!denken_)
            return;
        letzterWert_ = wert;
        knoten_ = knoten;
        tiefe_ = tiefe;
        if (unterdruecken)
            return;
        const std::int64_t vergangen = JetztMs() - (zeitvorgabe_ ? zeitvorgabe_->start : 0);
        char kopf[128];
        std::snprintf(kopf, sizeof kopf, "%d %d %.0f %.0f", tiefe, XBoardWert(wert), double(vergangen / 10),
                      double(knoten));
        zeile = kopf;
        if (ponderText_[0])
            zeile += std::string(" (") + ponderText_ + ")";
        char text[ZugTextGroesse];
        for (int i = 0; i < anzahl; ++i) {
            ZugAlsText(zuege[i], s, text);
            if (zeile.size() + 1 + std::strlen(text) >= std::size_t(AusgabeZeileMax))
                break;
            if (i == 0 && analyse_)
                TextKopieren(hinweis_, sizeof hinweis_, text);
            zeile += ' ';
            zeile += text;
        }
    }
    Zeile(zeile.c_str());
}

void XBoardAusgabe_t::Statuszeile()
{
    char zeile[160];
    {
        std::lock_guard<std::mutex> lock(daten_);
        if (!analyse_)
            return;
        std::snprintf(zeile, sizeof zeile, "stat01:%13.0f %16.0f %6d %3d %3d %s",
                      double(JetztMs() - analyseStart_) * 0.1, double(knoten_), tiefe_, legale_ - zugNummer_ + 1,
                      legale_, zugText_);
    }
    ZeileOhneStumm(zeile);
}

void XBoardAusgabe_t::SucheBeginnt(std::uint32_t nummer, int legale, const char* ponderText, bool analyse)
{
    std::lock_guard<std::mutex> lock(daten_);
    suchnummer_ = nummer;
    legale_ = legale;
    knoten_ = 0;
    tiefe_ = 0;
    letzterWert_ = 500000;
    TextKopieren(ponderText_, sizeof ponderText_, ponderText);
    for (std::size_t n = std::strlen(ponderText_); n > 0 && ponderText_[n - 1] == ' ';)
        ponderText_[--n] = 0;
    if (analyse) {
        analyse_ = true;
        hinweis_[0] = 0;
        zugText_[0] = 0;
        zugNummer_ = 0;
        analyseStart_ = JetztMs();
    }
}

void XBoardAusgabe_t::DenkenSetzen(bool an)
{
    std::lock_guard<std::mutex> lock(daten_);
    denken_ = an;
}

void XBoardAusgabe_t::AnalyseSetzen(bool an)
{
    std::lock_guard<std::mutex> lock(daten_);
    analyse_ = an;
}

bool XBoardAusgabe_t::Analyse() const
{
    std::lock_guard<std::mutex> lock(daten_);
    return analyse_;
}

void XBoardAusgabe_t::PonderTextSetzen(const char* text)
{
    std::lock_guard<std::mutex> lock(daten_);
    TextKopieren(ponderText_, sizeof ponderText_, text);
}

int XBoardAusgabe_t::LetzterWert() const
{
    std::lock_guard<std::mutex> lock(daten_);
    return letzterWert_;
}

std::string XBoardAusgabe_t::Hinweis() const
{
    std::lock_guard<std::mutex> lock(daten_);
    return hinweis_;
}

std::uint32_t XBoardAusgabe_t::Suchnummer() const
{
    std::lock_guard<std::mutex> lock(daten_);
    return suchnummer_;
}

} // namespace pelgrave
