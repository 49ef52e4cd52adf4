#pragma once
// Move-path enumeration used to check the generator and make/unmake.

#include <cstdint>

namespace posket {

std::uint64_t perft(int depth);
// Prints " <move> - <count>" per root move and the summary lines.
std::uint64_t start_perft(int depth);

} // namespace posket
