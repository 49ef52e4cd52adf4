#pragma once
// Small text helpers of the command parsers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keltu {

// '0'..'9' -> 0..9, anything else -1.
int digitValue(char c);

// The number at `pos`: when the character there is not a digit the number
// starts one further on and is negative when that character was '-'. The value
// saturates at the 32-bit range; no digit gives no value.
std::optional<std::int32_t> parseNumber(std::string_view text, std::size_t pos);

// A square "e2" at `pos` as 10 * rank + file; 0 unless a file a-h is followed
// by a rank 1-8.
int squareFromText(std::string_view text, std::size_t pos);

} // namespace keltu
