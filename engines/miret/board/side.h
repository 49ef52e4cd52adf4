#pragma once
// One colour of the game: its pieces, keys, colour-relative constants and tables.
// Colour-generic code asks its own Side and reaches the other through `opponent`.
#include <atomic>
#include <cstdint>

#include "board/bitboard.h"
#include "board/piece.h"
#include "moves/history_table.h"
#include "moves/move.h"

namespace miret {

class Position;
struct GameState;

class Side {
 public:
  explicit Side(Position* owner);
  virtual ~Side();
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  // Furthest forward / furthest back square of a set for this colour; 255 when empty.
  virtual uint8_t leadingSquare(Bitboard b) const = 0;
  virtual uint8_t trailingSquare(Bitboard b) const = 0;
  Bitboard pawnFrontier() const;

  Bitboard attackUnion = 0;
  Bitboard relRank7 = 0, relRank7NotA = 0, relRank7NotH = 0, relRank2 = 0, relRank1 = 0;
  Bitboard relRanks2To6 = 0, relRanks6To7 = 0, relRanks6To8 = 0, relRanks3To8 = 0;
  Bitboard kingSideCastlePath = 0, queenSideCastlePath = 0, castlePaths = 0;
  Bitboard passedPawnSet = 0;
  uint8_t promotionRank = 0;
  uint8_t backRankSquares[8] = {};
  PawnPiece* pawns = nullptr;
  int kingAttackers = 0, kingAttackWeight = 0;
  int scoreMg = 0, scoreEg = 0;
  Bitboard pawnAttacks = 0;
  Bitboard spareBitboard = 0;
  int pawnStructureMg = 0, pawnStructureEg = 0;
  int shelterMg = 0, shelterEg = 0;
  int farWingScores[2] = {0, 0};
  uint8_t kingSquare = 0;
  uint8_t colour = 0;
  int material = 0;
  int pieceCount = 0;
  std::atomic<uint64_t> remainingClock{0};  // set by the protocol reader while a search runs
  Bitboard pawnsNotOnHFile = 0, pawnsNotOnAFile = 0;
  int pushOffset = 0, doublePushOffset = 0, forwardSign = 0;
  int captureTowardAOffset = 0, captureTowardHOffset = 0;
  Bitboard centreFrontSquares = 0;
  uint64_t kingSideCastleKey = 0, queenSideCastleKey = 0;
  uint8_t relativeRankIndex[4] = {};  // absolute rank of the 4th..7th rank
  uint8_t pawnStartSquares[8] = {};
  Bitboard opponentRookCorners = 0;
  uint8_t centreSquareE = 0, centreSquareD = 0;
  Bitboard occupancy = 0;
  Bitboard supportMask[64] = {};
  Bitboard passedPawnMask[64] = {};
  Piece* pieces[7] = {};
  Bitboard squareOfPawn[64] = {};
  Side* opponent = nullptr;
  Position* position;
  Bitboard frontSpan[64] = {};
  uint64_t pieceSquareKeys[7][64] = {};  // index 0 unused
  Bitboard enPassantNeighbours[64] = {};
  Bitboard trappedRookSquares[8] = {};
  uint8_t toMove = 0;
  Bitboard ownHalf = 0;
  HistoryTable historyTable;

  Bitboard bishopsAndQueens() const { return pieces[Bishop]->squares | pieces[Queen]->squares; }
  Bitboard rooksAndQueens() const { return pieces[Rook]->squares | pieces[Queen]->squares; }

  // Keys and piece set.
  void clear();
  bool attacksSquare(int s) const;
  // This side attacks s with the given occupancy.
  bool attacksSquareWith(int s, Bitboard occ) const;
  void addKeys(uint64_t& key, uint64_t& pawnKey, uint8_t castling) const;
  bool inCheck() const;

  // Making moves, legality and static exchange.
  void makeMove(Move m, uint32_t extra = 0);
  void unmakeMove(Move m, uint32_t extra = 0);
  void makeNullMove();
  void unmakeNullMove();
  bool isLegal(Move m) const;
  bool isPossible(Move m) const;
  bool moveExposesKing(int kingSq, int from, int to) const;
  bool captureExposesKing(int kingSq, int from, int to) const;
  int staticExchange(Move m) const;

  // Move generation (moves/generate.cpp).
  void generateCaptures(MoveList& list) const;
  void generateCastles(MoveList& list) const;
  void generateQuiet(MoveList& list) const;
  void generateEvasions(MoveList& list) const;
  void generateLegal(MoveList& list) const;
  void generateQuietChecks(MoveList& list) const;

 protected:
  // Fills the tables that follow from the colour constants, then the pieces.
  void finishConstruction();
  GameState& state() const;

 private:
  bool exposes(int kingSq, int from, int to, bool capture) const;
};

class WhiteSide final : public Side {
 public:
  explicit WhiteSide(Position* owner);
  uint8_t leadingSquare(Bitboard b) const override;
  uint8_t trailingSquare(Bitboard b) const override;
};

class BlackSide final : public Side {
 public:
  explicit BlackSide(Position* owner);
  uint8_t leadingSquare(Bitboard b) const override;
  uint8_t trailingSquare(Bitboard b) const override;
};

}  // namespace miret
