#include "moves/multipv_table.h"

#include <utility>

namespace miret {

void MultiPvTable::reset() {
  for (PvLine& line : lines) line = PvLine{};
  lineCount = 0;
  maxLines = 1;
}

int MultiPvTable::find(Move firstMove) const {
  for (int i = 0; i < lineCount; ++i)
    if (lines[i].moves.entries[0].move == firstMove) return i;
  return -1;
}

void MultiPvTable::update(const PvLine& line) {
  int held = find(line.moves.entries[0].move);
  if (held >= 0) {
    lines[held] = line;
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int i = 0; i + 1 < lineCount; ++i)
        if (!ranksBefore(lines[i], lines[i + 1])) {
          std::swap(lines[i], lines[i + 1]);
          swapped = true;
        }
    }
    return;
  }
  int at = lineCount;
  while (at > 0 && beats(line, lines[at - 1])) --at;
  if (lineCount < maxLines) {
    ++lineCount;
  } else if (at >= lineCount) {
    return;
  }
  for (int i = lineCount - 1; i > at; --i) lines[i] = lines[i - 1];
  lines[at] = line;
}

}  // namespace miret
