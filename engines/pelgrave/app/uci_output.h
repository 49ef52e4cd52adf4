#pragma once
// Output classes: UCI lines, the "ucitest" timing line, and a silent recorder for tools.

#include <cstdint>
#include <string>

#include "app/options.h"
#include "search/output.h"

namespace pelgrave {

struct Zeitvorgabe_t;

constexpr const char* EngineName = "Pelgrave 2017-01-01";
constexpr const char* EngineAutor = "the Pelgrave developers";
constexpr int AusgabeZeileMax = 1000;

// Appends the score part (" score cp N" or " score mate N", then a bound word) at `ende`.
char* WertFormatieren(char* ende, int wert, int alpha, int beta);

class UciAusgabe_t : public Ausgabe_t {
public:
    // Prints the identification, the listed options and "uciok" (later, by Kennung, without `kennung`).
    explicit UciAusgabe_t(const OptionDef_t* definitionen, std::FILE* ziel = stdout, bool kennung = true);
    // The identification, the listed options and "uciok".
    void Kennung();
    // "info string " with the text and its detail.
    void Fehler(const char* art, const char* detail) override;
    void InternerFehler(const char*, const char*) override {}
    void Statistik(int tiefe, int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung,
                   std::int64_t tbTreffer) override;
    void BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder) override;
    void AktuellerZug(const Stellung_t& s, Zug_t zug, int nummer, int fuellung) override;
    void Hauptvariante(const Stellung_t& s, const Zug_t* zuege, int anzahl, int wert, int alpha, int beta, int tiefe,
                       int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung, std::int64_t tbTreffer,
                       bool unterdruecken) override;
    void MultiPv(const Stellung_t& s, const Zug_t* zuege, int anzahl, int nummer, int wert, int tiefe, std::int64_t zeitMs,
                 std::int64_t knoten, int fuellung) override;

private:
    const OptionDef_t* definitionen_;
};

class UciTestausgabe_t : public Ausgabe_t {
public:
    explicit UciTestausgabe_t(const Zeitvorgabe_t* zeitvorgabe, std::FILE* ziel = stdout)
        : Ausgabe_t(ziel), zeitvorgabe_(zeitvorgabe)
    {
    }
    void Fehler(const char*, const char*) override {}
    void InternerFehler(const char*, const char*) override {}
    void BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder) override;
    void Hauptvariante(const Stellung_t&, const Zug_t*, int, int, int, int, int, int, std::int64_t, std::int64_t, int,
                       std::int64_t, bool) override
    {
    }

    std::int32_t zuege = 0;
    double summe = 0.0;
    double logsumme = 0.0;

private:
    const Zeitvorgabe_t* zeitvorgabe_;
};

// Prints nothing; keeps the last best move and the last principal variation's score and first move.
class TestAusgabe_t : public Ausgabe_t {
public:
    TestAusgabe_t() = default;
    void Zeile(const char*) override {}
    void Fehler(const char*, const char*) override {}
    void InternerFehler(const char*, const char*) override {}
    void BesterZug(const Stellung_t&, Zug_t zug, Zug_t) override { besterZug = zug; }
    void Hauptvariante(const Stellung_t&, const Zug_t* zuege, int anzahl, int wert, int, int, int, int, std::int64_t,
                       std::int64_t, int, std::int64_t, bool) override
    {
        bewertung = wert;
        ersterPvZug = anzahl > 0 ? zuege[0] : 0;
    }

    Zug_t besterZug = 0;
    Zug_t ersterPvZug = 0;
    std::int32_t bewertung = 0;
};

} // namespace pelgrave
