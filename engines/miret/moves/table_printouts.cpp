#include "moves/table_printouts.h"

#include <sstream>
#include <string>

#include "board/move_text.h"
#include "moves/move_picker.h"
#include "moves/transposition_table.h"

namespace miret {

std::ostream& operator<<(std::ostream& out, const MovePicker& picker) {
  for (int i = 0; i < picker.moves.count; ++i) {
    const MoveEntry& e = picker.moves.entries[i];
    out << "[" << longText(e.move) << " " << e.score << "] ";
  }
  return out;
}

void printHashTableStatistics(const TranspositionTable& table, std::ostream& out) {
  // The full printout ends with the age line; everything before it is shared.
  std::ostringstream full;
  full.copyfmt(out);
  table.TranspositionTable::printStatistics(full);
  std::string text = full.str();
  size_t ageLine = text.rfind("#  timeStamp");
  out << text.substr(0, ageLine) << std::flush;
  out.precision(2);
}

}  // namespace miret
