#pragma once
// One object per piece type and colour: its square set, attacks, make/unmake and
// check tests.
#include "board/bitboard.h"
#include "moves/move.h"

namespace miret {

class Side;
struct GameState;

extern const int PieceValue[7];  // 0, 1000, 3250, 3250, 5000, 9750, 100000

class Piece {
 public:
  Piece(Side* owner, uint8_t pieceType) : type(pieceType), side(owner) {}
  virtual ~Piece() = default;
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  Bitboard attackedSquares = 0;  // written by the evaluation
  Bitboard xrayAttacks = 0;
  const int (*pieceSquareTable)[2] = nullptr;
  uint8_t type;
  int count = 0;
  Bitboard squares = 0;
  const int (*mobilityTable)[2] = nullptr;
  Side* side;

  virtual Bitboard attacks(Bitboard occupancy, Square s) const = 0;
  // Destinations before removing own pieces.
  virtual Bitboard targets(Bitboard occupancy, Square s) const = 0;
  // Called with the new ply's record, already pushed.
  virtual void make(GameState& state) = 0;
  // Restores the sides and the board; keys and counters live in the popped record.
  virtual void unmake(Move m) = 0;
  // The move, already made, gives check.
  virtual bool givesCheckAfter(Move m) const = 0;
  // The move, not yet made, would give check.
  virtual bool givesCheck(Move m) const = 0;

  void clear() {
    count = 0;
    squares = 0;
  }
  void place(int s) {
    squares |= squareBit(s);
    ++count;
  }

 protected:
  void makeCommon(GameState& state);
  void unmakeCommon(Move m);
  // Takes the opponent's piece of type c off square s, with its keys.
  void captureOn(GameState& state, int c, int s);
  void restoreCaptured(int c, int s);
  // Own bishops/queens or rooks/queens attack the enemy king through occupancy occ.
  bool discoveredCheck(Bitboard occ) const;
  int enemyKing() const;
};

class SlidingPiece : public Piece {
 public:
  using Piece::Piece;
  virtual Bitboard rayAttacks(Square s, Bitboard occupancy) const = 0;
  virtual Bitboard occupancyMask(Square s) const = 0;
};

class PawnPiece : public Piece {
 public:
  explicit PawnPiece(Side* owner) : Piece(owner, Pawn) {}
  Bitboard attackTable[64] = {};  // squares a pawn of this colour on s attacks

  Bitboard attacks(Bitboard, Square s) const override { return attackTable[s]; }
  Bitboard targets(Bitboard occupancy, Square s) const override;
  void make(GameState& state) override;
  void unmake(Move m) override;
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
  virtual Bitboard pawnAttackSet() const = 0;
  virtual Bitboard pawnPushSet(Bitboard occupancy) const = 0;
  void fillPawnAttackTable();
};

class KnightPiece : public Piece {
 public:
  explicit KnightPiece(Side* owner);
  const int (*extraSquareTable)[2] = nullptr;  // outpost table
  Bitboard attacks(Bitboard, Square s) const override;
  Bitboard targets(Bitboard occupancy, Square s) const override { return attacks(occupancy, s); }
  void make(GameState& state) override { makeCommon(state); }
  void unmake(Move m) override { unmakeCommon(m); }
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
};

class BishopPiece : public SlidingPiece {
 public:
  explicit BishopPiece(Side* owner);
  Bitboard attacks(Bitboard occupancy, Square s) const override;
  Bitboard targets(Bitboard occupancy, Square s) const override { return attacks(occupancy, s); }
  void make(GameState& state) override { makeCommon(state); }
  void unmake(Move m) override { unmakeCommon(m); }
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
  Bitboard rayAttacks(Square s, Bitboard occupancy) const override;
  Bitboard occupancyMask(Square s) const override;
};

class RookPiece : public SlidingPiece {
 public:
  explicit RookPiece(Side* owner);
  Bitboard attacks(Bitboard occupancy, Square s) const override;
  Bitboard targets(Bitboard occupancy, Square s) const override { return attacks(occupancy, s); }
  void make(GameState& state) override;
  void unmake(Move m) override { unmakeCommon(m); }
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
  Bitboard rayAttacks(Square s, Bitboard occupancy) const override;
  Bitboard occupancyMask(Square s) const override;
};

class QueenPiece : public SlidingPiece {
 public:
  explicit QueenPiece(Side* owner);
  Bitboard attacks(Bitboard occupancy, Square s) const override;
  Bitboard targets(Bitboard occupancy, Square s) const override { return attacks(occupancy, s); }
  void make(GameState& state) override { makeCommon(state); }
  void unmake(Move m) override { unmakeCommon(m); }
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
  Bitboard rayAttacks(Square, Bitboard) const override { return 0; }
  Bitboard occupancyMask(Square) const override { return 0; }
};

class KingPiece : public Piece {
 public:
  explicit KingPiece(Side* owner) : Piece(owner, King) {}
  const int* extraSquareTable = nullptr;  // king-safety values by square
  Bitboard attacks(Bitboard, Square s) const override;
  Bitboard targets(Bitboard occupancy, Square s) const override { return attacks(occupancy, s); }
  void make(GameState& state) override;
  void unmake(Move m) override;
  bool givesCheckAfter(Move m) const override;
  bool givesCheck(Move m) const override;
};

// The twelve colour classes.
class WhitePawn final : public PawnPiece {
 public:
  explicit WhitePawn(Side* owner);
  Bitboard pawnAttackSet() const override;
  Bitboard pawnPushSet(Bitboard occupancy) const override;
};
class BlackPawn final : public PawnPiece {
 public:
  explicit BlackPawn(Side* owner);
  Bitboard pawnAttackSet() const override;
  Bitboard pawnPushSet(Bitboard occupancy) const override;
};
class WhiteKnight final : public KnightPiece { public: using KnightPiece::KnightPiece; };
class BlackKnight final : public KnightPiece { public: using KnightPiece::KnightPiece; };
class WhiteBishop final : public BishopPiece { public: using BishopPiece::BishopPiece; };
class BlackBishop final : public BishopPiece { public: using BishopPiece::BishopPiece; };
class WhiteRook final : public RookPiece { public: using RookPiece::RookPiece; };
class BlackRook final : public RookPiece { public: using RookPiece::RookPiece; };
class WhiteQueen final : public QueenPiece { public: using QueenPiece::QueenPiece; };
class BlackQueen final : public QueenPiece { public: using QueenPiece::QueenPiece; };
class WhiteKing final : public KingPiece { public: using KingPiece::KingPiece; };
class BlackKing final : public KingPiece { public: using KingPiece::KingPiece; };

}  // namespace miret
