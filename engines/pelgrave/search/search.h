#pragma once
// Alpha-beta search below the root and the quiescence search, on one search thread's
// own board, ply records, history tables and evaluation caches; the table is shared.

#include <atomic>
#include <cstdint>
#include <memory>

#include "bitbase/bitbase.h"
#include "eval/caches.h"
#include "search/hash_table.h"
#include "search/move_order.h"
#include "search/ply_record.h"
#include "search/split_points.h"
#include "search/time_control.h"

namespace pelgrave {

constexpr int Matt = 500000;
constexpr int MattGrenzeWert = 450000;
constexpr int PlyAnzahl = 206;
constexpr int WurzelIndex = 2; // records 0 and 1 are the root's parent and grandparent
constexpr int MaxPly = 99;

// Bitbase probe of a board without castling rights and with at most the cache's piece limit
// of men: true with the result from White's view (+1, 0, -1) when the bitbases answer.
bool BitbaseProbe(BitbaseCache_t& cache, const Stellung_t& brett, bool nurImCache, int& wert);

class Suchkern_t : public SuchThread_t {
public:
    Suchkern_t();

    // Search of record R (the caller made the move of the record before it); depth in half plies.
    int Suchen(int alpha, int beta, PlyEintrag_t* r, int tiefe, int nichtPv);
    int Ruhesuche(int alpha, int beta, PlyEintrag_t* r, int stufe);
    // Quiescence value of a position and its state, from the root record.
    int RuheBewertung(const Stellung_t& s, const StellungsInfo_t& info);
    // Static value with the endgame rules.
    int StatischeBewertung(const StellungsInfo_t& info);

    // Root set-up: the board, its state in the root's parent record, cleared records.
    void WurzelSetzen(const Stellung_t& s, const StellungsInfo_t& info);
    PlyEintrag_t* Wurzel() { return &plies[WurzelIndex]; }
    bool Abgebrochen() const;

    PlyEintrag_t plies[PlyAnzahl]{};
    std::atomic<std::uint64_t> knoten{0};
    Hashtabelle_t* tabelle = nullptr;
    std::unique_ptr<MaterialTabelle> materialTabelle = std::make_unique<MaterialTabelle>();
    std::unique_ptr<BauernTabelle> bauernTabelle = std::make_unique<BauernTabelle>();
    Historie_t historie[2];
    BitbaseCache_t bitbase;  // this thread's own cache; its loader is the search's shared cache
    int wiederholungsBoden = 0;
    int selTiefe = -1;
    const Zeitvorgabe_t* grenzen = nullptr;
    Teilungspunkte_t* teilungspunkte = nullptr;
    Teilungspunkt_t* arbeit = nullptr;
    std::atomic<std::uint64_t> geteilt{0}; // split points this thread opened
    bool istArbeiter = false;
    int arbeiterAnzahl = 0;
    std::atomic<std::uint8_t> ende{0}; // a worker leaves its loop

    // Parallel search: offer the rest of the node at `r` (true when it was searched that way),
    // search moves of the current work item, help at another split point while waiting, worker loop.
    bool TeilungspunktAnbieten(PlyEintrag_t& r, int tiefe, int alpha, int beta, int a, int b, int n, int& bester);
    void TeilungspunktSuche(PlyEintrag_t* r, Teilungspunkt_t* warten);
    bool Helfen(PlyEintrag_t* r, Teilungspunkt_t* warten);
    void ArbeiterLaufen();


    // Parts of the node search, exposed for tests.
    int Verlaengerung(const PlyEintrag_t& r, Zug_t zug, int tiefe, bool imSchach) const;
    // The in-check and check-giving rule of the extensions (0 or 1), after the move is made at `r`.
    int SchachVerlaengerung(const PlyEintrag_t& r, Zug_t zug, bool imSchach) const;
    int Reduktion(const PlyEintrag_t& r, int tiefe, int nichtPv) const;
    static int ReduktionAus(int zuege, int schlaege, int x, int tiefe);
    Zug_t TabellenVorschau(PlyEintrag_t& r, int tiefe, int beta);
    Zug_t DamenProbe(PlyEintrag_t& r);
    // Victims the quiescence search generates captures of, for a side to move not in check.
    Bitbrett RuheZiele(const StellungsInfo_t& info, int alpha, int standpat, int stufe) const;
    // The bitbase step at record R: true with the score to return.
    bool BitbaseSchritt(PlyEintrag_t& r, bool flach, int alpha, int beta, int& wert);

private:
    bool Wiederholung(const PlyEintrag_t& r) const;
};

} // namespace pelgrave
