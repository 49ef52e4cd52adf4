#pragma once
// The board record: bitboards, rotated occupancies, the piece array, game
// state, keys, material counters and the undo stack.

#include <cstdint>

namespace brint {

using Bitboard = std::uint64_t;
using Move = std::uint32_t;

enum Colour : int { BLACK = 0, WHITE = 1 };

enum PieceCode : int {
    EMPTY = 0,
    BPAWN = 2, WPAWN = 3, BKNIGHT = 4, WKNIGHT = 5, BBISHOP = 6, WBISHOP = 7,
    BROOK = 8, WROOK = 9, BQUEEN = 10, WQUEEN = 11, BKING = 12, WKING = 13,
};

enum PieceType : int { PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

enum CastleFlag : std::uint32_t { BKC = 1, BQC = 2, WKC = 4, WQC = 8 };

inline constexpr int piece_type(int code) { return code >> 1; }
inline constexpr int piece_colour(int code) { return code & 1; }
inline constexpr int make_piece(int type, int colour) { return 2 * type + colour; }

// Signed piece values by code (black negative).
extern const std::int32_t piece_value[16];

// Move word: to 0-5, from 6-11, piece 12-15, promotion 16-19, captured 20-23.
inline constexpr Move make_move_word(int from, int to, int piece, int promotion = 0, int captured = 0)
{
    return static_cast<Move>(to | (from << 6) | (piece << 12) | (promotion << 16) | (captured << 20));
}
inline constexpr int move_to(Move m) { return static_cast<int>(m & 63); }
inline constexpr int move_from(Move m) { return static_cast<int>((m >> 6) & 63); }
inline constexpr int move_piece(Move m) { return static_cast<int>((m >> 12) & 15); }
inline constexpr int move_promotion(Move m) { return static_cast<int>((m >> 16) & 15); }
inline constexpr int move_captured(Move m) { return static_cast<int>((m >> 20) & 15); }

inline constexpr Move NULL_MOVE = 0;
inline constexpr Move EMPTY_MOVE = 1;
inline constexpr Move WHITE_CASTLE_KING_SIDE = 53510;  // e1g1
inline constexpr Move WHITE_CASTLE_QUEEN_SIDE = 53506; // e1c1
inline constexpr Move BLACK_CASTLE_KING_SIDE = 53054;  // e8g8
inline constexpr Move BLACK_CASTLE_QUEEN_SIDE = 53050; // e8c8

// One made move and the state it replaced, as 32-bit words.
struct UndoEntry {
    std::uint32_t move;
    std::uint32_t ep_square;
    std::uint32_t half_moves;
    std::uint32_t castle;
    std::uint32_t hash_low;
    std::uint32_t hash_high;
    std::uint32_t pawn_low;
    std::uint32_t pawn_high;
};

// Game plies the front end may play; the rest of the stack is the search line.
inline constexpr int kMaxGamePlies = 4096;
inline constexpr int kUndoEntries = kMaxGamePlies + 256;

struct Board {
    Bitboard pieces[16];
    Bitboard all_pieces;
    Bitboard all_pawns;
    Bitboard rq_pieces[2];
    Bitboard bq_pieces[2];
    Bitboard rot_90;
    Bitboard a1h8_diag;
    Bitboard h1a8_diag;
    Bitboard rot0_x;
    Bitboard rot90_x;
    Bitboard a1h8_x;
    Bitboard h1a8_x;
    Bitboard a1h8_p;
    Bitboard h1a8_p;
    Bitboard rot0_p;
    Bitboard rot90_p;
    std::int32_t square[64];
    std::int32_t king_square[3];
    std::int32_t turn;
    std::int32_t ep_square;
    std::int32_t half_moves;
    std::uint32_t castle;
    std::uint64_t hash_key;
    std::uint64_t pawn_key;
    std::int32_t pawn_count[2];
    std::int32_t minor_count[2];
    std::int32_t major_count[2];
    std::int32_t piece_count[2];
    std::int32_t mat_balance;
    std::int32_t move_number;
    std::int32_t stack_pos;
    UndoEntry undo[kUndoEntries];
};

// The start position, stack empty.
void set_start_position(Board& board);

// Recomputes every bitboard, the king squares, counters, mat_balance and both
// keys from square[], turn, ep_square and castle.
void rebuild_board(Board& board);

} // namespace brint
