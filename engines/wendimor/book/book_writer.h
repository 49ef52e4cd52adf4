// Making key files and books from lines of coordinate moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendimor {

inline constexpr std::uint32_t kBookKeySeed = 12345;

// Writes DIR/random1.bin and DIR/random2.bin from the fixed seed; false on a write error.
bool WriteBookKeys(const std::string& dir);
// Lines of moves such as "e2e4 e7e5? g1f3"; a move followed by '?' is not playable.
// Blank lines and lines starting with '#' are skipped. Empty with error set on a bad move word.
std::vector<std::uint8_t> BuildBook(const std::vector<std::string>& lines, std::string& error);

}  // namespace wendimor
