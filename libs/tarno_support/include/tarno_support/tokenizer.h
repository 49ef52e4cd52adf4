#pragma once
// Splits a protocol command line into words.

#include <cstdint>

#include "tarno_support/string.h"

namespace tarno_support {

// Blanks: the space and every byte that is 13 or less as a signed 8-bit
// number (control characters and all bytes from 128 up). Word characters:
// letters, digits and "-+_/:"; any other character is a token of its own.
class Tokenizer {
public:
    explicit Tokenizer(const String& text);

    // The next word, single character or, at the end, the empty string.
    const String& NextToken();
    // From the next non-blank up to the next line feed (or the end); the
    // position stays at that line feed.
    const String& RestOfLine();

private:
    bool IsBlank(char c) const { return c == ' ' || static_cast<signed char>(c) <= 13; }
    bool IsWordChar(char c) const;
    void SkipBlanks();

    String text_;
    String token_;
    std::int32_t position_ = 0;
    String extraWordChars_;
};

} // namespace tarno_support
