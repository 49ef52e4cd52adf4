#pragma once
// The search benchmark: fixed positions, fixed depth, one thread.

#include <cstdint>

namespace pelgrave {

constexpr int BenchTiefe = 12; // half plies

// Searches every bench position to BenchTiefe and returns the nodes of all of them.
std::uint64_t BenchKnoten();

} // namespace pelgrave
