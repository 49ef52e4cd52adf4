#pragma once
// Writing a position of the rules module (chess_rules.h) as a FEN.

#include "testing/chess_rules.h"

#include <string>

namespace enginetest::chess {

// The FEN of a position of standard chess (castling rights as KQkq).
std::string toFen(const Position& position);

} // namespace enginetest::chess
