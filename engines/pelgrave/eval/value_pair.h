#pragma once
// Wertpaar: a middlegame value m and an endgame value e packed as e * 65536 + m,
// added and subtracted as plain 32-bit words.

#include <cstdint>

namespace pelgrave {

using Wertpaar = std::uint32_t;

constexpr Wertpaar WP(int mitte, int ende) { return std::uint32_t(ende) * 65536u + std::uint32_t(mitte); }
constexpr int Mitte(Wertpaar w) { return std::int16_t(w & 0xffffu); }
constexpr int Ende(Wertpaar w) { return std::int32_t((w + 32768u) & 0xffff0000u) / 65536; }
// n times a pair, as repeated 32-bit addition.
constexpr Wertpaar Mal(int n, Wertpaar w) { return std::uint32_t(n) * w; }

} // namespace pelgrave
