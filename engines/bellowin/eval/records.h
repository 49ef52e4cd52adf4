// Cached evaluation records: material (by material key) and pawn structure (by pawn key).
#pragma once
#include <cstdint>

namespace bellowin {

struct MaterialRecord {
    std::int32_t material[2];  // by colour, the king's 10000 included
    std::int16_t phase;        // 0..256, 256 with all pieces
    std::uint8_t evaluator;    // 0 general, otherwise a special endgame evaluator
    std::uint8_t flags[2];     // kFlag* by colour
    std::uint8_t scale[2];     // 16 normally, 0 for a dead draw
};

constexpr std::uint8_t kFlagHasPiece = 1;      // at least one knight, bishop, rook or queen
constexpr std::uint8_t kFlagFewPieces = 2;     // at most one such piece
constexpr std::uint8_t kFlagNoAttackers = 4;   // the opponent has no queen or at most one such piece

struct PawnRecord {
    std::int16_t middle[2];  // by colour
    std::int16_t end[2];
    std::uint64_t passed;        // 64-square set
    std::uint8_t emptyFiles[2];  // bit per file without a pawn of that colour
};

}  // namespace bellowin
