#pragma once
// The game position on a 16x16 mailbox with piece lists, incremental keys and
// piece-square sums, and the key history for the repetition test.

#include <cstdint>
#include <cstdio>
#include <string>

namespace cavore {

using Move = std::uint16_t;
constexpr Move MoveNone = 0;
constexpr Move MoveNull = 11;  // a1-d2: never a real move

// Piece codes: colour bits 1 White, 2 Black; kind bits.
enum : int {
    WhiteBit = 1, BlackBit = 2, WhitePawnBit = 4, BlackPawnBit = 8,
    KnightBit = 16, BishopBit = 32, RookBit = 64, KingBit = 128,
    Edge = 16,
    WP = 5, BP = 10, WN = 17, BN = 18, WB = 33, BB = 34, WR = 65, BR = 66, WQ = 97, BQ = 98, WK = 129, BK = 130,
};
enum : int { White = 0, Black = 1 };

extern const int pieceCode[12];       // by type index, letters "PpNnBbRrQqKk"
extern const char pieceLetters[13];   // "PpNnBbRrQqKk"
extern const int pawnCodeOf[2];
extern const int pawnPush[2];
extern const int rankFlip[2];
extern const int toSquare256[64];
extern const std::uint64_t hashKeys[781];
extern int castleMask[256];
extern std::uint64_t castleKey[16];

constexpr int SideKeyIndex = 780;
constexpr int KeyHistorySize = 4096;

inline int rowOf(int sq) { return sq >> 4; }
inline int colOf(int sq) { return sq & 15; }
inline bool onBoard(int sq) { return ((sq - 68) & ~0x77) == 0; }
inline int sq64Of(int sq) { return 8 * (rowOf(sq) - 4) + (colOf(sq) - 4); }

// Move word: bits 0-5 destination, 6-11 origin (sq64), 12-13 promotion piece
// (knight, bishop, rook, queen), 14-15 kind.
enum : int { KindNormal = 0, KindCastle = 1, KindPromotion = 2, KindEnPassant = 3 };
inline int moveTo(Move m) { return toSquare256[m & 63]; }
inline int moveFrom(Move m) { return toSquare256[(m >> 6) & 63]; }
inline int moveKind(Move m) { return m >> 14; }
inline int movePromo(Move m) { return (m >> 12) & 3; }
inline Move makeMoveWord(int from, int to, int kind = KindNormal, int promo = 0)
{
    return static_cast<Move>(sq64Of(to) | (sq64Of(from) << 6) | (promo << 12) | (kind << 14));
}
inline bool move_is_ok(unsigned m) { return m > 0 && m < 65536 && m != MoveNull; }
extern const int promoPieceBits[4];  // 16, 32, 64, 96

struct Board {
    // Evaluation settings (the board code does not touch them).
    bool lazyEval = true;
    std::int32_t lazyEvalLimit = 200;
    bool lazyOnly = false;
    std::int32_t mobilityWeight = 256;
    std::int32_t kingSafetyWeight = 256;
    std::int32_t passedPawnWeight = 256;

    int square[256];
    int listIndex[256];
    int pawnList[2][16];
    int pawnCount[2];
    int pieceList[2][32];
    int pieceCount[2];
    int menCount;
    int typeCount[12];
    int pawnFiles[2][16];
    int side, castle, epSquare, fifty, keyCount;
    int pstMid, pstEnd;
    std::uint64_t hashKey, pawnKey, materialKey;
    std::uint64_t keyHistory[KeyHistorySize];

    int phaseTable[256];
    std::uint16_t historyTried[768];
    std::uint16_t historyGood[768];
    std::uint16_t historyValue[768];
    std::uint16_t killer[256][2];
};

struct UndoInfo {
    bool captured;
    int captureSquare, capturedPiece, capturedIndex, promoIndex;
    int side, castle, epSquare, fifty, pstMid, pstEnd;
    std::uint64_t hashKey, pawnKey, materialKey;
};

extern Board board;  // the engine's position

void initCastleTables();
void clearBoard(Board& b);
// Sets up the board from FEN text; a FEN it refuses is fatal.
void SetupFEN(Board& b, const std::string& text);
// Sets up the board from FEN text; returns the empty text, or the reason the
// FEN is refused (the board is then left in part).
std::string ReadFEN(Board& b, const std::string& text);
// Lists, counts and keys of the board; returns the empty text, or the reason
// the position is refused.
const char* InitPosition(Board& b);
void makeMove(Board& b, Move m, UndoInfo& u);
void unmakeMove(Board& b, Move m, const UndoInfo& u);
void makeNullMove(Board& b, UndoInfo& u);
void unmakeNullMove(Board& b, const UndoInfo& u);
void movePiece(Board& b, int from, int to, int code, bool updateKeys);
void addPiece(Board& b, int code, int pos, int sq, bool updateKeys);
void removePiece(Board& b, int sq, int code, bool updateKeys);
int sumPstMid(const Board& b);
int sumPstEnd(const Board& b);
void computeKeys(const Board& b, std::uint64_t& hash, std::uint64_t& pawn, std::uint64_t& material);
bool isDraw(const Board& b, bool needTwo);
void printBoard(const Board& b, std::FILE* out);
void printBoardAndLists(const Board& b, std::FILE* out);
void writeEpd(const Board& b, std::string& out, const char* id, const char* bm = nullptr,
              const char* am = nullptr, const char* pv = nullptr, const char* ce = nullptr,
              const char* other = nullptr);
void printEpd(const Board& b);
std::string mirrorRanksText(const std::string& text);
std::string mirrorFilesText(const std::string& text);
void mirrorBoardRanks(Board& b);
void mirrorBoardFiles(Board& b);

// Piece-square table (mid, end) by typeIndex * 64 + sq64; built by buildPst.
struct PstPair { std::int16_t mid, end; };
extern PstPair pst[12 * 64];

} // namespace cavore
