#pragma once
// UCI command interpreter: the current position, the option store, and the commands
// that drive the searcher; the reading thread keeps reading while a search runs.

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/options.h"
#include "moves/state.h"
#include "search/searcher.h"
#include "search/time_control.h"

namespace pelgrave {

// Set by "quit"; the input loop ends when it is set.
extern std::atomic<bool> QuitFlag;

class Eingabe_t {
public:
    virtual ~Eingabe_t() = default;
    virtual void HandleLine(const char* zeile) = 0;
};

struct Wartung_t;

class UciInterface_t : public Eingabe_t {
public:
    UciInterface_t(Sucher_t* suche, const OptionDef_t* definitionen, Zeitvorgabe_t* zeitvorgabe, Ausgabe_t* ausgabe);
    ~UciInterface_t() override;
    void HandleLine(const char* zeile) override;

    Optionen_t& Optionen() { return optionen_; }
    const Stellung_t& Position() const { return stellung_; }
    // Whether castling in a Chess960 game ("UCI_Chess960" on) is written as the king taking its
    // rook in every position, as UCI interfaces read it; off for the XBoard adapter, which reads
    // "O-O" and "O-O-O" after a KQkq castling field.
    void RochadeAlsKoenigSchlaegtTurm(bool an) { koenigSchlaegtTurm_ = an; }

private:
    // Stops the running search and waits until it has ended and reported its move
    // (or gives the answer a refused position owes).
    void SucheAbwarten();
    // "bestmove 0000" for an infinite or ponder go on a refused position, once.
    void OffeneAntwortGeben();
    void Position(const char* zeile);
    void Go(const char* zeile);
    void Stop();
    void Quit();
    void Perft(const char* zeile);

    Ausgabe_t* ausgabe_;
    Optionen_t optionen_;
    Zeitvorgabe_t* zeitvorgabe_;
    Stellung_t stellung_{};
    Sucher_t* suche_;
    StellungsInfo_t zustand_[2]{};
    int paritaet_ = 0;
    Zug_t zugliste_[WurzelPlatz] = {};
    bool debug_ = false;
    // The last "position" was refused: every "go" answers "bestmove 0000" until one is taken.
    bool verweigert_ = false;
    bool antwortOffen_ = false; // an infinite or ponder go on it holds its answer for "stop"
    bool koenigSchlaegtTurm_ = true;
    std::unique_ptr<Wartung_t> wartung_; // objects of the "book" and "time" commands
};

// The text at `offset` characters into `text`, or its end when the text is shorter.
const char* AbStelle(const char* text, std::size_t offset);
// Skips blanks, an optional "-", then decimal digits; no digits give 0.
std::int64_t ParseInt64(const char* text);

} // namespace pelgrave
