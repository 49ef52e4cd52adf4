#pragma once
// The frame shared by the runs over an EPD file: every line is printed, set up on the
// position and shown, then handed with the side to move to the caller's step.
#include <fstream>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "app/console_io.h"
#include "app/epd_record.h"
#include "board/display.h"
#include "board/position.h"

namespace miret {

// A file that cannot be opened ends the process (-1). Lines are taken whole, with one
// trailing CR dropped; a last line without a line feed counts. Given a `refused` step (the
// test runner), blank lines are skipped and a line whose piece placement the FEN reader
// would end the process on goes to it with the reason; without one, such lines end the
// process as the FEN reader does.
template <typename Step, typename Refused = std::nullptr_t>
void forEachEpdPosition(Position& pos, const std::string& fileName, Step step, Refused refused = nullptr) {
  std::ifstream file(fileName);
  if (!file) {
    std::cout << "Error opening file " << fileName << "!" << std::endl;
    endProcess(-1);
  }
  std::ostream& out = std::cout;
  EpdRecord record;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string fault;
    if constexpr (!std::is_null_pointer_v<Refused>) {
      std::string placement;
      if (!(std::istringstream(line) >> placement)) continue;
      fault = FenReader::placementFault(placement);
    }
    out << "Position " << line << std::endl;
    if constexpr (!std::is_null_pointer_v<Refused>) {
      if (!fault.empty()) {
        refused(fault);
        continue;
      }
    }
    record.setText(line);
    pos.setUpFrom(record);
    out << pos << std::endl;
    Side& side = record.turn == 1 ? *pos.black : *pos.white;
    step(side, record);
  }
}

}  // namespace miret
