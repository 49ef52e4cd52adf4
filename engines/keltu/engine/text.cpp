#include "engine/text.h"

namespace keltu {

int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

std::optional<std::int32_t> parseNumber(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::nullopt;
    bool negative = false;
    if (digitValue(text[pos]) < 0) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || digitValue(text[pos]) < 0) return std::nullopt;
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    for (; pos < text.size() && digitValue(text[pos]) >= 0; ++pos) {
        value = value * 10 + digitValue(text[pos]);
        if (value > limit) value = limit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

int squareFromText(std::string_view text, std::size_t pos) {
    if (pos + 1 >= text.size()) return 0;
    const char f = text[pos], r = text[pos + 1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return 0;
    return 10 * (r - '0') + (f - 'a' + 1);
}

} // namespace keltu
