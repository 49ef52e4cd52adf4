#pragma once
// One precomputed entry per combination of piece counts: imbalance, phase,
// scale factors and the endgame code.

#include <cstdint>

namespace tarno {

struct MaterialEntry {
    std::int16_t openingBalance;
    std::int16_t endgameBalance;
    std::uint8_t endgameCode; // bits 0-4 code, 0x20 Black mops up, 0x40 White mops up, 0x80 dead draw
    std::uint8_t whiteScale;  // sixteenths
    std::uint8_t blackScale;
    std::uint8_t phase;       // 0..64, 64 = opening
};
static_assert(sizeof(MaterialEntry) == 8);

inline constexpr std::uint8_t kBlackMopsUp = 0x20;
inline constexpr std::uint8_t kWhiteMopsUp = 0x40;
inline constexpr std::uint8_t kDeadDrawCode = 0x80;
inline constexpr std::uint8_t kEndgameCodeMask = 0x1f;

inline constexpr int kMaterialTableSize = 2985984;

// Phase by phase units 0..64.
extern std::uint8_t PhaseTable[65];
// Built once by BuildMaterialTable (about 24 MB on the heap).
extern const MaterialEntry* MaterialTable;

struct MaterialCounts {
    int whiteQueens, blackQueens, whiteRooks, blackRooks, whiteBishops, blackBishops;
    int whiteKnights, blackKnights, whitePawns, blackPawns;
};

// Index of the counts (queens 0..2, other pieces 0..3, pawns 0..8).
int MaterialIndex(const MaterialCounts& counts);
MaterialEntry ComputeMaterialEntry(const MaterialCounts& counts);
void BuildMaterialTable();

} // namespace tarno
