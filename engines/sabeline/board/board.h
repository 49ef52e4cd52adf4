#pragma once
// The global board, the stack of ply records, FEN set-up, keys, make and
// unmake, and the legality, check, repetition and material-draw tests.

#include <cstdint>
#include <string>

#include "board/tables.h"
#include "board/types.h"

namespace sabeline {

constexpr int MAX_PLY_RECORDS = 1024;
constexpr int MOVE_LIST_SIZE = 256;

constexpr int CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8;

struct Board {
    Bitboard pieces[12];
    Bitboard occupancy[2]; // by colour
    Bitboard occupied;
    Bitboard empty;
    std::uint8_t mailbox[64];
    std::int32_t ply_index;
    std::uint8_t counts[12];
    std::int32_t phase;
};

struct PlyRecord {
    std::uint64_t key;
    std::uint64_t pawn_key;
    std::uint64_t material_key;
    std::uint8_t side;
    std::uint8_t moved;
    std::uint8_t captured;
    std::uint8_t third;
    std::uint8_t ep_square;
    std::uint8_t castling;
    Move move;
    std::int32_t material_mg, material_eg;
    std::int32_t pst_mg, pst_eg;

    // Move picker state.
    std::uint8_t pick_stage;
    std::uint16_t move_count;
    std::uint16_t next_index;
    std::uint16_t bad_count;
    Move hash_move, killer1, killer2;
    Move move_list[MOVE_LIST_SIZE];
    Move bad_captures[MOVE_LIST_SIZE];

    // Filled by the evaluation: attack sets per colour and piece type, their
    // unions, the threatened pieces and the advanced passed pawns.
    Bitboard attacks[2][6];
    Bitboard attacks_all[2];
    Bitboard threatened[2];
    int advanced_passers[2];
};

extern Board board;
extern PlyRecord plies[MAX_PLY_RECORDS];

inline PlyRecord& current_record() { return plies[board.ply_index]; }
inline int side_to_move() { return current_record().side; }
inline int king_square(int color) { return lsb(board.pieces[piece_code(KING, color)]); }

void clear_board();
void set_start_position();
// Sets up a FEN position; a bad FEN is fatal.
void parse_fen(const char* text);
// Sets up a FEN position; returns -1, or for a bad FEN the index of the
// offending character (the board is then left cleared or in part).
int read_fen(const char* text);
// The text that names a bad FEN: "parse_fen(): bad FEN (pos=N)".
std::string bad_fen_text(int pos);
void compute_keys();
void compute_material();
// Key, pawn key and material signature from the board, for tests and checks.
std::uint64_t key_from_scratch();
std::uint64_t pawn_key_from_scratch();
std::uint64_t material_key_from_counts();

void make_move(Move move);
void make_null_move();
void unmake_move();
void move_piece(PlyRecord& record, int piece, int from, int to);

bool move_is_pseudo_legal(Move move);
bool attacked_by(int square, int side);
bool square_attacked(int square, int side);
bool side_in_check();
bool left_in_check();
bool is_repetition();
bool insufficient_material();
bool has_pieces(int side);
bool pawn_on_seventh(int side);

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

} // namespace sabeline
