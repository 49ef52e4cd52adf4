#pragma once
// Moves and positions as text: three move notations, the move and FEN
// readers, principal variations and board dumps.

#include <cstdint>
#include <string>

#include "board/board.h"

namespace brint {

// Move text types.
inline constexpr int MTT_SAN = 0;        // short algebraic, needs the board
inline constexpr int MTT_LONG = 1;       // Ng1-f3, e7-e8=Q
inline constexpr int MTT_COORDINATE = 2; // g1f3, e7e8q

enum ParseError : int {
    PARSE_OK = 0,
    PARSE_EMPTY = 1,
    PARSE_FEN_INCOMPLETE = 2,
    PARSE_BAD_BOARD = 3,
    PARSE_NO_PIECE = 4,
    PARSE_SYNTAX = 10,
};

const char* error_text(int code);
inline bool is_error(int code) { return code != 0; }

char piece_letter(int code);
int piece_from_letter(char letter);

// Writes the move (at most 15 characters and a NUL); returns the length.
// An unknown type ends the program with exit code 1.
int m_sprint(int type, const Board* board, char* buffer, Move move);

// Reads a move in coordinate or short algebraic form for the side to move.
int parse_move_text(Board& board, const char* text, int* used, Move* move);

// Reads a FEN (and an optional "bm" list) into a scratch board and copies it
// to `board` only on success.
int set_board_from_fen(Board& board, const char* text, int* used, Move* best_moves = nullptr,
                       int* best_count = nullptr, int best_capacity = 0);

inline constexpr const char* kTarvelundFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0";

std::string pv_sprint(const Move* moves, int count, int type, bool numbering, const Board* board = nullptr);

// The move in long algebraic form, in the calling thread's ring of eight buffers.
const char* move_text(Move move);

void print_move_text(Move move, int type, const Board* board = nullptr);
void print_count(std::uint64_t count);

std::string board_sprint(const Board& board, bool with_bitboards);
std::string bitboard_sprint(Bitboard set);

struct CpuContext;
// Logs the search stack of one worker (worker 0 when none is given).
void stack_dump(const CpuContext* cpu, const char* function, const char* file, int line);

} // namespace brint
