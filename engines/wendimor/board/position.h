// The one current position, the stack of earlier positions and the FEN texts.
#pragma once

#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/tables.h"

namespace wendimor {

enum PieceCode { kEmpty = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };
enum CastlingBit { kWhiteKingSide = 1, kWhiteQueenSide = 2, kBlackKingSide = 4, kBlackQueenSide = 8 };

// Material by absolute piece code.
inline constexpr int kMaterialValue[7] = {0, 100, 300, 300, 500, 900, 10000};

inline constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Position {
  u64 key;
  u64 pawn_key;
  u64 white_pieces;
  u64 black_pieces;
  u64 white_pawns, black_pawns;
  u64 white_knights, black_knights;
  u64 white_bishops, black_bishops;
  u64 white_rooks, black_rooks;
  u64 white_queens, black_queens;
  u64 diagonal_sliders;
  u64 straight_sliders;
  std::int32_t side_to_move;  // 1 white, 0 black
  std::int32_t fullmove_number;
  std::int32_t ply;
  std::int32_t halfmove_clock;
  std::int32_t ep_square;  // -1 when none
  std::int32_t castling;
  std::int32_t white_king_square, black_king_square;
  std::int32_t board[64];
  std::int32_t white_pawn_material, black_pawn_material;
  std::int32_t white_piece_material, black_piece_material;
};

struct HistoryEntry {
  Position position;
  Move move;  // the move that produced it; not set for a set-up position
};

// Room kept above the current ply for a search.
inline constexpr int kSearchPlyRoom = 128;
inline constexpr int kMaxFullmoveNumber = 10000;

extern Position position;
// Entry i holds the position whose ply is i; grows with the game.
extern std::vector<HistoryEntry> PositionHistory;
extern std::int32_t HistoryTable[2][64][64];
// Ply of the set-up position: the first entry of PositionHistory in use.
extern std::int32_t history_start;

// Sets the position from a FEN text; an illegal or malformed one gives the
// start position and names the reason in fen_refusal (null when the FEN was
// taken). Words after the sixth field are moved to the start of text.
char* ParseFen(char* text);
extern const char* fen_refusal;
void WriteFen(char* out);
void FlipBoard();

// Recomputes bitboards and king squares from the mailbox.
void RebuildBitboards();
// Makes room in PositionHistory for entry ply plus a search above it.
void ReserveHistory(int ply);

// Bitboard of one piece code (0 and kings give none).
u64& PieceSet(Position& p, int code);

}  // namespace wendimor
