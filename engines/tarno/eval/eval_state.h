#pragma once
// What one evaluation call works on: the copied material entry, the stage
// accumulators and the pawn facts of the current pawn skeleton.

#include <cstdint>

#include "eval/material_table.h"

namespace tarno {

// Pawn facts of one pawn skeleton. Per-file 3-bit fields at bits 8 + 3 * file.
struct PawnEntry {
    std::uint32_t key;
    std::int32_t whiteOpening;
    std::int32_t blackOpening;
    std::int32_t whiteEndgame;
    std::int32_t blackEndgame;
    std::uint32_t whiteFiles;    // files with a White pawn; per file the count
    std::uint32_t blackFiles;
    std::uint32_t whiteFront;    // files with a passer; per file the most advanced rank (0 none)
    std::uint32_t blackFront;    // per file Black's most advanced rank (7 none)
    std::uint32_t whiteRear;     // files with a candidate; per file the rearmost rank (7 none)
    std::uint32_t blackRear;     // per file Black's rearmost rank (0 none)
    std::uint32_t whiteBackward; // files with a backward pawn; per file its rank
    std::uint32_t blackBackward;
};

inline constexpr int kPawnHashSize = 65536;

struct EvalCacheEntry {
    std::uint32_t k1;
    std::uint32_t k2;
    std::int32_t score;
};
inline constexpr std::uint32_t kEvalCacheSize = 87040;

// The 3-bit field of a file; files outside a..h read the none value.
inline int FileField(std::uint32_t word, int file, int none)
{
    return file < 0 || file > 7 ? none : static_cast<int>((word >> (8 + 3 * file)) & 7);
}
inline void SetFileField(std::uint32_t& word, int file, int value)
{
    word = (word & ~(7u << (8 + 3 * file))) | static_cast<std::uint32_t>(value) << (8 + 3 * file);
}
inline bool FileFlag(std::uint32_t word, int file) { return file >= 0 && file <= 7 && ((word >> file) & 1) != 0; }

struct EvalState {
    MaterialEntry material;
    bool futilityAllowed;
    std::int32_t whiteAttackDivisor;
    std::int32_t blackAttackDivisor;
    std::int32_t openingWeight;
    std::int32_t endgameWeight;
    // Full-stage accumulators.
    std::int32_t whiteOpening;
    std::int32_t whiteEndgame;
    std::int32_t blackOpening;
    std::int32_t blackEndgame;
    // Dynamic accumulators of the passed-pawn, shelter and pawn-threat stages.
    std::int32_t dynamicWhiteOpening;
    std::int32_t dynamicWhiteEndgame;
    std::int32_t dynamicBlackOpening;
    std::int32_t dynamicBlackEndgame;
    std::int32_t whiteKingPressure;
    std::int32_t blackKingPressure;
    std::int32_t emptyFiles;
    std::int32_t whitePawnCount;
    std::int32_t blackPawnCount;
    std::int32_t whitePieceMaterial;
    std::int32_t blackPieceMaterial;
    std::int32_t whiteKingSquare;
    std::int32_t blackKingSquare;
    std::int32_t whiteAttackUnits; // White's attack on the Black king
    std::int32_t blackAttackUnits;
    std::int32_t whiteShelter;
    std::int32_t blackShelter;
    std::int32_t whiteRace;
    std::int32_t blackRace;
    PawnEntry pawnScratch;
};

// (opening * phase + endgame * (64 - phase)) / 64, truncating.
inline int Weighted(const EvalState& e, int opening, int endgame)
{
    return (opening * e.material.phase + endgame * (64 - e.material.phase)) / 64;
}

} // namespace tarno
