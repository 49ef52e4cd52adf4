#pragma once
// Output base: every line the engine prints goes through one object under one lock.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "board/types.h"

namespace pelgrave {

class Ausgabe_t {
public:
    // `ziel` is standard output except in tests.
    explicit Ausgabe_t(std::FILE* ziel = stdout) : ziel_(ziel) {}
    Ausgabe_t(const Ausgabe_t&) = delete;
    Ausgabe_t& operator=(const Ausgabe_t&) = delete;

    virtual bool Stumm() const { return stumm.load(std::memory_order_relaxed) != 0; }
    virtual ~Ausgabe_t() = default;
    // The text and a line end, flushed, unless muted.
    virtual void Zeile(const char* text);
    virtual void Fehler(const char* text, const char* detail) = 0;
    virtual void InternerFehler(const char* text, const char* detail) = 0;
    virtual void Statistik(int /*tiefe*/, int /*selTiefe*/, std::int64_t /*zeitMs*/, std::int64_t /*knoten*/,
                           int /*fuellung*/, std::int64_t /*tbTreffer*/)
    {
    }
    virtual void BesterZug(const Stellung_t& s, Zug_t zug, Zug_t ponder) = 0;
    virtual void AktuellerZug(const Stellung_t& /*s*/, Zug_t /*zug*/, int /*nummer*/, int /*fuellung*/) {}
    virtual void Hauptvariante(const Stellung_t& s, const Zug_t* zuege, int anzahl, int wert, int alpha, int beta,
                               int tiefe, int selTiefe, std::int64_t zeitMs, std::int64_t knoten, int fuellung,
                               std::int64_t tbTreffer, bool unterdruecken) = 0;
    virtual void MultiPv(const Stellung_t& /*s*/, const Zug_t* /*zuege*/, int /*anzahl*/, int /*nummer*/, int /*wert*/,
                         int /*tiefe*/, std::int64_t /*zeitMs*/, std::int64_t /*knoten*/, int /*fuellung*/)
    {
    }

    // Mute flag (set by "quit"); read by other threads.
    std::atomic<std::uint8_t> stumm{0};
    std::atomic<std::uint8_t> zweitesFlag{0};

protected:
    // The text and a line end, flushed, muted or not.
    void Schreiben(const char* text);

    std::mutex sperre;
    std::FILE* ziel_;
};

} // namespace pelgrave
