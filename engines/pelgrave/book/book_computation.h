#pragma once
// The book computation ("--book"): a graph of positions from the start position, keyed by the
// book key, whose leaves are valued by searches of worker threads; inner nodes take their value
// by negamax and their moves get choice probabilities that steer which positions are searched
// next. The graph lives in "Buchberechnung.bin" between runs.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/position_pair.h"
#include "search/random.h"

namespace pelgrave {

constexpr const char* BuchberechnungDatei = "Buchberechnung.bin";

// Node flags.
constexpr std::uint8_t KnotenGesperrt = 1;     // on the path of the walk in progress
constexpr std::uint8_t KnotenBewertet = 2;     // `wert` is valid
constexpr std::uint8_t KnotenVollstaendig = 4; // every legal move is in `zuege`
constexpr std::uint8_t KnotenOffen = 8;        // due for analysis
constexpr std::uint8_t KnotenBearbeitet = 16;  // visited by a whole-graph walk

constexpr std::int32_t ZugAnzahlUnbekannt = 0x7fffffff;
constexpr std::uint32_t KnotenZuegeMax = 256; // more moves in a file record mean a damaged file

// One move of a node (24 bytes in the file).
struct Buchzug_t {
    std::uint64_t ziel = 0; // book key of the position it leads to
    double anteil = 0.0;    // the move's value during evaluation, then its choice probability
    Zug_t zug = 0;          // White-to-move frame
};

struct Buchknoten_t {
    std::int32_t wert = 0;      // from the side to move's view
    std::int32_t zugAnzahl = 0; // legal moves; 0 not analysed, ZugAnzahlUnbekannt not counted
    double erreichbarkeit = 0.0; // percent, not stored
    std::uint8_t status = 0;
    std::vector<Buchzug_t> zuege;
};

// A job: the position's key, whether it had no moves, the FEN of its White-to-move version.
struct Auftrag_t {
    std::uint64_t schluessel = 0;
    std::uint8_t blatt = 0;
    char fen[95] = {};
};

class Buchberechnung_t;

// A job slot handed to a worker, with the worker's result.
struct Auftragsfach_t {
    Auftrag_t auftrag;
    Buchberechnung_t* besitzer = nullptr;
    std::int32_t wert = 0;      // from the view of the side to move (White)
    Zug_t zug = 0;              // White-to-move frame, 0 none
    std::int32_t zugAnzahl = 0;
    std::uint8_t entschieden = 0; // decided without a search
};

// The search of a job: position (White to move), root moves [von, bis); best move and score out.
using Jobsuche_t = std::function<void(const Stellung_t&, const Zug_t*, const Zug_t*, Zug_t&, std::int32_t&)>;
// The engine's search with a job's budget: 1000 MB table, node-mode limits of 22,500,000,000
// remaining, 10 moves to go.
void JobSuchen(const Stellung_t& s, const Zug_t* von, const Zug_t* bis, Zug_t& zug, std::int32_t& wert);

class Buchberechnung_t {
public:
    // A new graph (the start position and its 20 children), then the file loaded and checked.
    explicit Buchberechnung_t(std::string datei = BuchberechnungDatei);
    ~Buchberechnung_t() = default; // does not save
    Buchberechnung_t(const Buchberechnung_t&) = delete;
    Buchberechnung_t& operator=(const Buchberechnung_t&) = delete;

    // The file: counter, node count, nodes in key order. Saving replaces the file only when complete.
    bool Laden();
    bool Speichern();
    // Consistency check with messages on standard error; clears stray flags and removes null and
    // duplicate moves.
    bool BaumPruefen();
    bool StellungPruefen(Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::map<std::uint64_t, std::string>& fens,
                         bool korrigieren);
    bool ZugVorhanden(std::uint64_t schluessel, Zug_t zug) const;
    // Follows a game through the graph and adds at most n new plies.
    bool PartieHinzufuegen(const char* fen, const std::vector<Zug_t>& zuege, std::int32_t n);
    void BearbeitetLoeschen();

    // A round's evaluation: draws the width, writes it, evaluates from the start position.
    void Neuberechnung();
    std::int32_t Bewerten(Buchknoten_t* knoten, double breite);
    // Removes parentless nodes and sets every node's `erreichbarkeit`.
    void ErreichbarkeitBerechnen(std::uint64_t wurzel);
    // Refills the job list and writes the size line.
    void AuftraegeFuellen();
    void OffeneSammeln(Stellungspaar_t& paar, const Zustandspaar_t& zustand);
    void BlattWaehlen(Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::int32_t stufe);
    void AuftragEinreihen(const Auftrag_t& auftrag);

    // The job maker (main thread); false only once `anhalten` is set.
    bool NaechsterAuftrag(Auftragsfach_t& fach);
    // A worker's analysis (no lock held) and its integration (inside the integration lock).
    void AuftragAnalysieren(Auftragsfach_t& fach);
    void AuftragEinarbeiten(Auftragsfach_t& fach);
    // The endless computation with `arbeiter` workers (held to 1..32); returns once `anhalten` is
    // set and the workers are idle.
    void Rechnen(int arbeiter);

    // "print": one line per leaf of the graph on standard output.
    void BaumAusgeben();
    void ZeilenAusgeben(Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::string& zeile);
    // "write": the graph as a book text file with margin B.
    bool TextSchreiben(const std::string& datei, double breite);
    bool VarianteSchreiben(std::ostream& aus, Stellungspaar_t& paar, const Zustandspaar_t& zustand, std::int32_t tiefe,
                           double breite);
    // "pgn": every game of the file (but "time" terminations) with at most n new plies.
    bool PgnEinlesen(const std::string& datei, std::int32_t n);

    Buchknoten_t* Knoten(std::uint64_t schluessel);
    std::uint64_t StartSchluessel() const { return startSchluessel_; }
    const std::string& Datei() const { return datei_; }

    std::mutex sperre; // guards everything below once workers run
    std::map<std::uint64_t, Buchknoten_t> baum;
    std::deque<Auftrag_t> auftraege; // handed out from the back
    std::int32_t ausgegeben = 0;
    bool neueRunde = true;
    std::int32_t breitenZaehler = 1234;

    Zufall_t zufall{};             // the random walks' generator (seeded with the time)
    Jobsuche_t suche = JobSuchen;  // replaced by tests
    std::atomic<bool> anhalten{false};

private:
    void StartAufbauen();
    Auftrag_t AuftragFuer(const Stellungspaar_t& paar, const Zustandspaar_t& zustand, const Buchknoten_t& knoten) const;
    void Aufnehmen(const Auftrag_t& auftrag, bool vorn);

    std::string datei_;
    std::uint64_t startSchluessel_ = 0;
    std::unordered_map<std::uint64_t, int> eingereiht_; // queued jobs per key
};

// The "--book" mode: argv[1] is "--book"; "Threads=N", "print", "write FILE [B]", "pgn FILE [n]"
// follow. Returns 0, or -1 after "Parameter error" on standard error. The computation (no further
// argument, or "Threads=N") runs until SIGINT or SIGTERM, which end it once a save in progress is
// complete.
int BuchBerechnen(int argc, const char* const argv[]);
// SIGINT and SIGTERM end the process with status 0, at once or, during a save, once the file
// is complete.
void BuchSignaleEinrichten();

} // namespace pelgrave
