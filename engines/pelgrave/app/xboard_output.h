#pragma once
// Output of XBoard mode: thinking lines, the analysis status line, error lines, and the
// engine's move, which it hands back to the XBoard interpreter.

#include <cstdint>
#include <mutex>
#include <string>

#include "search/output.h"

namespace pelgrave {

class Optionen_t;
class XBoardInterface_t;
struct Zeitvorgabe_t;

// Centipawns of a thinking line: mate scores as 32767 - n, others rounded away from 0.
int XBoardWert(int wert);

class XBoardAusgabe_t : public Ausgabe_t {
public:
    explicit XBoardAusgabe_t(const Zeitvorgabe_t* zeitvorgabe, std::FILE* ziel = stdout);

    // True while the option "NoOutput" is on (the base's mute flag is not consulted).
    bool Stumm() const override;
    // "Error (" kind "): " detail, or "internal error" without a detail.
    void Fehler(const char* art, const char* detail) override;
    void InternerFehler(const char* art, const char* detail) override { Fehler(art, detail); }
    void Statistik(int tiefe, int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung,
                   std::int64_t tbTreffer) override;
    // Prints "move ..." and reports the move to the interpreter; nothing in analysis mode,
    // when muted, or when the interpreter has dropped the search since it started.
    void BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder) override;
    void AktuellerZug(const Stellung_t& s, Zug_t zug, int nummer, int fuellung) override;
    void Hauptvariante(const Stellung_t& s, const Zug_t* zuege, int anzahl, int wert, int alpha, int beta, int tiefe,
                       int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung, std::int64_t tbTreffer,
                       bool unterdruecken) override;

    // The interpreter's own lines (results, offers, the move): printed whatever "NoOutput" says,
    // which only silences a search that is being stopped.
    void Direkt(const char* text);
    // "stat01: ..." while analysis mode is on.
    void Statuszeile();

    // Carried out by the queue thread just before a search's "go": the search's number
    // (see XBoardInterface_t::SucheGueltig), its legal-move total, ponder text and mode.
    void SucheBeginnt(std::uint32_t nummer, int legale, const char* ponderText, bool analyse);

    void DenkenSetzen(bool an);
    void AnalyseSetzen(bool an);
    bool Analyse() const;
    void PonderTextSetzen(const char* text);
    int LetzterWert() const;
    std::string Hinweis() const;
    std::uint32_t Suchnummer() const;

    // Links filled in by the start-up and by the interpreter's construction.
    XBoardInterface_t* interpreter = nullptr;
    const Optionen_t* optionen = nullptr;

private:
    void ZeileOhneStumm(const char* text);

    const Zeitvorgabe_t* zeitvorgabe_;
    mutable std::mutex daten_; // the fields below: written by the protocol, queue and search threads
    bool denken_ = true;
    bool analyse_ = false;
    int zugNummer_ = 0;
    char zugText_[22] = {};
    std::int64_t analyseStart_ = 0;
    char hinweis_[8] = {};
    char ponderText_[8] = {};
    int legale_ = 0;
    std::int64_t knoten_ = 0;
    int tiefe_ = 0;
    int letzterWert_ = 500000;
    std::uint32_t suchnummer_ = 0;
};

} // namespace pelgrave
