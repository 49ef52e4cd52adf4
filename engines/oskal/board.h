// Board record on a 16-column grid, piece codes, the move word and move texts.
#pragma once

#include <cstdint>
#include <string>

namespace oskal {

// Square contents.
enum : std::uint8_t {
  kEmpty = 0,
  kWKing = 0x12, kWPawn = 0x53, kWKnight = 0x14, kWBishop = 0x15, kWRook = 0x16, kWQueen = 0x17,
  kBKing = 0x0A, kBPawn = 0x2B, kBKnight = 0x0C, kBBishop = 0x0D, kBRook = 0x0E, kBQueen = 0x0F,
  kBorder = 0x81,
  kSlotEmpty = 0x80,
};
enum : int { kKing = 2, kPawn = 3, kKnight = 4, kBishop = 5, kRook = 6, kQueen = 7 };
constexpr std::uint8_t kBlackBit = 0x08;
constexpr std::uint8_t kWhiteBit = 0x10;
constexpr std::uint8_t kPawnBits = 0x60;

inline int Kind(std::uint8_t code) { return code & 7; }
inline bool IsWhite(std::uint8_t code) { return (code & 0x90) == kWhiteBit; }
inline bool IsBlack(std::uint8_t code) { return (code & 0x88) == kBlackBit; }

// Castling bits.
enum : int { kWhiteShort = 0x01, kWhiteLong = 0x02, kBlackShort = 0x10, kBlackLong = 0x20 };

// Move word bits.
constexpr std::uint32_t kMoveCapture = 0x4000;
constexpr std::uint32_t kMovePromotion = 0x8000;
constexpr std::uint32_t kMoveEnPassant = 0x40000;
constexpr std::uint32_t kMoveCastle = 0x80000;
constexpr std::uint32_t kMoveSeventh = 0x100000;
constexpr std::uint32_t kMoveKingUntested = 0x200000;
constexpr std::uint32_t kMoveCapturePawn = 0x400000;
inline int MoveTo(std::uint32_t m) { return m & 0x7F; }
inline int MoveFrom(std::uint32_t m) { return (m >> 7) & 0x7F; }
inline int PromoKind(std::uint32_t m) { return kKnight + ((m >> 16) & 3); }
inline bool SameMove(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & 0x3FFF) == 0; }

constexpr int kNoEnPassant = 255;
constexpr int kSquareOffset = 36;

inline bool OnBoard(int s) { return s >= 0 && s < 128 && (s & 8) == 0; }
inline int Index64(int s) { return (s >> 4) * 8 + (s & 7); }
inline int Square16(int i64) { return (i64 >> 3) * 16 + (i64 & 7); }

struct TBoard {
  std::int32_t enPassant;
  std::int32_t castling;
  std::int32_t halfMoves;
  std::int32_t whiteKing;
  std::int32_t blackKing;
  std::uint32_t keyLow, keyHigh;
  std::uint32_t pawnKeyLow, pawnKeyHigh;
  std::int32_t whiteMaterial, blackMaterial;
  std::uint32_t whiteCounts, blackCounts;
  std::uint32_t whiteFiles, whiteRanks;
  std::uint32_t blackFiles, blackRanks;
  std::uint8_t squares[192];
  std::uint8_t whiteList[16];
  std::uint8_t blackList[16];

  std::uint8_t& at(int s) { return squares[s + kSquareOffset]; }
  std::uint8_t at(int s) const { return squares[s + kSquareOffset]; }
};

extern const std::uint32_t kKeyTable[1028];
// Material scale of the record by kind (index Kind(code)).
extern const std::int32_t kMaterial[8];
// Count words by kind.
extern const std::uint32_t kCountWord[8];

inline std::uint32_t KeyLow(int s, std::uint8_t code) { return kKeyTable[Index64(s) * 16 + (code & 0x0F)]; }
inline std::uint32_t KeyHigh(int s, std::uint8_t code) { return kKeyTable[Index64(s) * 16 + (code & 0x0F) + 2]; }

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool SetupFromFen(TBoard& board, const std::string& text, bool& whiteToMove);
void ComputeBoardState(TBoard& board);
void MakeMove(TBoard& board, std::uint32_t move);
void MirrorBoard(TBoard& board);

std::string SquareText(int square);
std::string MoveText(std::uint32_t move);
std::int32_t ParseMoveText(const std::string& text);
std::string PvText(const std::uint32_t* moves);
std::string SanText(TBoard& board, std::uint32_t move, bool& blackMoved);
std::string SanPvText(const TBoard& board, const std::uint32_t* moves);

}  // namespace oskal
