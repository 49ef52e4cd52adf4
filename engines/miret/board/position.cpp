#include "board/position.h"

#include "board/attack_tables.h"
#include "board/fen_reader.h"
#include "board/keys.h"

namespace miret {

namespace {
bool sharedTablesBuilt = false;
}

void Position::buildSharedTables() {
  if (sharedTablesBuilt) return;
  BuildKnightAttacks();
  BuildKingAttacks();
  BuildLineTables();
  BuildDistanceTables();
  sharedTablesBuilt = true;
}

Position::Position() {
  buildSharedTables();
  // Black first: the order decides which draws become which keys.
  black = new BlackSide(this);
  white = new WhiteSide(this);
  white->opponent = black;
  black->opponent = white;
  sideToMove = white;
  setUpStartPosition();
}

Position::~Position() {
  delete white;
  delete black;
}

void Position::clear() {
  for (uint8_t& b : board) b = 0;
  occupancy = 0;
  history.reset();
  white->clear();
  black->clear();
}

void Position::computeKeyFromScratch() {
  GameState& st = *history.top;
  sideToMove->addKeys(st.key, st.pawnKey, st.castling[sideToMove->colour]);
  Side* other = sideToMove->opponent;
  other->addKeys(st.key, st.pawnKey, st.castling[other->colour]);
  if (sideToMove == white) st.key ^= SideToMoveKey;
  if (st.enPassantSquare) st.key ^= EnPassantFileKeys[st.enPassantSquare & 7];
}

void Position::setUpFrom(FenReader& source) {
  clear();
  source.parse(*this);
  computeKeyFromScratch();
}

void Position::setUpStartPosition() {
  FenReader reader(StartFen);
  setUpFrom(reader);
}

}  // namespace miret
