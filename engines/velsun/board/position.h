#pragma once
// The position record (copied on every move, never unmade), its keys and the
// castling geometry shared by the whole process.

#include <cstdint>
#include <string>

#include "board/move.h"

namespace velsun {

struct EvalCacheEntry;
struct PawnEntry;
struct MaterialEntry;

enum Colour : int { White = 0, Black = 1 };
enum PieceType : int { NoType = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

constexpr int WhiteBit = 16;
constexpr int BlackBit = 8;
constexpr int colourBit(int colour) { return colour == White ? WhiteBit : BlackBit; }
constexpr int pieceCode(int colour, int type) { return colourBit(colour) | type; }

// Move word in the low 16 bits, ordering score in the high 16 (signed).
using ScoredMove = std::uint32_t;
constexpr ScoredMove scored(Move move, int score)
{
    return move | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(score)) << 16);
}
constexpr int scoreOf(ScoredMove m) { return static_cast<std::int16_t>(m >> 16); }

struct Position {
    Bitboard bb[2][7];  // per colour: 0 all, then pawns .. king
    Bitboard occupied;
    std::uint8_t board[64];
    Bitboard epMask;
    std::uint64_t key;
    std::uint64_t pawnKingKey;
    std::uint64_t materialKeySq;
    std::uint64_t materialKey;
    std::uint64_t psq;
    const Position* previous;
    std::int32_t* historyTable;  // [2][512]: colour*512 + type*64 + to
    EvalCacheEntry* evalCacheTable;
    PawnEntry* pawnHashTable;
    MaterialEntry* materialHashTable;
    std::uint32_t lastMove;
    std::int32_t staticEval;
    std::int32_t contIndex;
    std::int32_t prevContIndex;
    std::int16_t movedType;
    std::int16_t capturedType;
    std::uint16_t ply;
    std::int16_t inCheck;
    std::int16_t phase;
    std::int16_t rule50;
    std::uint8_t searchFlags[4];
    std::int16_t threadIndex;
    std::int32_t evalAux;
    std::int32_t pieceCount;
    std::uint8_t castleLost;  // 1 white h-side, 2 white a-side, 4 black h-side, 8 black a-side

    int sideToMove() const { return ply & 1; }
    int kingSquare(int colour) const;
};

constexpr std::int32_t NoStaticEval = 999999;

struct CastlingGeometry {
    int kingSquare[2];
    int rookSquare[4];  // white h, white a, black h, black a
    std::uint8_t castleMaskBySquare[64];
    Bitboard castlePathEmpty[4];
    Bitboard castlePathSafe[4];
    Bitboard castleKeep[4];
    // A granted right whose king or rook stands off the standard squares: the
    // rook may then shield the king's new square (rook b1, enemy queen a1),
    // so make move tests the king after castling even with UCI_Chess960 off.
    bool chess960;
};
extern CastlingGeometry castling;

// Phase weight of each piece type (pawn and king 0).
constexpr int phaseWeight[7] = {0, 0, 2, 3, 8, 22, 0};

std::uint64_t computeKey(const Position& pos);
std::uint64_t computePawnKingKey(const Position& pos);
std::uint64_t computeMaterialKey(const Position& pos, bool withSquareColours);

// Sets `pos` from FEN text (empty: the start position). A side-to-move field
// other than "w" or "b", a board other than 8 ranks of 8 squares, or a
// placement that no game can reach (not one king each, the side not to move
// in check, a pawn on the first or last rank, more than 8 pawns or 16 men of
// a colour) is refused with one line on standard error: false, `pos` and the
// castling geometry unchanged, the fault's text in `refusal` when given.
bool readFen(Position& pos, const std::string& text, std::string* refusal = nullptr);
// FEN without the move counters.
std::string writeFen(const Position& pos);

// The invariants of a consistent record; the first failure as text, or "".
std::string checkConsistency(const Position& pos);

} // namespace velsun
