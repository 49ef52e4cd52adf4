#pragma once
// King and pawn against king: one bit per placement, 1 when the side with the
// pawn wins. Canonical frame: the pawn moves towards rank index 0.

#include <cstdint>

namespace velsun {

constexpr int KpkBits = 196608;

// Squares in the frame (the caller mirrors a white pawn's placement vertically).
bool KpkBitbaseProbe(int strongKing, int pawn, int weakKing, bool strongToMove);

// The table (computed once by retrograde analysis on first use), 24,576 bytes.
const std::uint8_t* kpkTable();

} // namespace velsun
