#include "board/self_checks.h"

#include <cstdlib>

#include "board/display.h"
#include "board/fen_reader.h"
#include "board/keys.h"
#include "board/move_text.h"
#include "board/position.h"

namespace miret {

namespace {

bool kingAttacked(const Side& side) { return side.opponent->attacksSquare(side.kingSquare); }

}  // namespace

void verifyMove(Side& side, Move m, uint32_t extra, bool expected, std::ostream& out) {
  side.makeMove(m, extra);
  bool attacked = kingAttacked(side);
  side.unmakeMove(m, extra);
  if (attacked == expected) {
    if (!expected) return;
    out << "Check evasions generator error " << std::endl;
  } else {
    out << std::endl << "InCheck error" << std::endl;
  }
  printSan(side, m, out);
  writeBoard(out, *side.position) << std::endl;
  side.position->history.dump(out);
  out << std::endl;
  std::exit(0);
}

bool givesCheckByMaking(Side& side, Move m, uint32_t extra) {
  side.makeMove(m, extra);
  bool check = kingAttacked(*side.opponent);
  side.unmakeMove(m, extra);
  return check;
}

bool hasPassedPawn(const Side& side) {
  Bitboard enemy = side.opponent->pieces[Pawn]->squares;
  for (Bitboard b = side.pieces[Pawn]->squares; b;)
    if (!(side.passedPawnMask[popLowest(b)] & enemy)) return true;
  return false;
}

bool hasProtectedPassedPawn(Side& side) {
  side.pawnAttacks = side.pawns->pawnAttackSet();
  Bitboard own = side.pieces[Pawn]->squares;
  Bitboard enemy = side.opponent->pieces[Pawn]->squares;
  for (Bitboard b = own; b;) {
    Square s = popLowest(b);
    if (!(side.passedPawnMask[s] & enemy) && (side.opponent->pawns->attackTable[s] & own)) return true;
  }
  return false;
}

bool hasIsolatedPawn(const Side& side) {
  Bitboard own = side.pieces[Pawn]->squares;
  for (Bitboard b = own; b;)
    if (!(AdjacentFiles[fileOf(popLowest(b))] & own)) return true;
  return false;
}

bool hasDoubledPawn(const Side& side) {
  Bitboard own = side.pieces[Pawn]->squares;
  for (Bitboard b = own; b;)
    if (side.opponent->frontSpan[popLowest(b)] & own) return true;
  return false;
}

void keyFromScratch(const Side& side, GameState& state) {
  side.addKeys(state.key, state.pawnKey, state.castling[side.colour]);
  const Side& other = *side.opponent;
  other.addKeys(state.key, state.pawnKey, state.castling[other.colour]);
  if (side.colour == White) state.key ^= SideToMoveKey;
  if (state.enPassantSquare) state.key ^= EnPassantFileKeys[state.enPassantSquare & 7];
}

void setUpFromFenText(Position& position, const std::string& text) {
  position.clear();
  FenReader reader(text);
  reader.parse(position);
}

void printCastleRights(uint8_t rights, std::ostream& out) {
  out << "cks " << (rights & 1) << " cqs " << ((rights >> 1) & 1) << std::endl;
}

void printSan(const Side& side, Move m, std::ostream& out) {
  std::string text;
  moveTextOrUnknown(side, m, text);
  out << text;
}

}  // namespace miret
