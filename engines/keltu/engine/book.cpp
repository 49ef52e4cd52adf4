#include "engine/book.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/text.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace keltu {

namespace {

// Milliseconds since the program started (the first call).
std::int64_t programMs() {
    static const std::uint64_t start = platform::monotonicMs();
    return static_cast<std::int64_t>(platform::monotonicMs() - start);
}

const bool startNoted = (programMs(), true);

} // namespace

TextBook::TextBook() {
    (void)startNoted;
    random.seed(static_cast<std::uint32_t>(platform::wallClockMs()));
    std::ifstream in("librito.txt", std::ios::binary);
    if (in) setText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

void TextBook::setText(std::string_view text) {
    text_.clear();
    positionCount = 0;
    for (char c : text) {
        if (c == '\n' || c == '\r') continue;
        text_.push_back(c);
        if (c == '(') ++positionCount;
    }
}

void TextBook::probe(std::uint32_t key1, std::uint32_t key2) {
    foundFrom = foundTo = 0;
    candidateCount = 0;
    const std::size_t length = text_.size();
    if (length < 4) return;
    const std::int32_t k1 = static_cast<std::int32_t>(key1), k2 = static_cast<std::int32_t>(key2);
    std::size_t pos = 0;
    bool found = false;
    while (pos + 3 < length) {
        const std::optional<std::int32_t> first = parseNumber(text_, pos);
        const std::size_t comma = text_.find(',', pos);
        if (comma == std::string::npos) return;
        const std::optional<std::int32_t> second = comma + 1 < length ? parseNumber(text_, comma + 1) : std::nullopt;
        if (first == k1 && second == k2) {
            pos = comma;
            found = true;
            break;
        }
        const std::size_t close = text_.find(')', comma);
        if (close == std::string::npos) return;
        pos = close + 1;
    }
    if (!found) return;
    const std::size_t open = text_.find('(', pos);
    if (open == std::string::npos) return;
    std::size_t p = open + 1;
    if (at(p + 4) == ')') {
        foundFrom = squareFromText(text_, p);
        foundTo = squareFromText(text_, p + 2);
        if (echo) {
            std::printf("%s  %c%c%c%c 100%%\n", uciMode ? "info string" : "0 0 0 0", at(p), at(p + 1), at(p + 2),
                        at(p + 3));
            platform::flushOutput();
        }
        return;
    }
    if (echo) std::printf("%s", uciMode ? "info string  " : "0 0 0 0 ");
    for (;;) {
        if (p + 5 >= length) break;
        const int from = squareFromText(text_, p), to = squareFromText(text_, p + 2);
        const char move[4] = {at(p), at(p + 1), at(p + 2), at(p + 3)};
        int pc;
        if (digitValue(at(p + 6)) < 0) {
            pc = digitValue(at(p + 5));
            --p;
        } else {
            pc = 10 * digitValue(at(p + 5)) + digitValue(at(p + 6));
        }
        if (pc < 0) pc = 0;
        if (echo) std::printf("%c%c%c%c %d%%", move[0], move[1], move[2], move[3], pc);
        if (candidateCount < maxCandidates) {
            candidateFrom[candidateCount] = from;
            candidateTo[candidateCount] = to;
            percent[candidateCount] = pc;
            ++candidateCount;
        }
        if (at(p + 7) != '/') break;
        if (echo) std::printf(",");
        p += 8;
    }
    if (echo) {
        std::printf("\n");
        platform::flushOutput();
    }
    choose(static_cast<int>((random.next() + programMs()) % 100));
}

void TextBook::choose(int r) {
    foundFrom = foundTo = 0;
    int sum = 0;
    for (int i = 0; i < candidateCount; ++i) {
        sum += percent[i];
        if (r < sum) {
            foundFrom = candidateFrom[i];
            foundTo = candidateTo[i];
            return;
        }
    }
}

} // namespace keltu
