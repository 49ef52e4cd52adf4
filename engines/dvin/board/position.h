#pragma once
// The position record, its per-ply state and the 32-bit move word.
// Squares run a8 = 0 ... h1 = 63; colour 1 is White, 0 Black.

#include <cstdint>

namespace dvin {

using u64 = std::uint64_t;
using u8 = std::uint8_t;
using Move = std::uint32_t;

// Piece codes: 0 empty, 1..6 white P N B R Q K, 7..12 black.
enum : int { EMPTY = 0, WP = 1, WN, WB, WR, WQ, WK, BP, BN, BB, BR, BQ, BK };

inline int move_from(Move m) { return int(m & 63); }
inline int move_to(Move m) { return int((m >> 6) & 63); }
inline int move_piece(Move m) { return int((m >> 16) & 15); }
inline int move_captured(Move m) { return int((m >> 20) & 15); }
inline int move_promotion(Move m) { return int((m >> 24) & 15); }
inline Move make_move_word(int from, int to, int piece, int captured = 0, int promotion = 0)
{
    return Move(from) | Move(to) << 6 | Move(piece) << 16 | Move(captured) << 20 | Move(promotion) << 24;
}

constexpr int STATE_RECORDS = 1024;

struct PositionState {
    u8 flags;          // 0x20 WK, 0x10 WQ, 0x80 BK, 0x40 BQ castling; 0x08 en passant, low 3 bits its file
    u8 in_check;
    std::uint16_t fifty_count;
    u64 hash_key;
    u64 pawn_key;
    Move last_move;
};

struct Position {
    u64 w_occupied, b_occupied;
    u64 occupied_rl90, occupied_rl45, occupied_rr45;
    u64 w_pawn, w_knight, w_bishop, w_rook, w_queen;
    u64 b_pawn, b_knight, b_bishop, b_rook, b_queen;
    int w_king_square, b_king_square;
    int board[64];
    int piece_count[10];  // wP bP wN bN wB bB wR bR wQ bQ
    u8 w_signature, b_signature;
    int material;
    int ply;
    int side_to_move;
    PositionState state[STATE_RECORDS];
    u64 key_history[STATE_RECORDS];
    int key_history_count;

    PositionState& current() { return state[ply]; }
    const PositionState& current() const { return state[ply]; }
};

extern Position g_position;
extern int psq_table[13][64];

// Bitboard of the men of one piece code (1..5, 7..11).
u64& piece_bits(Position& p, int code);
u64 piece_bits(const Position& p, int code);
// Index of a piece code (pawn..queen of either colour) in piece_count.
inline int count_index(int code) { return 2 * ((code - 1) % 6) + (code > 6 ? 1 : 0); }

void psq_init();
// Sets up the position from FEN text; returns nullptr, or for a text it
// cannot take the reason (the position is then left in part).
const char* position_set(Position& p, const char* text);
void makeMove(Position& p, Move m);
void Position_unmakeMove(Position& p, Move m);
void makeNullMove(Position& p);
void unmakeNullMove(Position& p);
void position_addPiece(Position& p, int code, int square);
u8 position_signature(const Position& p, int colour);
u64 position_computeKey(const Position& p);
u64 position_computePawnKey(const Position& p);
// Keeps room for the search: a game that leaves fewer than 128 free records is
// moved down to its last irreversible move (repetition answers unchanged).
void position_rebase(Position& p);

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void engine_exit();

} // namespace dvin
