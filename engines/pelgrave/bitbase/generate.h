#pragma once
// Retrograde generation of a bitbase file, on one thread or on a pool of workers, and the
// position rules it works with (legality, moves, moves back, promotions).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bitbase/bitbase.h"

namespace pelgrave {

// Move of the generator's own position record (signed bytes).
struct BitbaseZug_t {
    std::int8_t von, nach, stein, epNach;
    std::int8_t geschlagenStein = -1, geschlagenFeld = -1, epVor = -1;
};

// Position rules on a BitbaseStellung_t (captured pieces are absent).
bool Gueltig(const BitbaseStellung_t& st);
bool TotesRemis(const BitbaseStellung_t& st);
bool ImSchach(const BitbaseStellung_t& st, int seite);
bool IstMatt(BitbaseStellung_t& st);
// Moves of the side to move (no castling; moves into check included); returns the count.
int Zuege(const BitbaseStellung_t& st, BitbaseZug_t* zuege);
// Moves the side not to move can have made last (captures never); returns the count.
int Rueckzuege(const BitbaseStellung_t& st, BitbaseZug_t* zuege);
void ZugAusfuehren(BitbaseStellung_t& st, BitbaseZug_t& zug);
void ZugZuruecknehmen(BitbaseStellung_t& st, const BitbaseZug_t& zug);

// Work table: two bits per position (0 not a position, 1 not won, 2 undecided, 3 won).
inline int TabellenWert(const std::uint8_t* t, std::uint64_t k)
{
    return (std::atomic_ref<const std::uint8_t>(t[k / 4]).load(std::memory_order_relaxed) >> (2 * (k % 4))) & 3;
}

// Ring of position indices; an index offered to a full queue is dropped.
class IndexQueue_t {
public:
    explicit IndexQueue_t(std::uint64_t gewuenscht);
    bool Leer() const { return schreib_ == lies_; }
    bool Voll() const { return ((schreib_ + 1) & maske_) == lies_; }
    std::uint64_t Anzahl() const { return (schreib_ - lies_) & maske_; }
    bool Anbieten(std::uint64_t k);
    std::uint64_t Nehmen();

private:
    std::vector<std::uint64_t> puffer_;
    std::uint64_t schreib_ = 0, lies_ = 0, maske_ = 0;
};

// Where the generator writes its file and reads the smaller bitbases, and its streams.
struct Erzeugung_t {
    std::string ordner = ".";
    std::FILE* aus = stdout;
    std::FILE* fehler = stderr;
    int leerlaufMs = 500; // pause of a pool worker that has nothing to do
    std::uint64_t maxTabelle = std::uint64_t(1) << 33; // larger work tables are refused
};

// The answer for a pawn on its promotion row: 1 won, 0 not won, -1 no file answered.
int Umwandlung(BitbaseCache_t& cache, const BitbaseStellung_t& st, bool weissWandelt);

bool BitPruefen(const BitbaseStellung_t& name, std::uint64_t von, std::uint64_t bis, std::uint8_t* tabelle,
                BitbaseCache_t& cache, IndexQueue_t& lokal, IndexQueue_t* gemeinsam, std::mutex* sperre,
                std::FILE* fehler);
std::uint64_t Fortpflanzen(BitbaseStellung_t& st, std::uint8_t* tabelle, IndexQueue_t& lokal,
                           IndexQueue_t* gemeinsam, std::mutex* sperre);
bool Bewerten(BitbaseStellung_t& st, std::uint64_t k, std::uint8_t* tabelle, IndexQueue_t& queue);
std::uint64_t BereichDurchlaufen(const BitbaseStellung_t& name, IndexQueue_t& queue, std::uint64_t von,
                                 std::uint64_t bis, std::uint8_t* tabelle, IndexQueue_t* gemeinsam,
                                 std::mutex* sperre);

// The finished work table of a record made by AusName; empty on failure (message written).
std::unique_ptr<std::uint8_t[]> Generieren(const BitbaseStellung_t& st, const Erzeugung_t& e = {});
// NAME.abb in the folder; false (and no file) on failure.
bool ErzeugeBitbase(const std::string& name, const Erzeugung_t& e = {});
bool ErzeugeBitbaseParallel(const std::string& name, int threads, const Erzeugung_t& e = {});

} // namespace pelgrave
