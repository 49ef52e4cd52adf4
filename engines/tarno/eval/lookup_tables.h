#pragma once
// Small bit patterns (attacker bytes, material classes, file masks) turned
// into evaluation numbers by table lookup.

#include <cstdint>

namespace tarno {

extern std::uint8_t AttackerKindsBonus[256];      // by one side's attacker byte
extern std::uint8_t KingAttackDivisorTable[128];  // by material class
extern std::uint8_t PieceMaterialTable[128];      // by material class
extern std::int8_t LowestBit[256];                // -1 for 0
extern std::int8_t HighestBit[256];               // -1 for 0
extern std::uint8_t BitCount[256];
extern std::uint8_t PawnCentreFile[256];          // by file mask
extern std::int32_t PassedKingFile[512];          // i * 64 + j * 8 + k
extern std::int32_t PassedKingFileEnding[512];
extern std::uint8_t PawnThreatTable[65536][4];    // L(White), L(Black), T(White), T(Black)
extern std::uint8_t KingZoneWeight[65536][2];     // by low 16 attack bits, then side

// Fills the tables above (part of InitEvaluationTables, before the material table).
void BuildLookupTables();

} // namespace tarno
