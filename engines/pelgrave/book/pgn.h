#pragma once
// PGN reader: one game per call, its tag pairs and its moves (read as SAN on a position played
// along). The first error ends the file, with a message giving the file, line and column.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/types.h"

namespace pelgrave {

enum PgnToken : int {
    Zeichenkette = 0,
    Zahl = 1,
    Punkt = 2,
    Stern = 3,
    KlammerAuf = 4,
    KlammerZu = 5,
    EckigAuf = 6,
    EckigZu = 7,
    Nag = 8,
    Symbol = 9,
    Dateiende = 10,
};

// Result codes of NaechstePartie.
enum PartieErgebnis : int { WeissGewinnt = 0, SchwarzGewinnt = 1, Remis = 2, KeinErgebnis = 3 };

using PgnTags = std::map<std::string, std::string>;

class PgnLeser_t {
public:
    explicit PgnLeser_t(const std::string& dateiname);
    PgnLeser_t(const PgnLeser_t&) = delete;
    PgnLeser_t& operator=(const PgnLeser_t&) = delete;

    bool Offen() const { return datei_.is_open(); }
    PgnToken NaechstesToken();
    // One game; false at the end of the file or on an error (then reported).
    bool PartieLesen(std::vector<Zug_t>& zuege, PgnTags& tags);
    bool TagsPruefen(const PgnTags& tags);
    void FehlerMelden(const std::string& meldung);

    const std::string& Text() const { return text_; }
    std::int32_t zeile = 1;
    std::int32_t spalte = 0;

private:
    bool NaechstesZeichen();
    bool Gut() const { return datei_.good(); }

    std::ifstream datei_;
    std::string dateiname_;
    std::string text_;
    int zeichen_ = -1;
};

// Reads games until one passes the rating filter (neither rating below -1); fills the outputs
// given. False at the end of the file or on an error.
bool NaechstePartie(PgnLeser_t& leser, std::vector<Zug_t>& zuege, PgnTags* tags, int* ergebnis, std::string* fen,
                    int* weissElo, int* schwarzElo);

} // namespace pelgrave
