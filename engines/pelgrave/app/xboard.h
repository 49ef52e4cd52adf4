#pragma once
// XBoard front end: keeps its own copy of the game, clocks and modes, and translates each XBoard
// command into UCI command lines that its queue hands to the UCI interpreter. The engine's move
// comes back through the XBoard output, which calls MotorzugGespielt under Sperre().

#include <cstdint>
#include <mutex>
#include <string>

#include "app/uci.h"
#include "app/xboard_queue.h"
#include "moves/state.h"

namespace pelgrave {

class Optionen_t;
class XBoardAusgabe_t;

class XBoardInterface_t : public Eingabe_t {
public:
    // One time-control period; moves 0 = all remaining moves, -1 = not used.
    struct Periode_t {
        std::int32_t zuege;
        double basis;     // ms
        double inkrement; // ms
    };

    // `uci` receives the translated commands on the queue thread; `optionen` are its option
    // values ("NoOutput", "Resign").
    XBoardInterface_t(Eingabe_t* uci, Optionen_t* optionen, XBoardAusgabe_t* ausgabe);
    ~XBoardInterface_t() override;

    void HandleLine(const char* zeile) override;

    // Used by the output's BesterZug, which holds Sperre() around them.
    std::mutex& Sperre() { return sperre_; }
    // Whether the search with this number (see XBoardAusgabe_t::SucheBeginnt) may still play.
    bool SucheGueltig(std::uint32_t nummer) const { return nummer != 0 && nummer == gueltigeSuche_; }
    void RemisAnbietenFaellig();
    void MotorzugGespielt(Zug_t zug, Zug_t ponder);
    // The engine's search ended without a move (the game is over): a held-back pong is due.
    void OhneZugBeendet();
    // Prints the result line and answers true when the game has ended on the board.
    bool SpielEndeTesten();

    // Clock rules. Moves to go (0 none) and the current period.
    std::int32_t ZuegeBisKontrolle(bool ponder, int* periode) const;
    // Milliseconds credited after the engine's move (before it is appended).
    std::int64_t Zeitgutschrift() const;
    // Prints "resign" and answers true when the engine gives up.
    bool AufgebenWennVerloren();

    // State, read by tests.
    const Periode_t& Periode(int i) const { return perioden_[i]; }
    std::int64_t Restzeit() const { return restzeit_; }
    const std::string& Zugliste() const { return zugliste_; }
    const Stellung_t& Brett() const { return brett_; }
    bool BrettVerweigert() const { return verweigert_; }
    XboardUciQueue_t& Warteschlange() { return queue_; }

private:
    bool Befehl(const char* wort, const char* zeile);
    void Uci(const std::string& befehl);
    void Drucken(const std::string& zeile);
    void Fehler(const char* art, const char* detail);
    void Gedruckt(const char* zeile);

    void SpielZuruecksetzen();
    void StillStoppen();
    void PositionSenden(const char* zusatz);
    void DenkenStarten(const char* ponderText);
    void AnalyseStarten();
    void SuchStartMelden(const char* ponderText, bool analyse);
    bool Ziehen(Zug_t zug);
    void BrettNeuAufbauen();
    // In a Chess960 game the board's castling is written "O-O"/"O-O-O" even from standard squares.
    void Chess960Markieren();

    void Protover(const char* zeile);
    void Gegnerzug(const char* zeile);
    void Level(const char* zeile);
    void Zuruecknehmen(bool zweiHalbzuege);
    void BrettSetzen(const char* zeile);
    void Hinweis();
    void Ping(const char* zeile);
    void PongNachholen();
    void WertMerken();

    std::mutex sperre_;
    Eingabe_t* uci_;
    Optionen_t* optionen_;
    XBoardAusgabe_t* ausgabe_;
    XboardUciQueue_t queue_;

    Stellung_t brett_{};
    StellungsInfo_t zustand_[2]{};
    int index_ = 0;
    Zug_t hinweisZug_ = 0;
    std::string startText_ = "startpos";
    std::string zugliste_; // 6 characters a ply
    Periode_t perioden_[3]{};
    std::int64_t restzeit_ = 300000;
    std::int64_t zeitstempel_ = 0;
    std::int64_t zugzeit_ = -1;
    std::int32_t tiefenGrenze_ = -1;
    bool force_ = false;
    bool analyse_ = false;
    bool ponderErlaubt_ = false;
    bool pondern_ = false;
    bool eigeneSuche_ = false;
    bool remisAngeboten_ = false;
    bool motorWeiss_ = false;
    bool beendet_ = false;
    // A refused "setboard": nothing is searched, hinted or played until "new" or a valid board.
    bool verweigert_ = false;
    bool chess960_ = false; // "variant fischerandom" since the last "new"
    std::string pong_;
    std::int32_t protokoll_ = 1;
    int werte_[4] = {};
    int werteAnzahl_ = 0;
    std::int32_t remisZaehler_ = 0;
    std::uint32_t suchZaehler_ = 0;
    std::uint32_t gueltigeSuche_ = 0; // number of the search whose move is played, 0 none
};

} // namespace pelgrave
