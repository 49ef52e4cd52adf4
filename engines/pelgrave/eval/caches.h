#pragma once
// Material and pawn tables in front of the evaluation: what depends only on the
// material, and what depends only on the pawns. One pair per search thread.

#include <cstdint>
#include <vector>

#include "eval/value_pair.h"
#include "moves/state.h"

namespace pelgrave {

// Cumulative material values by count (the n-th piece is worth the difference of two entries).
extern const std::int32_t Materialwerte[6][11];

struct MaterialEintrag_t {
    std::uint64_t schluessel;
    std::int32_t weiss;
    std::int32_t schwarz;
    std::int32_t mittelspielGewicht; // 0..256
    std::int32_t endspielGewicht;    // 256 - middlegame weight
    std::int32_t bilanz;             // White minus Black with the imbalance correction
    Wertpaar bonus;                  // imbalance patterns and bishop pair
};

struct BauernEintrag_t {
    std::uint64_t schluessel;
    Wertpaar wert; // White minus Black
    std::uint8_t offeneLinien;
    std::uint8_t linienMitBauern;
    std::uint8_t linienOhneWeiss;
    std::uint8_t linienOhneSchwarz;
    Bitbrett vorposten[2];
    Bitbrett schwach;
    Bitbrett schwachHalboffen;
    Bitbrett freibauern;
    Bitbrett freibauernLinien; // White passers' files in the low byte, Black's in the top byte
    Bitbrett fangzone[2];      // where the other king catches the side's passers
    Bitbrett schild[2];        // pawns that count for the king shelter
};

constexpr std::size_t MaterialTabellenGroesse = 4096;
constexpr std::size_t BauernTabellenGroesse = 1024;

struct MaterialTabelle {
    std::vector<MaterialEintrag_t> eintraege = std::vector<MaterialEintrag_t>(MaterialTabellenGroesse, MaterialEintrag_t{});
};
struct BauernTabelle {
    std::vector<BauernEintrag_t> eintraege = std::vector<BauernEintrag_t>(BauernTabellenGroesse, BauernEintrag_t{});
};

const MaterialEintrag_t& MaterialEintragHolen(const StellungsInfo_t& info, const Stellung_t& s, MaterialTabelle& t);
const BauernEintrag_t& BauernEintragHolen(const StellungsInfo_t& info, BauernTabelle& t, const Stellung_t& s);

// Zone from which the defending king catches a passer (White's pawns move towards rank 8).
Bitbrett FreibauernQuadratWeiss(Bitbrett weiss, Bitbrett schwarz, Bitbrett freibauer);
Bitbrett FreibauernQuadratSchwarz(Bitbrett weiss, Bitbrett schwarz, Bitbrett freibauer);

// A king step around every square of the set, the set included.
Bitbrett KoenigsSchritt(Bitbrett b);

} // namespace pelgrave
