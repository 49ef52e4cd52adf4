#include "board/position.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "hash/hash.h"

namespace wendimor {

Position position;
std::vector<HistoryEntry> PositionHistory;
std::int32_t HistoryTable[2][64][64];
std::int32_t history_start;
const char* fen_refusal = nullptr;

namespace {

const char kPieceLetters[] = " PNBRQK";

int CodeOfLetter(char c) {
  const char* white = std::strchr("PNBRQK", c);
  if (c && white) return static_cast<int>(white - "PNBRQK") + 1;
  const char* black = std::strchr("pnbrqk", c);
  if (c && black) return -(static_cast<int>(black - "pnbrqk") + 1);
  return 0;
}

// Eight ranks of eight squares each.
bool PlacementIsWellFormed(const std::string& placement) {
  int ranks = 1, squares = 0;
  for (char c : placement) {
    if (c >= '1' && c <= '8') {
      squares += c - '0';
    } else if (c == '/') {
      if (squares != 8) return false;
      ++ranks;
      squares = 0;
    } else if (CodeOfLetter(c) != 0) {
      ++squares;
    }
    if (squares > 8 || ranks > 8) return false;
  }
  return ranks == 8 && squares == 8;
}

// Optionally signed decimal up to the first non-digit; 0 when none.
long ReadNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1000000000L) value = 1000000000L;
  }
  return negative ? -value : value;
}

bool LooksNumeric(const std::string& word) {
  std::size_t i = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
  return i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Next blank-separated word of the line starting at *p.
bool NextWord(const char*& p, std::string& word) {
  while (IsSpace(*p)) ++p;
  if (*p == '\0' || *p == '\n') return false;
  const char* start = p;
  while (*p && *p != '\n' && !IsSpace(*p)) ++p;
  word.assign(start, p);
  return true;
}

// Drops rights whose king or rook is not on its home square.
int CheckedCastling(int rights, const std::int32_t* board) {
  if (board[4] != kKing) rights &= ~(kWhiteKingSide | kWhiteQueenSide);
  if (board[7] != kRook) rights &= ~kWhiteKingSide;
  if (board[0] != kRook) rights &= ~kWhiteQueenSide;
  if (board[60] != -kKing) rights &= ~(kBlackKingSide | kBlackQueenSide);
  if (board[63] != -kRook) rights &= ~kBlackKingSide;
  if (board[56] != -kRook) rights &= ~kBlackQueenSide;
  return rights;
}

void StoreSetUpPosition() {
  ReserveHistory(position.ply);
  history_start = position.ply;
  PositionHistory[position.ply].position = position;
}

// Why the position cannot be played; null when it can.
const char* Refusal() {
  const Position& p = position;
  int white_kings = 0, black_kings = 0;
  for (int s = 0; s < 64; ++s) {
    white_kings += p.board[s] == kKing;
    black_kings += p.board[s] == -kKing;
  }
  if (white_kings != 1) return white_kings == 0 ? "no white king" : "more than one white king";
  if (black_kings != 1) return black_kings == 0 ? "no black king" : "more than one black king";
  if ((p.white_pawns | p.black_pawns) & (RankMask[0] | RankMask[7])) return "a pawn on the first or last rank";
  if (InCheck(!p.side_to_move)) return "the side not to move is in check";
  return nullptr;
}

// The square passed over counts only behind an enemy pawn that has just made
// its double step: that pawn in front of it, the square and the one behind empty.
int CheckedEnPassant(const std::string& field, int white_to_move, const std::int32_t* board) {
  char rank = white_to_move ? '6' : '3';
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] != rank) return -1;
  int square = (field[0] - 'a') + (field[1] - '1') * 8;
  int forward = white_to_move ? -8 : 8;  // towards the pawn
  if (board[square + forward] != (white_to_move ? -kPawn : kPawn)) return -1;
  if (board[square] != kEmpty || board[square - forward] != kEmpty) return -1;
  return square;
}

void SetStartPosition() {
  char start[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  ParseFen(start);
}

}  // namespace

u64& PieceSet(Position& p, int code) {
  static u64 none;
  switch (code) {
    case 1: return p.white_pawns;
    case 2: return p.white_knights;
    case 3: return p.white_bishops;
    case 4: return p.white_rooks;
    case 5: return p.white_queens;
    case -1: return p.black_pawns;
    case -2: return p.black_knights;
    case -3: return p.black_bishops;
    case -4: return p.black_rooks;
    case -5: return p.black_queens;
    default: none = 0; return none;
  }
}

void ReserveHistory(int ply) {
  std::size_t needed = static_cast<std::size_t>(ply) + 1 + kSearchPlyRoom;
  if (PositionHistory.size() < needed) PositionHistory.resize(needed);
}

void RebuildBitboards() {
  Position& p = position;
  p.white_pieces = p.black_pieces = 0;
  p.white_pawns = p.black_pawns = p.white_knights = p.black_knights = 0;
  p.white_bishops = p.black_bishops = p.white_rooks = p.black_rooks = 0;
  p.white_queens = p.black_queens = 0;
  p.diagonal_sliders = p.straight_sliders = 0;
  p.white_king_square = p.black_king_square = -1;
  for (int s = 0; s < 64; ++s) {
    int code = p.board[s];
    if (code == 0) continue;
    (code > 0 ? p.white_pieces : p.black_pieces) |= SquareMask[s];
    PieceSet(p, code) |= SquareMask[s];
    int kind = code < 0 ? -code : code;
    if (kind == kBishop || kind == kQueen) p.diagonal_sliders |= SquareMask[s];
    if (kind == kRook || kind == kQueen) p.straight_sliders |= SquareMask[s];
    if (code == kKing) p.white_king_square = s;
    if (code == -kKing) p.black_king_square = s;
  }
}

char* ParseFen(char* text) {
  std::string fields[6];
  const char* p = text;
  int count = 0;
  while (count < 4 && NextWord(p, fields[count])) ++count;
  // The clocks are optional; a word that is no number starts the rest of the line.
  for (; count < 6; ++count) {
    const char* save = p;
    if (!NextWord(p, fields[count]) || !LooksNumeric(fields[count])) {
      p = save;
      break;
    }
  }
  while (IsSpace(*p)) ++p;
  std::size_t rest_length = std::strcspn(p, "\n");
  if (rest_length > 0) {
    std::memmove(text, p, rest_length);
    text[rest_length] = '\0';
  }

  const char* malformed = count < 4                            ? "missing fields"
                          : !PlacementIsWellFormed(fields[0])   ? "a malformed board field"
                          : fields[1] != "w" && fields[1] != "b" ? "a malformed side to move"
                                                                 : nullptr;
  if (malformed != nullptr) {
    SetStartPosition();
    fen_refusal = malformed;
    return text;
  }

  Position& pos = position;
  std::memset(pos.board, 0, sizeof pos.board);
  pos.white_pawn_material = pos.black_pawn_material = 0;
  pos.white_piece_material = pos.black_piece_material = 0;

  int square = 56, rank_start = 56;
  for (char c : fields[0]) {
    if (c >= '1' && c <= '8') {
      square += c - '0';
    } else if (c == '/') {
      rank_start -= 8;
      square = rank_start;
    } else if (int code = CodeOfLetter(c)) {
      pos.board[square++] = code;
      int kind = code < 0 ? -code : code;
      if (kind == kPawn)
        (code > 0 ? pos.white_pawn_material : pos.black_pawn_material) += 100;
      else if (kind != kKing)
        (code > 0 ? pos.white_piece_material : pos.black_piece_material) += kMaterialValue[kind];
    }
  }

  pos.side_to_move = fields[1] == "w" ? 1 : 0;

  int rights = 0;
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      if (c == 'K') rights ^= kWhiteKingSide;
      if (c == 'Q') rights ^= kWhiteQueenSide;
      if (c == 'k') rights ^= kBlackKingSide;
      if (c == 'q') rights ^= kBlackQueenSide;
    }
  }
  pos.castling = CheckedCastling(rights, pos.board);

  pos.ep_square = CheckedEnPassant(fields[3], pos.side_to_move, pos.board);

  long halfmove = count > 4 ? ReadNumber(fields[4]) : 0;
  long fullmove = count > 5 ? ReadNumber(fields[5]) : 1;
  if (halfmove < 0) halfmove = 0;
  if (fullmove < 1) fullmove = 1;
  if (fullmove > kMaxFullmoveNumber) fullmove = kMaxFullmoveNumber;
  pos.halfmove_clock = static_cast<std::int32_t>(halfmove);
  pos.fullmove_number = static_cast<std::int32_t>(fullmove);
  pos.ply = pos.side_to_move ? 2 * pos.fullmove_number - 2 : 2 * pos.fullmove_number - 1;

  RebuildBitboards();
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  pos.key = ComputeKey();
  pos.pawn_key = ComputePawnKey();
  StoreSetUpPosition();

  fen_refusal = Refusal();
  if (fen_refusal != nullptr) {
    const char* why = fen_refusal;
    SetStartPosition();
    fen_refusal = why;
  }
  return text;
}

void WriteFen(char* out) {
  const Position& p = position;
  char* o = out;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      int code = p.board[8 * rank + file];
      if (code == 0) {
        ++run;
        continue;
      }
      if (run) *o++ = static_cast<char>('0' + run);
      run = 0;
      char letter = kPieceLetters[code < 0 ? -code : code];
      *o++ = code < 0 ? static_cast<char>(std::tolower(letter)) : letter;
    }
    if (run) *o++ = static_cast<char>('0' + run);
    *o++ = rank > 0 ? '/' : ' ';
  }
  *o++ = p.side_to_move == 1 ? 'w' : 'b';
  *o++ = ' ';
  if (p.castling == 0) *o++ = '-';
  if (p.castling & kWhiteKingSide) *o++ = 'K';
  if (p.castling & kWhiteQueenSide) *o++ = 'Q';
  if (p.castling & kBlackKingSide) *o++ = 'k';
  if (p.castling & kBlackQueenSide) *o++ = 'q';
  *o++ = ' ';
  if (p.ep_square == -1) {
    *o++ = '-';
  } else {
    *o++ = static_cast<char>('a' + (p.ep_square & 7));
    *o++ = static_cast<char>('1' + (p.ep_square >> 3));
  }
  std::sprintf(o, " %d %d", p.halfmove_clock, p.fullmove_number);
}

void FlipBoard() {
  Position& p = position;
  std::int32_t board[64];
  for (int s = 0; s < 64; ++s) board[s] = -p.board[FlipSquare[s]];
  std::memcpy(p.board, board, sizeof board);
  std::swap(p.white_pawn_material, p.black_pawn_material);
  std::swap(p.white_piece_material, p.black_piece_material);
  p.side_to_move ^= 1;
  int c = p.castling;
  p.castling = (c & 1) << 2 | (c & 2) << 2 | (c & 4) >> 2 | (c & 8) >> 2;
  if (p.ep_square != -1) p.ep_square ^= 56;
  RebuildBitboards();
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  p.key = ComputeKey();
  p.pawn_key = ComputePawnKey();
  StoreSetUpPosition();
}

}  // namespace wendimor
