#pragma once
// Basic types of the board: squares, bitboards, piece codes and the move word.

#include <bit>
#include <cstdint>

namespace sabeline {

using Bitboard = std::uint64_t;
using Move = std::uint32_t;

// Squares a1 = 0 ... h8 = 63; square = 8 * rank + file.
constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
constexpr Bitboard bit(int sq) { return Bitboard{1} << sq; }

inline int lsb(Bitboard b) { return std::countr_zero(b); }
inline int pop_lsb(Bitboard& b)
{
    int sq = std::countr_zero(b);
    b &= b - 1;
    return sq;
}
inline int popcount(Bitboard b) { return std::popcount(b); }

enum Color : int { WHITE = 0, BLACK = 1 };

// Piece types; a piece code is 2 * type + colour.
enum PieceType : int { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5 };

enum PieceCode : int {
    WP = 0, BP = 1, WN = 2, BN = 3, WB = 4, BB = 5,
    WR = 6, BR = 7, WQ = 8, BQ = 9, WK = 10, BK = 11,
    NO_PIECE = 15
};

constexpr int piece_code(int type, int color) { return 2 * type + color; }
constexpr int type_of(int piece) { return piece >> 1; }
constexpr int color_of(int piece) { return piece & 1; }

constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xFFULL;
constexpr Bitboard RANK_2 = RANK_1 << 8;
constexpr Bitboard RANK_3 = RANK_1 << 16;
constexpr Bitboard RANK_6 = RANK_1 << 40;
constexpr Bitboard RANK_7 = RANK_1 << 48;
constexpr Bitboard RANK_8 = RANK_1 << 56;

// The move word: from-square bits 0-5, promotion flag bit 7, to-square bits
// 8-13, promotion piece bits 14-15 (0 knight, 1 bishop, 2 rook, 3 queen) and
// an ordering score in bits 16-31. 0 is "no move" (and the null move).
constexpr Move PROMOTION_FLAG = 0x80;
constexpr int PROMO_KNIGHT = 0, PROMO_BISHOP = 1, PROMO_ROOK = 2, PROMO_QUEEN = 3;

constexpr int move_from(Move m) { return static_cast<int>(m & 63); }
constexpr int move_to(Move m) { return static_cast<int>((m >> 8) & 63); }
constexpr bool move_is_promotion(Move m) { return (m & PROMOTION_FLAG) != 0; }
constexpr int move_promo_index(Move m) { return static_cast<int>((m >> 14) & 3); }
// The piece type a promotion index stands for.
constexpr int promo_type(int index) { return KNIGHT + index; }
constexpr Move move_low(Move m) { return m & 0xFFFF; }
constexpr int move_score(Move m) { return static_cast<int>(m >> 16); }

constexpr Move make_move_word(int from, int to) { return static_cast<Move>(from | (to << 8)); }
constexpr Move make_promotion(int from, int to, int index)
{
    return static_cast<Move>(from | (to << 8)) | PROMOTION_FLAG | (static_cast<Move>(index) << 14);
}
// Packs an ordering score, clamped to 0..32767 so that moves compare as
// signed 32-bit integers by score.
constexpr Move with_score(Move m, int score)
{
    if (score < 0)
        score = 0;
    if (score > 32767)
        score = 32767;
    return move_low(m) | (static_cast<Move>(score) << 16);
}

} // namespace sabeline
