#pragma once
// Bitbase files NAME.abb: the record of one position of a material distribution, its index,
// the file layout and writer, and the reader BitbaseCache_t that the search and the generator
// probe. A set bit means that White (the first side of the name) wins.

#include <atomic>
#include <cstdint>
#include <string>

#include "bitbase/block_cache.h"

namespace pelgrave {

// "-BSLTDK": letter of each kind; a captured piece keeps its slot with kind + 8.
constexpr const char* BitbaseBuchstaben = "-BSLTDK";
constexpr int Geschlagen = 8;

struct BitbaseStein_t {
    std::int32_t art;
    std::int32_t feld;
};

struct BitbaseStellung_t {
    std::int32_t amZug = 0;
    std::int32_t anzahlWeiss = 0, anzahlSchwarz = 0;
    std::int32_t bereich[3] = {};
    std::int32_t anzahl = 0;
    std::int8_t epFeld = -1;
    std::int32_t symmetrieStein = -1;
    BitbaseStein_t steine[6] = {};
    char name[7] = {};
    std::uint8_t paar[6] = {};
    std::uint64_t groesse = 0;
};

// A name is K, then that side's other pieces in the order D T L S B, then the same for Black;
// 3 to 6 letters. False (record untouched) for anything else.
bool IstBitbaseName(const char* name);
bool AusName(BitbaseStellung_t& st, const char* name);
// Kind lists are zero-terminated (king first, then falling kinds); an `ep` of 0 or less is none.
// False when the lists make no bitbase name.
bool AusListen(BitbaseStellung_t& st, int amZug, const int* artenWeiss, const int* artenSchwarz,
               const int* felderWeiss, const int* felderSchwarz, int ep);
void Gruppieren(BitbaseStellung_t& st);
std::uint64_t Index(const BitbaseStellung_t& st);
// Inverse of Index on a record made by AusName; an invalid index marks the White king captured.
void AusIndex(BitbaseStellung_t& st, std::uint64_t index);

// Reader of bitbase files with its own block cache; blocks come through `lader`.
class BitbaseCache_t {
public:
    explicit BitbaseCache_t(BitbaseCache_t* lader = nullptr);
    virtual ~BitbaseCache_t();
    BitbaseCache_t(const BitbaseCache_t&) = delete;
    BitbaseCache_t& operator=(const BitbaseCache_t&) = delete;

    // Fills the block named by its key and name from the first folder of `pfad` that has the file.
    virtual bool BlockLaden(BitbaseBlock_t& block);
    // +1 White wins, -1 Black wins, 0 neither; false when no answer is available.
    virtual bool Abfragen(const int* artenWeiss, const int* artenSchwarz, const int* felderWeiss,
                          const int* felderSchwarz, int amZug, int ep, bool nurImCache, int& ergebnis);

    bool Groesse(std::uint32_t bytes) { return BlockcacheGroesse(cache, bytes); }
    bool HatDaten() const { return cache.anzahl != 0; }
    int MaxSteine() const { return cache.maxSteine.load(std::memory_order_relaxed); }

    Blockcache_t cache;
    std::atomic<std::uint32_t> trefferZaehler{0};
    std::string pfad = ".";
    BitbaseCache_t* lader;
};

// The bit of a position: 1 or 0, or -1 when it is not available.
int BlockBit(BitbaseCache_t& c, const char* name, std::uint64_t index, bool nurImCache);

// Writes a bitbase file from the generator's two-bit table (3 won; 0 free) of `bytes` bytes,
// a whole number of 1024-byte pieces; the table's contents are used up. Goes through a
// temporary file, so a failure leaves no file of that name.
bool BitbaseSchreiben(const std::string& datei, std::uint8_t* tabelle, std::uint64_t bytes);

} // namespace pelgrave
