#include "board.h"

#include <cstring>

#include "gen_move.h"

namespace oskal {

const std::int32_t kMaterial[8] = {0, 0, 0, 1, 320, 336, 512, 1008};
const std::uint32_t kCountWord[8] = {0, 0, 0x1, 0x1, 0x1000101, 0x1001001, 0x1010001, 0x1100001};

namespace {

std::uint8_t PieceFromLetter(char c) {
  switch (c) {
    case 'P': return kWPawn;
    case 'N': return kWKnight;
    case 'B': return kWBishop;
    case 'R': return kWRook;
    case 'Q': return kWQueen;
    case 'K': return kWKing;
    case 'p': return kBPawn;
    case 'n': return kBKnight;
    case 'b': return kBBishop;
    case 'r': return kBRook;
    case 'q': return kBQueen;
    case 'k': return kBKing;
    default: return kEmpty;
  }
}

void ToggleKeys(TBoard& b, int s, std::uint8_t code) {
  b.keyLow ^= KeyLow(s, code);
  b.keyHigh ^= KeyHigh(s, code);
  if (code & kPawnBits) {
    b.pawnKeyLow ^= KeyLow(s, code);
    b.pawnKeyHigh ^= KeyHigh(s, code);
  }
}

void SetListSlot(std::uint8_t* list, int from, int to) {
  for (int i = 0; i < 16 && list[i] != kBorder; ++i) {
    if (list[i] == from) {
      list[i] = static_cast<std::uint8_t>(to);
      return;
    }
  }
}

std::uint32_t Nibble(int n) { return 1u << (4 * n); }

void MoveLinePiece(std::uint32_t& files, std::uint32_t& ranks, int f, int t) {
  files = files - Nibble(f & 7) + Nibble(t & 7);
  ranks = ranks - Nibble(f >> 4) + Nibble(t >> 4);
}

void MoveRook(TBoard& b, int f, int t, std::uint32_t& files, std::uint32_t& ranks, std::uint8_t* list) {
  std::uint8_t rook = b.at(f);
  ToggleKeys(b, f, rook);
  b.at(f) = kEmpty;
  ToggleKeys(b, t, rook);
  b.at(t) = rook;
  SetListSlot(list, f, t);
  MoveLinePiece(files, ranks, f, t);
  b.halfMoves = 0;
}

// Adds (sign 1) or takes away (sign -1) a man of a kind on square s in the
// side's material, counts and line-piece nibbles.
void CountMan(TBoard& b, bool black, int kind, int s, int sign) {
  (black ? b.blackMaterial : b.whiteMaterial) += sign * kMaterial[kind];
  std::uint32_t& counts = black ? b.blackCounts : b.whiteCounts;
  counts = sign > 0 ? counts + kCountWord[kind] : counts - kCountWord[kind];
  if (kind == kRook || kind == kQueen) {
    std::uint32_t& files = black ? b.blackFiles : b.whiteFiles;
    std::uint32_t& ranks = black ? b.blackRanks : b.whiteRanks;
    files = sign > 0 ? files + Nibble(s & 7) : files - Nibble(s & 7);
    ranks = sign > 0 ? ranks + Nibble(s >> 4) : ranks - Nibble(s >> 4);
  }
}

// Removes a man from the side's list, material, counts and keys.
void RemoveMan(TBoard& b, int s, bool black) {
  std::uint8_t x = b.at(s);
  ToggleKeys(b, s, x);
  SetListSlot(black ? b.blackList : b.whiteList, s, kSlotEmpty);
  CountMan(b, black, Kind(x), s, -1);
  b.at(s) = kEmpty;
}

}  // namespace

void ComputeBoardState(TBoard& b) {
  b.keyLow = b.keyHigh = b.pawnKeyLow = b.pawnKeyHigh = 0;
  b.whiteMaterial = b.blackMaterial = 0;
  b.whiteCounts = b.blackCounts = 0;
  b.whiteFiles = b.whiteRanks = b.blackFiles = b.blackRanks = 0;
  b.whiteKing = b.blackKing = 0;
  std::memset(b.whiteList, kBorder, 16);
  std::memset(b.blackList, kBorder, 16);
  int nw = 0, nb = 0;
  for (int i = 0; i < 64; ++i) {
    int s = Square16(i);
    std::uint8_t c = b.at(s);
    if (c == kEmpty) continue;
    int k = Kind(c);
    ToggleKeys(b, s, c);
    CountMan(b, IsBlack(c), k, s, 1);
    if (IsWhite(c)) {
      if (k == kKing) b.whiteKing = s;
      else if (nw < 15) b.whiteList[nw++] = static_cast<std::uint8_t>(s);
    } else if (k == kKing) {
      b.blackKing = s;
    }
  }
  for (int i = 63; i >= 0; --i) {
    int s = Square16(i);
    std::uint8_t c = b.at(s);
    if (c != kEmpty && IsBlack(c) && Kind(c) != kKing && nb < 15) b.blackList[nb++] = static_cast<std::uint8_t>(s);
  }
}

bool SetupFromFen(TBoard& board, const std::string& input, bool& whiteToMove) {
  std::string text = input.size() < 12 ? std::string(kStartFen) : input;
  TBoard b;
  std::memset(&b, 0, sizeof b);
  b.enPassant = kNoEnPassant;
  std::memset(b.squares, kBorder, sizeof b.squares);
  for (int i = 0; i < 64; ++i) b.at(Square16(i)) = kEmpty;

  int cursor = 56;
  int file = 0, slashes = 0;  // eight ranks of eight squares, seven "/" between them
  std::size_t pos = 0;
  bool reachedBlank = false;
  for (; pos + 1 < text.size(); ++pos) {
    char c = text[pos];
    if (c == ' ') {
      reachedBlank = true;
      break;
    }
    if (c == '/') {
      if (file != 8 || ++slashes > 7) return false;
      cursor -= 16;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      cursor += c - '0';
      file += c - '0';
    } else if (std::uint8_t p = PieceFromLetter(c)) {
      if (cursor < 0 || cursor > 63 || file >= 8) return false;
      b.at(Square16(cursor)) = p;
      ++cursor;
      ++file;
    }
    if (cursor < 0 || cursor > 64 || file > 8) return false;
  }
  if (!reachedBlank || slashes != 7 || file != 8) return false;
  bool white = true;
  if (text.size() - pos - 1 >= 4) {
    ++pos;
    char side = text[pos];
    if (side != 'w' && side != 'b') return false;
    white = side == 'w';
    pos += 2;
  } else {
    pos = text.size();
  }
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == 'K') b.castling |= kWhiteShort;
    else if (c == 'Q') b.castling |= kWhiteLong;
    else if (c == 'k') b.castling |= kBlackShort;
    else if (c == 'q') b.castling |= kBlackLong;
    else break;
  }
  while (pos < text.size() && text[pos] != ' ') ++pos;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos + 1 < text.size() && text[pos] >= 'a' && text[pos] <= 'h' && text[pos + 1] >= '1' && text[pos + 1] <= '8') {
    int file = text[pos] - 'a', rank = text[pos + 1] - '1';
    int e = rank * 16 + file;
    // Kept only where a double step just landed in front of it.
    // and the square it came from is empty too.
    if (white && rank == 5 && b.at(e) == kEmpty && b.at(e + 16) == kEmpty && b.at(e - 16) == kBPawn) b.enPassant = e;
    if (!white && rank == 2 && b.at(e) == kEmpty && b.at(e - 16) == kEmpty && b.at(e + 16) == kWPawn) b.enPassant = e;
  }
  // A castling right counts only with its king and rook at home.
  if (b.at(4) != kWKing || b.at(7) != kWRook) b.castling &= ~kWhiteShort;
  if (b.at(4) != kWKing || b.at(0) != kWRook) b.castling &= ~kWhiteLong;
  if (b.at(116) != kBKing || b.at(119) != kBRook) b.castling &= ~kBlackShort;
  if (b.at(116) != kBKing || b.at(112) != kBRook) b.castling &= ~kBlackLong;

  // Only positions the record and the generators can hold.
  int kings[2] = {0, 0}, men[2] = {0, 0};
  for (int i = 0; i < 64; ++i) {
    int s = Square16(i);
    std::uint8_t c = b.at(s);
    if (c == kEmpty) continue;
    int side01 = IsBlack(c) ? 1 : 0;
    if (Kind(c) == kKing) ++kings[side01];
    else ++men[side01];
    if (Kind(c) == kPawn && (i < 8 || i >= 56)) return false;
  }
  if (kings[0] != 1 || kings[1] != 1 || men[0] > 15 || men[1] > 15) return false;
  ComputeBoardState(b);
  if (white ? IsAttacked(b, b.blackKing, false, true) : IsAttacked(b, b.whiteKing, false, false)) return false;
  board = b;
  whiteToMove = white;
  return true;
}

void MakeMove(TBoard& b, std::uint32_t move) {
  int f = MoveFrom(move), t = MoveTo(move);
  std::uint8_t p = b.at(f);
  std::uint8_t x = b.at(t);
  bool black = IsBlack(p);
  std::uint8_t* ownList = black ? b.blackList : b.whiteList;
  b.enPassant = kNoEnPassant;
  ++b.halfMoves;
  if (Kind(p) != kKing) SetListSlot(ownList, f, t);
  if (x != kEmpty) {
    b.halfMoves = 0;
    RemoveMan(b, t, !black);
  }
  ToggleKeys(b, f, p);
  b.at(f) = kEmpty;
  std::uint8_t placed = p;
  switch (p) {
    case kWKing:
      b.whiteKing = t;
      b.castling &= ~(kWhiteShort | kWhiteLong);
      if (f == 4 && t == 6) MoveRook(b, 7, 5, b.whiteFiles, b.whiteRanks, b.whiteList);
      else if (f == 4 && t == 2) MoveRook(b, 0, 3, b.whiteFiles, b.whiteRanks, b.whiteList);
      break;
    case kBKing:
      b.blackKing = t;
      b.castling &= ~(kBlackShort | kBlackLong);
      if (f == 116 && t == 118) MoveRook(b, 119, 117, b.blackFiles, b.blackRanks, b.blackList);
      else if (f == 116 && t == 114) MoveRook(b, 112, 115, b.blackFiles, b.blackRanks, b.blackList);
      break;
    case kWPawn:
    case kBPawn: {
      b.halfMoves = 0;
      int fwd = black ? -16 : 16;
      std::uint8_t enemyPawn = black ? kWPawn : kBPawn;
      if (t == f + 2 * fwd) {
        if (b.at(t - 1) == enemyPawn || b.at(t + 1) == enemyPawn) b.enPassant = t - fwd;
      } else if (t != f + fwd && x == kEmpty) {
        RemoveMan(b, t - fwd, !black);
      }
      if (move & kMovePromotion) {
        int k = PromoKind(move);
        placed = static_cast<std::uint8_t>((black ? 0x08 : 0x10) | k);
        CountMan(b, black, kPawn, t, -1);
        CountMan(b, black, k, t, 1);
      }
      break;
    }
    default:
      if (Kind(p) == kRook || Kind(p) == kQueen) {
        if (black) MoveLinePiece(b.blackFiles, b.blackRanks, f, t);
        else MoveLinePiece(b.whiteFiles, b.whiteRanks, f, t);
      }
      break;
  }
  ToggleKeys(b, t, placed);
  b.at(t) = placed;
  if (b.castling) {
    if (f == 7 || t == 7) b.castling &= ~kWhiteShort;
    if (f == 0 || t == 0) b.castling &= ~kWhiteLong;
    if (f == 119 || t == 119) b.castling &= ~kBlackShort;
    if (f == 112 || t == 112) b.castling &= ~kBlackLong;
  }
}

void MirrorBoard(TBoard& b) {
  for (int rank = 0; rank < 4; ++rank) {
    for (int file = 0; file < 8; ++file) {
      int s = rank * 16 + file, m = (7 - rank) * 16 + file;
      std::uint8_t a = b.at(s), c = b.at(m);
      b.at(s) = c;
      b.at(m) = a;
    }
  }
  for (int i = 0; i < 64; ++i) {
    std::uint8_t& c = b.at(Square16(i));
    if (c == kEmpty) continue;
    int k = Kind(c);
    bool wasWhite = IsWhite(c);
    c = static_cast<std::uint8_t>((wasWhite ? 0x08 : 0x10) | k);
    if (k == kPawn) c = wasWhite ? kBPawn : kWPawn;
  }
  b.castling = ((b.castling & 0x03) << 4) | ((b.castling >> 4) & 0x03);
  if (b.enPassant != kNoEnPassant) b.enPassant = (7 - (b.enPassant >> 4)) * 16 + (b.enPassant & 7);
  ComputeBoardState(b);
}

}  // namespace oskal
