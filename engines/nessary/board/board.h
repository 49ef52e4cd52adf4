#pragma once
// The one position: a 10x12 mailbox with piece lists, counters and keys.
// Square = file (1..8) + 10 * (10 - rank); a8 = 21, h1 = 98.

#include <cstdint>
#include <initializer_list>

namespace nessary {

enum Code : int32_t {
    WPawn = 0, WKnight, WBishop, WRook, WQueen, WKing, Empty, Border,
    BPawn, BKnight, BBishop, BRook, BQueen, BKing
};
inline constexpr char kPieceLetters[] = "PNBRQK.?pnbrqk";

inline constexpr int kSquares = 120;
inline constexpr int kListSlots = 11;      // slot 0 count (king: square), 10 men
inline constexpr int kMaxMen = kListSlots - 1;
inline constexpr int kGameRecordSize = 1088;
inline constexpr int kMaxSearchPly = 128;  // room the search tables give
inline constexpr int kHistorySize = kGameRecordSize + kMaxSearchPly + 2;

constexpr int squareOf(int file, int rank) { return file + 10 * (10 - rank); }
constexpr int fileOf(int sq) {
    return (sq >= 21 && sq <= 98 && sq % 10 >= 1 && sq % 10 <= 8) ? sq % 10 : 0;
}
constexpr int rankOf(int sq) { return fileOf(sq) ? 10 - sq / 10 : 0; }
constexpr bool isInner(int sq) { return fileOf(sq) != 0; }
// 1 for light squares (a8 light), 0 for dark and border squares.
constexpr int colourOf(int sq) { return fileOf(sq) ? (fileOf(sq) + rankOf(sq)) % 2 : 0; }

// Move word: from, to, captured code, promotion code, flags in the top nibble.
using Move = uint32_t;
inline constexpr uint32_t kPromotionFlag = 1u << 28;
inline constexpr uint32_t kDoubleStepFlag = 1u << 29;
inline constexpr uint32_t kEnPassantFlag = 1u << 30;
inline constexpr uint32_t kCastlingFlag = 1u << 31;

constexpr int moveFrom(Move m) { return static_cast<int8_t>(m & 0xff); }
constexpr int moveTo(Move m) { return static_cast<int8_t>((m >> 8) & 0xff); }
constexpr int moveCaptured(Move m) { return static_cast<int8_t>((m >> 16) & 0xff); }
constexpr int movePromotion(Move m) { return (m >> 24) & 0xf; }
constexpr bool isCapture(Move m) { return moveCaptured(m) != Empty; }
constexpr Move makeMove(int from, int to, int captured, uint32_t flags = 0, int promo = 0) {
    return static_cast<uint32_t>(from) | static_cast<uint32_t>(to) << 8 |
           static_cast<uint32_t>(captured) << 16 | static_cast<uint32_t>(promo) << 24 | flags;
}

inline constexpr int32_t kPieceValue[14] = {100, 400, 400, 600, 1200, 10000, 0, 0,
                                            100, 400, 400, 600, 1200, 10000};
inline constexpr int32_t kPhaseUnits[14] = {1, 3, 3, 5, 9, 10000, 0, 0, 1, 3, 3, 5, 9, 10000};
inline constexpr int32_t kOrderValue[14] = {1, 2, 3, 4, 5, 6, 0, 0, 1, 2, 3, 4, 5, 6};

enum CastlingCounter { WhiteQueenSide = 0, WhiteKingSide, BlackQueenSide, BlackKingSide };

struct SquareEntry {
    int32_t listIndex;  // 1-based slot in the code's list; 0 for kings and empty
    int32_t code;
};

struct Board {
    SquareEntry squares[kSquares];
    int32_t pieceList[14][kListSlots];
    int32_t sideToMove;
    int32_t inCheck;
    int32_t epSquare;
    int32_t castling[4];
    uint8_t whiteCastled, blackCastled;
    int32_t materialBalance;
    int32_t whiteUnits, blackUnits;
    int32_t menCount;
    uint64_t fullKey, pawnKey;
    int32_t gamePly;
    int32_t openingFlag;
};

struct PositionRecord {
    uint32_t keyLow, keyHigh;
    uint8_t irreversible;
    uint8_t spare[7];
};

extern Board board;
extern PositionRecord positionHistory[kHistorySize];

extern uint64_t zobristKeys[14][128];
extern uint64_t sideKey;
extern int32_t lineStep[128][128];
extern int32_t attackStep[14][128][128];
extern int32_t sliderByStep[2][23];  // index step + 11

uint32_t NextRandom32();
uint64_t NextRandom64();
void InitRandomKeys();
void BuildGeometryTables();
void InitBorder();  // all 120 squares get the border code

void ComputePositionKeys();
uint64_t ToggleKeyWhitePiece(int code, int square);
uint64_t ToggleKeyBlackPiece(int code, int square);
void AddWhitePiece(int code, int square);
void AddBlackPiece(int code, int square);
void RemoveWhitePiece(int code, int square);
void RemoveBlackPiece(int code, int square);
int IsOpeningPhase();
void DisplayBoard();

inline void storeHistoryKey(int index, uint64_t key, uint8_t irreversible) {
    positionHistory[index].keyLow = static_cast<uint32_t>(key);
    positionHistory[index].keyHigh = static_cast<uint32_t>(key >> 32);
    positionHistory[index].irreversible = irreversible;
}

// Colour helpers for the paired routines: C = 0 White, 1 Black.
template <int C> constexpr int ownCode(int kind) { return kind + 8 * C; }
template <int C> constexpr bool isOwn(int code) { return C == 0 ? code < 6 : code > 7; }
template <int C> constexpr bool isEnemy(int code) { return C == 0 ? code > 7 : code < 6; }

} // namespace nessary
