#pragma once
// The result of the pawn stage, kept in the pawn and king hash tables.

#include <cstdint>

#include "board/board.h"

namespace brint {

struct PawnRecord {
    std::uint64_t check; // table key XOR weak[BLACK]
    Bitboard weak[2];    // isolated and backward pawns, [BLACK], [WHITE]
    Bitboard holes_white; // ranks 3-5 that no White pawn can ever attack
    Bitboard holes_black; // ranks 4-6 that no Black pawn can ever attack
    std::uint8_t centre_advance[2];
    std::int16_t king_danger[2];
    std::int16_t open_weakness[2];
    std::int16_t pawn_score;
    std::int16_t chain_kingside;
    std::int16_t spare1;
    std::int16_t chain_queenside;
    std::int16_t spare2;
    std::uint8_t colour_weight[4]; // Black light, White light, Black dark, White dark
    std::uint8_t pawn_files[2];
    std::uint8_t passed_files[2];
    std::uint8_t candidate_files[2];
    std::uint8_t open_files;
    std::uint8_t protected_passer; // bit 0 White, bit 1 Black
    std::uint32_t flags;           // bit 0 only Black has passers/candidates, bit 1 only White, bit 2 opposite wings
    std::uint32_t spare3;
};

static_assert(sizeof(PawnRecord) == 80, "a pawn record is one 80-byte table entry");

inline constexpr std::uint32_t ONLY_BLACK_PASSERS = 1;
inline constexpr std::uint32_t ONLY_WHITE_PASSERS = 2;
inline constexpr std::uint32_t KINGS_OPPOSITE_WINGS = 4;

// Fills a zeroed record from the board's pawns.
void evaluate_pawns(const Board& board, PawnRecord& record);

// The penalty scale of a weak pawn on an open file, White's by square; Black reads entry 63 - s.
extern const std::int32_t WEAK_SCALE[64];

} // namespace brint
