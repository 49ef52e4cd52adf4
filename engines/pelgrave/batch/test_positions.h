#pragma once
// "--Testpos CONTROLFILE": positions sampled from the games of a PGN file, each scored by a
// quiescence search and by a fixed-size search on one of eight workers, are appended to a
// results file as "%8ld%8ld%3d %s" (quiescence score, search score, game result from the side
// to move's view, FEN). The control file names the results file, the count of games to skip
// and the PGN file; after each written line it is rewritten with that line's game number.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/options.h"
#include "book/pgn.h"
#include "moves/state.h"
#include "book/book_search.h"

namespace pelgrave {

class Suche_t;

constexpr int TestposFenGroesse = 152;

// How a run searches; the tool's own values by default.
struct TestposEinstellung_t {
    Buchsuche_t vorgabe;     // 10 MB tables, no book, a clock of 10,000,000 nodes with 4 moves to go
    int arbeiter = 8;
    std::FILE* aus = stdout; // the per-game lines
    TestposEinstellung_t();
};

struct Testauftrag_t {
    Stellung_t stellung{};
    std::int32_t rohErgebnis = 0;
    std::int32_t ruhewert = 0;
    std::int32_t partie = 0;
    const std::string* steuerdatei = nullptr;
    const std::string* pgndatei = nullptr;
    const std::string* ergebnisdatei = nullptr;
    char fen[TestposFenGroesse] = {};
    std::int32_t suchwert = 0;
    std::int32_t ergebnis = 0; // +1 the side to move won, -1 it lost, 0 draw
    const TestposEinstellung_t* einstellung = nullptr;
};

struct Testlauf_t {
    explicit Testlauf_t(const TestposEinstellung_t& e);
    ~Testlauf_t();

    const TestposEinstellung_t& einstellung;
    std::string steuerdatei;
    std::string ergebnisdatei;
    std::string pgndatei;
    std::unique_ptr<PgnLeser_t> pgnLeser;
    std::int32_t partie = 0;
    std::unordered_set<std::uint64_t> bekannt;
    Optionen_t optionen{EngineOptionen};
    std::unique_ptr<Suche_t> suche; // quiescence scores
    Stellung_t stellung{};
    StellungsInfo_t zustand[2]{};
    int paritaet = 0;
    std::vector<Zug_t> zuege;
    int ergebnis = KeinErgebnis;
    std::size_t naechster = 0;
};

// The whole run; returns when the PGN file is exhausted.
void TestpositionenLaufen(const std::string& steuerdatei, const TestposEinstellung_t& e = {});
// Producer: the next sampled position; false at the end of the PGN file.
bool NaechsteTestposition(Testlauf_t& lauf, Testauftrag_t& auftrag);
// Work step on a worker: the search score and, when it is written, the FEN.
void TestpositionBewerten(Testauftrag_t& auftrag);
// Merge step under the queue's result lock: control file and results line.
void TestergebnisSchreiben(std::FILE* ergebnisse, const Testauftrag_t& auftrag);

} // namespace pelgrave
