#pragma once
// The frame shared by the runs over an EPD file: every line is printed, set up on the
// position and shown, then handed with the side to move to the caller's step.
#include <fstream>
#include <iostream>
#include <string>

#include "app/console_io.h"
#include "app/epd_record.h"
#include "board/display.h"
#include "board/position.h"

namespace miret {

// A file that cannot be opened ends the process (-1). Lines are taken whole, with one
// trailing CR dropped; a last line without a line feed counts.
template <typename Step>
void forEachEpdPosition(Position& pos, const std::string& fileName, Step step) {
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
    out << "Position " << line << std::endl;
    record.setText(line);
    pos.setUpFrom(record);
    out << pos << std::endl;
    Side& side = record.turn == 1 ? *pos.black : *pos.white;
    step(side, record);
  }
}

}  // namespace miret
