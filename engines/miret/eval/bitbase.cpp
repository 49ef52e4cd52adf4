#include "eval/bitbase.h"

#include <cstring>

#include "board/attack_tables.h"
#include "board/position.h"

namespace miret {

namespace {

const int ResultCodes[4] = {3, 2, 1, 3};

void placePawn(Side& side, Position& pos, int s) {
  pos.board[s] = Pawn;
  side.pieces[Pawn]->place(s);
  side.occupancy |= squareBit(s);
  ++side.pieceCount;
  side.material += 1000;
}

void removePawn(Side& side, Position& pos, int s) {
  pos.board[s] = NoPiece;
  side.pieces[Pawn]->squares &= ~squareBit(s);
  --side.pieces[Pawn]->count;
  side.occupancy &= ~squareBit(s);
  --side.pieceCount;
  side.material -= 1000;
}

// Returns the king square it replaced, for the removal to restore.
uint8_t placeKing(Side& side, Position& pos, int s) {
  uint8_t previous = side.kingSquare;
  pos.board[s] = King;
  side.pieces[King]->place(s);
  side.kingSquare = uint8_t(s);
  side.occupancy |= squareBit(s);
  return previous;
}

void removeKing(Side& side, Position& pos, int s, uint8_t previous) {
  pos.board[s] = NoPiece;
  side.pieces[King]->squares &= ~squareBit(s);
  --side.pieces[King]->count;
  side.kingSquare = previous;
  side.occupancy &= ~squareBit(s);
}

}  // namespace

BitBase::~BitBase() { delete[] data; }

void BitBase::allocate(uint32_t entryCount, std::ostream& out) {
  delete[] data;
  entries = entryCount;
  sizeInBytes = entryCount / 4 + (entryCount % 4 ? 1 : 0);
  data = new uint8_t[sizeInBytes]();
  out << "# BitBase:" << '\n';
  out << "#   number of entries " << entries << '\n';
  out << "#   size in bytes " << sizeInBytes << std::endl;
}

void BitBase::clear() {
  if (data) std::memset(data, 0, sizeInBytes);
}

void BitBase::setEntry(uint32_t e, int value) {
  int shift = 2 * int(e % 4);
  data[e / 4] = uint8_t((data[e / 4] & ~(3 << shift)) | ((value & 3) << shift));
}

int BitBase::resultCode(int value) { return ResultCodes[value & 3]; }

void BitBase::build(Position& scratch, std::ostream& out) {
  allocate(SeededEntries, out);
  position = &scratch;
  clear();
  seed();
}

void BitBase::seed() {
  Position& pos = *position;
  pos.clear();
  Side& w = *pos.white;
  Side& b = *pos.black;
  for (int q = 48; q <= 55; ++q) {
    placePawn(w, pos, q);
    for (int j = 0; j < 64; ++j) {
      if (j == q) continue;
      uint8_t whiteKing = placeKing(w, pos, j);
      for (int k = 0; k < 64; ++k) {
        if (k == q || kingDistance[j][k] <= 1) continue;
        uint8_t blackKing = placeKing(b, pos, k);
        setEntry(index(White, j, q, k), 2);
        setEntry(index(Black, j, q, k), 2);
        removeKing(b, pos, k, blackKing);
      }
      removeKing(w, pos, j, whiteKing);
    }
    removePawn(w, pos, q);
  }
}

void BitBase::retractedPawnMoves(int square, const Side& side, MoveList& list) const {
  for (Bitboard d = side.pawns->targets(side.position->occupancy, Square(square)); d;)
    list.append(composeMove(popLowest(d), square, Pawn));
}

}  // namespace miret
