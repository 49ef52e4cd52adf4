#pragma once
// Searcher base: one worker thread per searcher, driven by three counting semaphores.
// The protocol thread hands a job over with Starten; the worker runs Suche.

#include <atomic>
#include <cstdint>
#include <thread>

#include "moves/state.h"
#include "search/output.h"
#include "search/semaphore.h"

namespace pelgrave {

struct Optionen_t;
struct Zeitvorgabe_t;

constexpr int WurzelPlatz = 240;

// Mode bits of a job.
constexpr unsigned ModusPonder = 0x1, ModusAnalyse = 0x2, ModusDebug = 0x4, ModusSynchron = 0x80;

class Sucher_t {
public:
    Sucher_t();
    Sucher_t(const Sucher_t&) = delete;
    Sucher_t& operator=(const Sucher_t&) = delete;

    // Worker loop: until told to end, wait for a job, acknowledge it, search, give the token back.
    virtual void Laufen();
    // Derived classes end the worker (Beenden) in their own destructor, before their parts go.
    virtual ~Sucher_t();
    // "ponderhit": the search may report its move.
    virtual void Freigeben() { warten.store(0, std::memory_order_relaxed); }
    virtual void Suche() = 0;
    // Sizes (and on "Clear Hash" clears) the tables and threads a search uses from the
    // options; called by the protocol thread at start-up and on a change, while no search runs.
    virtual void TabellenEinrichten(Optionen_t&) {}

    // Starts the worker thread (SucherThread) once.
    void ThreadStarten();

    // Job fields, written by Starten before the worker is woken.
    const Stellung_t* stellung = nullptr;
    Optionen_t* auftragA = nullptr;
    const Zeitvorgabe_t* auftragB = nullptr;
    Ausgabe_t* ausgabe = nullptr;
    Zug_t* wurzelAnfang = nullptr;
    Zug_t* wurzelEnde = nullptr;

    Semaphor startSignal{0, 100};
    Semaphor uebernommen{0, 100};
    Semaphor frei{1, 100};
    std::thread thread;

    // Written by the protocol thread, polled by the worker.
    std::atomic<std::uint8_t> stop{0};
    std::atomic<std::uint8_t> warten{0};
    std::atomic<std::uint8_t> modus1{0};
    std::atomic<std::uint8_t> modus2{0};
    std::atomic<std::uint8_t> beenden{0};
    std::uint8_t wurzelVorgegeben = 0;
    Zug_t wurzel[WurzelPlatz] = {};
};

// Thread procedure: runs slot 0 of the searcher.
int SucherThread(Sucher_t* sucher);

// Hands over a job; with ModusSynchron the search runs in the calling thread.
// `wurzelVon`/`wurzelBis` null: all legal moves of the position.
bool Starten(Sucher_t& sucher, const Stellung_t* s, Optionen_t* auftragA, const Zeitvorgabe_t* auftragB,
             Ausgabe_t* ausgabe, const Zug_t* wurzelVon, const Zug_t* wurzelBis, unsigned modus);
// Ends the worker; true when a thread existed and ended.
bool Beenden(Sucher_t& sucher);
// Stops the running search and waits for it (returns at once when idle).
void Abbrechen(Sucher_t& sucher);
// Waits in 20 ms steps while the job is held back for "ponderhit".
void AufFreigabeWarten(const Sucher_t& sucher);

} // namespace pelgrave
