#pragma once
// The text opening book "librito.txt": entries "key1,key2(e2e4)" or
// "key1,key2(e2e4 45/d2d4 35/g1f3 20)"; line breaks carry no meaning.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rand15.h"

namespace keltu {

class TextBook {
public:
    static constexpr int maxCandidates = 22;

    // Loads "librito.txt" from the working folder (an empty book when absent)
    // and seeds the draw with the time of day.
    TextBook();

    // Takes `text` as the book's contents (line breaks dropped).
    void setText(std::string_view text);
    // Looks the position up; sets foundFrom/foundTo (0 when not found or no
    // candidate was drawn) and prints the candidates when `echo` is set.
    void probe(std::uint32_t key1, std::uint32_t key2);
    void release() { text_.clear(); text_.shrink_to_fit(); }
    // Chooses among the last probed candidates for a draw r in 0..99: the
    // first whose running sum of percentages exceeds r (none: 0, 0).
    void choose(int r);

    int uciMode = 0;
    int echo = 1;
    int positionCount = 0;
    int foundFrom = 0, foundTo = 0;
    int candidateCount = 0;
    int percent[maxCandidates] = {};
    int candidateFrom[maxCandidates] = {}, candidateTo[maxCandidates] = {};
    platform::Rand15 random;

private:
    // The character at `pos`, NUL past the text.
    char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    std::string text_;
};

} // namespace keltu
