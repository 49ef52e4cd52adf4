#pragma once
// The opening book: a file of 16-byte big-endian records (key, move, weight,
// learn) sorted by the format's position key, probed by binary search in the
// file itself.

#include <cstdint>

#include "board/position.h"

namespace velsun {

extern const std::uint64_t bookRandom64[781];

std::uint64_t bookKey(const Position& pos);

// Closes the book; with "OwnBook" on opens the "Book File" (a missing file leaves none open).
void openBook();
bool bookOpen();
// A legal move of `pos` chosen by the stored weights, or 0.
Move bookProbe(const Position& pos);
// floor(r * n / 32767) for a draw r of 0..32767: 0..n.
int bookRandom(int n);
void seedBookRandom(std::uint32_t seed);

} // namespace velsun
