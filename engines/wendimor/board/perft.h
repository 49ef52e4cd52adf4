// Leaf counts of the legal move tree of the current position.
#pragma once

#include <cstdint>

namespace wendimor {

std::uint64_t Perft(int depth);

}  // namespace wendimor
