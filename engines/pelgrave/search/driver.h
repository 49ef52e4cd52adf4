#pragma once
// The engine's search object: options and table at search start, book hook, iterative
// deepening with the time net, the root search with aspiration windows and MultiPV,
// and the best-move report.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "book/book_file.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/time_net.h"

namespace pelgrave {

struct WurzelZug_t {
    Zug_t zug = 0;
    std::int32_t wert = 0;
    std::int32_t tiefe = 0;
    std::int32_t grenze = 0;
    std::uint64_t knoten = 0;
};

// Root order: exact before not, higher score, greater depth, more nodes, smaller move.
bool WurzelVorher(const WurzelZug_t& a, const WurzelZug_t& b);

class Suche_t : public Sucher_t {
public:
    Suche_t();
    ~Suche_t() override;
    void Freigeben() override;
    void Suche() override;
    // Hash table (cleared on "Clear Hash"), worker threads and bitbase caches from the
    // options; sizes that do not change cost nothing.
    void TabellenEinrichten(Optionen_t& optionen) override;

    // Root search of one iteration at depth d around the centre g; the best move is left in the root record.
    int Wurzelsuche(int d, int g);
    // The principal variation from move m (at least m itself, at most 100 moves).
    int Hauptvariante(Zug_t m, Zug_t* zuege);
    Zug_t Ponderzug(Zug_t m);
    // The book probe at the root position (kern.brett).
    virtual bool BuchzugWaehlen(const std::string& datei, Zug_t& zug, Zug_t& ponder);
    // The engine's book, loaded on the first probe and again for another "BookFile".
    Buchdatei_t buch;

    Hashtabelle_t tabelle;
    BitbaseCache_t bitbaseGemeinsam; // loads the blocks of every search thread's own cache
    Teilungspunkte_t teilungspunkte;
    Suchkern_t kern;
    Zeitnetz_t zeitnetz;
    std::vector<WurzelZug_t> wurzelListe;
    int multiPv = 1;
    int multiPvRand = 0;
    int letzterWert = 0;
    Zug_t letzterZug = 0, letzterPonder = 0;
    // The first move of the last line 1 shown (single line or row 1): with several lines, the move played.
    Zug_t gezeigterZug = 0;
    std::atomic<std::uint8_t> weiter{0};  // the last iteration test said "go on"
    std::atomic<Zug_t> wurzelZug{0};      // the root's best move, for "ponderhit" on the protocol thread
    std::uint8_t eroeffnung = 1;
    int iterationen = 0;                  // iterations run by the last search

    // Worker threads of the parallel search (NumberOfProcessors - 1 of them).
    struct Arbeiter_t {
        Suchkern_t kern;
        std::thread thread;
    };
    void ArbeiterAnpassen(int anzahl);
    // Bitbase caches of all search threads from "BitbaseCache" megabytes and the folder text.
    void BitbaseEinrichten(std::uint64_t bytes, int prozessoren, const std::string& pfad);
    std::uint32_t BitbaseTreffer() const;
    int ArbeiterAnzahl() const { return int(arbeiter_.size()); }

private:
    std::vector<std::unique_ptr<Arbeiter_t>> arbeiter_;
    void HauptvarianteMelden(Zug_t m, int wert, int tiefe, bool unterdruecken);
    // Prints the exact root records as several lines and returns the index of the first record
    // not yet searched at depth d. Before the iteration's end (`ende`) the rows may be held back
    // until more moves are searched; `offen` tells whether they were.
    int MultiPvMelden(int d, bool ende, bool& offen);
    std::int64_t Vergangen() const;
    int WurzelVerlaengerung(Zug_t zug, int tiefe, bool imSchach) const;
};

} // namespace pelgrave
