#include "board/move_text.h"
#include "moves/move.h"

namespace miret {

void MoveList::removeAt(int index) {
  --count;
  for (int i = index; i < count; ++i) entries[i] = entries[i + 1];
}

bool MoveList::containsMove(Move m) const {
  for (int i = 0; i < count; ++i)
    if (entries[i].move == m) return true;
  return false;
}

void MoveList::toText(std::string& out) const {
  out.clear();
  std::string text;
  for (int i = 0; i < count; ++i) {
    coordinateText(entries[i].move, text);
    if (i) out += ' ';
    out += text;
  }
}

void MoveList::toAlgebraicText(std::string& out) const {
  out = longText(entries[0].move);
  for (int i = 1; i < count; ++i) out += ' ' + longText(entries[i].move);
}

std::ostream& operator<<(std::ostream& out, const MoveList& list) {
  std::string text;
  list.toText(text);
  return out << text;
}

}  // namespace miret
