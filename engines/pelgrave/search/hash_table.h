#pragma once
// Transposition table shared by all search threads without locks: buckets of four
// 16-byte entries, a 4-bit generation, mate scores stored relative to the node.

#include <cstdint>
#include <memory>

namespace pelgrave {

// Unpacked entry.
struct TabellenSatz_t {
    std::int32_t wert;
    std::int32_t tiefe;    // 13 bits stored
    std::int32_t zusatz;   // 7 bits stored as 127 - zusatz
    std::int32_t grenze;   // bits 13..14 as they stand
    std::int32_t zug;      // 16-bit move word
    std::int32_t kennbits; // bits 11..12 as they stand
};

class Hashtabelle_t {
public:
    // Plain words in a zeroed block; every thread reads and writes them through
    // relaxed atomic references.
    struct Eintrag {
        std::uint64_t schluessel;
        std::uint64_t daten;
    };
    struct Freigabe {
        void operator()(Eintrag* block) const;
    };

    Hashtabelle_t() = default;
    Hashtabelle_t(const Hashtabelle_t&) = delete;
    Hashtabelle_t& operator=(const Hashtabelle_t&) = delete;

    // Sets the size in bytes (at least 1,600); the same size again does nothing.
    void Groesse(std::uint32_t bytes);
    void Leeren();
    void NeueSuche() { generation_ = (generation_ + 1) & 15; }
    bool Lesen(std::uint64_t schluessel, int ply, TabellenSatz_t& satz);
    void Schreiben(std::uint64_t schluessel, int ply, const TabellenSatz_t& satz);
    // Entries of the current generation per thousand.
    int Fuellung() const;

    std::uint32_t Anzahl() const { return anzahl_; }
    std::uint32_t GroesseBytes() const { return groesse_; }
    std::uint32_t Generation() const { return generation_; }
    const Eintrag* Eintraege() const { return eintraege_.get(); }
    static std::uint32_t AnzahlFuer(std::uint32_t bytes) { return (bytes < 1600 ? 1600 : bytes) / 16 - 4; }

    // Packing of a record with a generation; unpacking without the ply adjustment.
    static std::uint64_t Packen(const TabellenSatz_t& satz, std::uint32_t generation);
    static TabellenSatz_t Entpacken(std::uint64_t daten);

private:
    std::unique_ptr<Eintrag[], Freigabe> eintraege_;
    std::uint32_t anzahl_ = 0;
    std::uint32_t groesse_ = 0;
    std::uint32_t generation_ = 0;
};

// Replacement order: true when the first data word is worth more than the second.
inline bool ErsetztSpaeter(std::uint32_t datenA, std::uint32_t datenB)
{
    return (datenA & 0x0ffff7f0u) > (datenB & 0x0ffff7f0u);
}

} // namespace pelgrave
