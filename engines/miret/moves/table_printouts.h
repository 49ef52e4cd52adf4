#pragma once
// Printouts of a move picker's list and of the hash-table counters without the age.
#include <ostream>

namespace miret {

class MovePicker;
class TranspositionTable;

// "[<long text> <score>] " for every entry of the picker's list.
std::ostream& operator<<(std::ostream& out, const MovePicker& picker);

// The table's statistics lines from "# TTABLE ACCESS" to the collisions, in the same
// widths and precision; leaves the stream's precision at 2 as the full printout does.
void printHashTableStatistics(const TranspositionTable& table, std::ostream& out);

}  // namespace miret
