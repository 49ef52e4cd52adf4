#include "board/game_vector.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "board/keys.h"
#include "board/move_text.h"

namespace miret {

namespace {
[[noreturn]] void allocationFailure(const char* text, bool toErr) {
  if (toErr) std::cerr << text << std::endl;
  else std::cout << text << std::endl;
  std::exit(-1);
}
}  // namespace

GameVector::GameVector() : capacity(InitialCapacity) {
  begin = new (std::nothrow) GameState[InitialCapacity];
  if (!begin) allocationFailure("Error de asignacion de memoria al crear Vector", true);
  root = top = begin;
}

GameVector::~GameVector() { delete[] begin; }

void GameVector::reset() {
  root = top = begin;
  uint32_t undo = begin->undoWord;
  *begin = GameState{};
  begin->undoWord = undo;
}

void GameVector::grow() {
  GameState* bigger = new (std::nothrow) GameState[size_t(capacity) * 2];
  if (!bigger) allocationFailure("Memory allocation error in game vector", false);
  for (int i = 0; i < capacity; ++i) bigger[i] = begin[i];
  root = bigger + (root - begin);
  top = bigger + (top - begin);
  delete[] begin;
  begin = bigger;
  capacity *= 2;
}

void GameVector::pushMove(Move m) {
  if ((top - begin) + 1 == capacity) grow();
  const GameState& prev = *top;
  GameState& next = top[1];
  next.move = m;
  next.undoWord = prev.undoWord;
  next.pawnKey = prev.pawnKey;
  next.repetitionPlies = prev.repetitionPlies;
  next.fiftyMoveClock = prev.fiftyMoveClock;
  next.castling[0] = prev.castling[0];
  next.castling[1] = prev.castling[1];
  next.key = prev.key ^ SideToMoveKey;
  if (prev.enPassantSquare) next.key ^= EnPassantFileKeys[prev.enPassantSquare & 7];
  next.enPassantSquare = 0;
  ++top;
}

void GameVector::pushNullMove() {
  if ((top - begin) + 1 == capacity) grow();
  const GameState& prev = *top;
  GameState& next = top[1];
  next.move = 0;
  next.key = prev.key ^ SideToMoveKey;
  if (prev.enPassantSquare) next.key ^= EnPassantFileKeys[prev.enPassantSquare & 7];
  next.repetitionPlies = 0;
  next.fiftyMoveClock = 0;
  next.enPassantSquare = 0;
  next.pawnKey = prev.pawnKey;
  next.castling[0] = prev.castling[0];
  next.castling[1] = prev.castling[1];
  ++top;
}

bool GameVector::isRepetition() const {
  int n = top->repetitionPlies;
  if (n < 4) return false;
  // Never look back before the first record.
  int available = int(top - begin);
  if (n > available) n = available;
  for (int d = 4; d <= n; d += 2)
    if (top[-d].key == top->key) return true;
  return false;
}

bool GameVector::isThreefoldRepetition() const {
  int n = top->repetitionPlies;
  if (n < 8) return false;
  int available = int(top - begin);
  if (n > available) n = available;
  int found = 0;
  for (int d = 4; d <= n; d += 2)
    if (top[-d].key == top->key && ++found == 2) return true;
  return false;
}

void GameVector::dump(std::ostream& out) const {
  out << "Num elements = " << (root - begin) << '\n';
  std::string text;
  for (const GameState* r = begin; r <= top; ++r) {
    coordinateText(r->move, text);
    out << (r <= root ? "P " : "M ") << text << ' ' << r->key << ' ' << r->pawnKey << ' '
        << r->repetitionPlies << ' ' << int(r->fiftyMoveClock) << ' ' << (r->castling[0] & 1)
        << ((r->castling[0] >> 1) & 1) << ' ' << (r->castling[1] & 1) << ((r->castling[1] >> 1) & 1)
        << ' ' << int(r->enPassantSquare) << " \n";
  }
}

}  // namespace miret
