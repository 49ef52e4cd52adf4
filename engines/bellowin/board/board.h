// Mailbox board with in-board piece lists and the separate key record.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bellowin {

using Move = std::uint32_t;

enum : int { kBlack = 0, kWhite = 1 };
enum : int { kKing = 1, kPawn = 2, kKnight = 3, kBishop = 4, kRook = 5, kQueen = 6 };
constexpr std::uint8_t kEmpty = 16;
constexpr std::uint8_t kOffBoard = 17;

constexpr int makeSquare(int file, int rank) { return (rank + 2) * 16 + file + 4; }
constexpr int fileOf(int sq) { return (sq & 15) - 4; }
constexpr int rankOf(int sq) { return (sq >> 4) - 2; }
constexpr bool onBoard(int sq) {
    return sq >= 0 && sq < 192 && (sq & 15) >= 4 && (sq & 15) <= 11 && (sq >> 4) >= 2 && (sq >> 4) <= 9;
}
constexpr int colourOf(int code) { return code >> 3; }
constexpr int typeOf(int code) { return code & 7; }
constexpr int pieceIndex(int code) { return colourOf(code) * 6 + typeOf(code) - 1; }
constexpr bool isSlider(int code) { return (code & 4) != 0 && code < 16; }

// Move word fields.
constexpr Move kCastleLong = 1u << 28;
constexpr Move kCastle = 1u << 29;
constexpr Move kEnPassant = 1u << 30;
constexpr int moveTo(Move m) { return static_cast<int>(m & 0xff); }
constexpr int moveFrom(Move m) { return static_cast<int>((m >> 8) & 0xff); }
constexpr int movePromotion(Move m) { return static_cast<int>((m >> 16) & 0xf); }
constexpr Move makeMoveWord(int from, int to, int promotion = 0) {
    return static_cast<Move>(to) | (static_cast<Move>(from) << 8) | (static_cast<Move>(promotion) << 16);
}

// Castling rights bits.
constexpr int kBlackShort = 1, kWhiteShort = 2, kBlackLong = 4, kWhiteLong = 8;

struct PieceNode {
    int square = 0;
    PieceNode* nextColour = nullptr;
    PieceNode* prevColour = nullptr;
    PieceNode* nextKind = nullptr;
    PieceNode* prevKind = nullptr;
};

struct Board {
    std::uint8_t squares[192];
    PieceNode* nodeAt[160];  // entries 0..31 (never board squares) hold the free-node stack
    int side;
    int epSquare;
    int halfmoveClock;
    int castling;
    int shortRookFile;
    int longRookFile;
    int kingFile;
    int counts[16];
    PieceNode heads[16];
    PieceNode nodes[32];
    int freeCount;
};

struct PositionKeys {
    std::uint64_t hash;
    std::uint64_t pawn;
    std::uint64_t material;
    std::int32_t middlegame;
    std::int32_t endgame;
};
static_assert(sizeof(PositionKeys) == 32);

struct UndoRecord {
    int epSquare;
    int halfmoveClock;
    int castling;
    int captured;
    PieceNode* promotedNextKind;
    PieceNode* promotedPrevKind;
};

// Fixed key values.
struct KeyTables {
    std::uint64_t piece[12][64];
    std::uint64_t castle[4];  // indexed by the bit number of the right
    std::uint64_t enPassant[8];
    std::uint64_t side;
    std::uint64_t start;
};
const KeyTables& keyTables();

// Square numbering maps and direction tables.
int toSquare64(int sq);
int fromSquare64(int sq64);
struct AttackRelation {
    std::int8_t step;
    std::uint8_t kinds;
};
const AttackRelation& attackRelation(int difference);  // attacker square - target square
int kindBit(int code);
int distance(int a, int b);
struct StepList {
    int count;
    int steps[8];
};
const StepList& stepsOf(int code);

// Piece-square values (piece values included, Black's negative) behind the key record's sums;
// filled by the evaluation tables.
extern std::int32_t pieceSquareMiddle[12][64];
extern std::int32_t pieceSquareEnd[12][64];

// Chess960 mode (UCI_Chess960): castling texts and the FEN castling field.
extern bool chess960Text;

void clear(Board& board);
void addPiece(Board& board, int code, int square);
void copy(Board& destination, const Board& source);
PositionKeys computeKeys(const Board& board);
void makeMove(PositionKeys& keys, Board& board, Move move, UndoRecord& undo);
void unmakeMove(Board& board, const UndoRecord& undo, Move move);
// Castling letters A-H / a-h name the rook's file. K/Q/k/q name the rook on file h/a, and
// with the Chess960 mode on the outermost rook of the short/long wing.
int readFen(Board& board, const char* text);
// What a readFen error code stands for.
const char* fenErrorText(int code);
int writeFen(const Board& board, char* buffer, std::size_t size);

// Null move on a search node's position.
struct NullMoveNode {
    Board* board;
    PositionKeys* keys;
    Move move;
    int captureSquare;
};
void makeNullMove(NullMoveNode& node);

// Iteration helpers over the lists.
inline PieceNode* colourHead(Board& b, int colour) { return &b.heads[colour * 8]; }
inline const PieceNode* colourHead(const Board& b, int colour) { return &b.heads[colour * 8]; }
inline const PieceNode* kindHead(const Board& b, int code) { return &b.heads[code]; }
inline int kingSquare(const Board& b, int colour) { return b.heads[colour * 8].nextColour->square; }

}  // namespace bellowin
