#pragma once
// Text picture of a Position.
#include <ostream>

namespace miret {

class Position;

std::ostream& writeBoard(std::ostream& out, const Position& position);
std::ostream& operator<<(std::ostream& out, const Position& position);

}  // namespace miret
