#pragma once
// The game model: a plain 8 x 8 board with 64-square moves, for the game
// record, the book and the full legality test of moves from outside.

#include <cstdint>

#include "board/board.h"
#include "board/gen_position.h"
#include "tarno_support/growing_array.h"

namespace tarno {

// bits 0-5 origin, 6-11 destination, 12-15 moving code, 16-19 promotion code,
// 20-23 captured code, bit 24 castling, bit 25 promotion; 0 is no move.
using StdMove = std::uint32_t;

constexpr int StdOrigin(StdMove m) { return static_cast<int>(m & 63); }
constexpr int StdDestination(StdMove m) { return static_cast<int>((m >> 6) & 63); }
constexpr int StdPiece(StdMove m) { return static_cast<int>((m >> 12) & 15); }
constexpr int StdPromotion(StdMove m) { return static_cast<int>((m >> 16) & 15); }
constexpr int StdCaptured(StdMove m) { return static_cast<int>((m >> 20) & 15); }
constexpr bool StdIsCastling(StdMove m) { return ((m >> 24) & 1) != 0; }

class MoveList : public tarno_support::GrowingArray<StdMove> {
public:
    MoveList() : tarno_support::GrowingArray<StdMove>(0, 40) {}
    void Add(StdMove move) { SetAt(count, move); }
};

class GenBoard {
public:
    GenBoard() = default;
    GenBoard(const GenBoard&) = default;
    GenBoard& operator=(const GenBoard&) = default;
    virtual ~GenBoard() = default;

    GenPosition position;
    MoveList moves;
    tarno_support::GrowingArray<std::int32_t> numbers{0, 40};
};

StdMove EncodeStdMove(int captured, int piece, int promotion, int origin, int destination);
StdMove EncodeCastlingStdMove(int piece, int origin, int destination);
StdMove BoardMoveToStdMove(BoardMove move);

void MakeGenMove(GenPosition& position, int fromFile, int fromRank, int toFile, int toRank, int promotion,
                 bool castling);
bool IsLegalGenMove(const GenPosition& position, int fromFile, int fromRank, int toFile, int toRank, int piece,
                    int promotion, bool castling);
bool GenCastlingAllowed(const GenPosition& position, bool white, bool kingSide);
// Fills board.moves with the first legal moves found; true when the colour has one.
bool HasLegalGenMove(GenBoard& board, bool white);
// Appends the move to board.moves when it does not leave the mover's king attacked.
void TryGenMove(GenBoard& board, int fromFile, int fromRank, int toFile, int toRank, int promotion, bool castling);

// Is the square attacked by the side other than attackedWhite?
bool SquareAttackedIn(const GenPosition& position, int file, int rank, bool attackedWhite);

} // namespace tarno
