#pragma once
// Split points of the parallel search: 20 shared nodes whose remaining moves idle
// threads take one at a time, and the list of up to 32 waiting threads.
// Lock order: the table's lock before a split point's lock.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "search/ply_record.h"

namespace pelgrave {

constexpr int TeilungspunktAnzahl = 20;
constexpr int WartePlaetze = 32;
constexpr int ThreadPlaetze = 32;

struct Teilungspunkt_t {
    std::mutex sperre;
    Semaphor semaphor{1, 100};
    std::atomic<int> threads{0};
    std::atomic<std::uint8_t> frei{1};      // vacant
    std::atomic<std::uint8_t> offen{0};     // open for joining threads
    std::atomic<std::uint8_t> gestoppt{0};  // a cutoff or stop was reported
    Stellung_t kontext{};                   // the owner's position at the split node
    PlyEintrag_t* besitzerEintrag = nullptr;
    std::int32_t alpha = 0, beta = 0;
    Zug_t killer[6] = {};
    std::int32_t aktuellesAlpha = 0, alphaPlusEins = 0, besterWert = 0;
    std::int32_t selTiefe = 0;
    std::int32_t tiefenGrenze = 0;
    std::int32_t boden = 0; // the owner's repetition floor
    std::atomic<std::int32_t> tiefe{0};
    std::int32_t knotenTyp = 0;
    std::int32_t gewicht = 0;
    std::atomic<std::int32_t> maxThreads{0};
    Teilungspunkt_t* eltern = nullptr;
    std::uint64_t knoten = 0;
    SuchThread_t* plaetze[ThreadPlaetze] = {};
};

// The search's own move stages, used by NaechsterZug on the owner's record.
using ErsterZug_t = Zug_t (*)(PlyEintrag_t& eintrag, Stellung_t& stellung);
using RestErzeugen_t = void (*)(PlyEintrag_t& eintrag, Stellung_t& stellung);

struct Teilungspunkte_t {
    std::mutex sperre;
    Teilungspunkt_t punkte[TeilungspunktAnzahl];
    SuchThread_t* wartende[WartePlaetze] = {};
    std::atomic<int> wartendeAnzahl{0};
    ErsterZug_t ersterZug = nullptr;
    RestErzeugen_t restErzeugen = nullptr;
};

void TeilungspunkteAnlegen(Teilungspunkte_t& t, ErsterZug_t ersterZug, RestErzeugen_t restErzeugen);
void TeilungspunktAnlegen(Teilungspunkt_t& p);
Teilungspunkt_t* TeilungspunktWaehlen(Teilungspunkte_t& t, int tiefe);
void TeilungspunktOeffnen(Teilungspunkt_t& p, SuchThread_t& besitzer, int alpha, int beta, int aktuellesAlpha,
                          int alphaPlusEins, int besterWert, PlyEintrag_t* besitzerEintrag, int tiefe, int knotenTyp,
                          Teilungspunkt_t* eltern);
void WartendeWecken(Teilungspunkte_t& t);
void WartendenEntfernen(Teilungspunkte_t& t, SuchThread_t& thread);
Teilungspunkt_t* ArbeitSuchen(Teilungspunkte_t& t, SuchThread_t& thread);
// Call with the table's lock held.
Teilungspunkt_t* BesterTeilungspunkt(Teilungspunkte_t& t);
Teilungspunkt_t* TeilungspunktFuerThread(Teilungspunkte_t& t, const SuchThread_t& thread);
// `stapel` is the first of the joining thread's ply records; `split` receives its copy of the split ply.
bool TeilungspunktBeitreten(Teilungspunkt_t& p, SuchThread_t& thread, PlyEintrag_t* stapel, PlyEintrag_t*& split);
Zug_t NaechsterZug(Teilungspunkte_t& t, Teilungspunkt_t& p, Stellung_t& brett, PlyEintrag_t& eintrag, int& alpha,
                   int& alphaPlusEins, int& zugNummer, int& spaetZaehler);
void WertMelden(Teilungspunkt_t& p, int wert, Zug_t zug, const SuchThread_t& thread);
void TeilungspunktVerlassen(Teilungspunkt_t& p, const SuchThread_t& thread, std::uint64_t knoten, int selTiefe);
void TeilungspunktStoppen(Teilungspunkt_t& p);
void KillerUebernehmen(const Teilungspunkt_t& p, PlyEintrag_t* besitzerEintrag);
// The owner's end: wait until every thread has left (take the token and give it back),
// then (after reading the results) vacate.
void TeilungspunktAbwarten(Teilungspunkt_t& p);
void TeilungspunktRaeumen(Teilungspunkt_t& p);
void TeilungspunktFreigeben(Teilungspunkt_t& p);

} // namespace pelgrave
