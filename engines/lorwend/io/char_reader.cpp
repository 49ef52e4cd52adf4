#include "io/char_reader.h"

#include <cstdio>
#include <limits>
#include <unistd.h>

#include "platform/input.h"

namespace lorwend {

namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr std::size_t MaxWordLength = 999;

} // namespace

int CharReader::rawWithPending() {
    if (pending_ != EndOfInput) {
        int c = pending_;
        pending_ = EndOfInput;
        return c;
    }
    return readRaw();
}

int CharReader::get() {
    if (pushed_ != EndOfInput) {
        int c = pushed_;
        pushed_ = EndOfInput;
        return c;
    }
    int c = rawWithPending();
    if (c == '\r') {
        int next = rawWithPending();
        if (next == '\n') return '\n';
        pending_ = next;
    }
    if (c == EndOfInput) onEnd();
    return c;
}

void CharReader::unget(int c) { pushed_ = c; }

bool CharReader::readWord(std::string& word) {
    word.clear();
    int c = get();
    while (isSpace(c)) c = get();
    if (c == EndOfInput) return false;
    while (c != EndOfInput && !isSpace(c)) {
        word.push_back(static_cast<char>(c));
        if (word.size() == MaxWordLength) return true;
        c = get();
    }
    if (c != EndOfInput) unget(c);
    return true;
}

bool CharReader::readNumber(std::int64_t& value) {
    int c = get();
    while (isSpace(c)) c = get();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = get();
    }
    if (c < '0' || c > '9') {
        if (c != EndOfInput) unget(c);
        return false;
    }
    std::int64_t n = 0;
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    while (c >= '0' && c <= '9') {
        if (n < limit) n = n * 10 + (c - '0');
        c = get();
    }
    if (c != EndOfInput) unget(c);
    value = negative ? -n : n;
    return true;
}

bool CharReader::readUnsigned(std::uint32_t& value) {
    std::int64_t n = 0;
    if (!readNumber(n)) return false;
    // Out-of-range numbers saturate; a negative one wraps as the format does.
    if (n > std::numeric_limits<std::uint32_t>::max()) n = std::numeric_limits<std::uint32_t>::max();
    if (n < -std::int64_t{std::numeric_limits<std::uint32_t>::max()}) n = 1;
    value = static_cast<std::uint32_t>(n);
    return true;
}

bool CharReader::readSigned(std::int32_t& value) {
    std::int64_t n = 0;
    if (!readNumber(n)) return false;
    if (n > std::numeric_limits<std::int32_t>::max()) n = std::numeric_limits<std::int32_t>::max();
    if (n < std::numeric_limits<std::int32_t>::min()) n = std::numeric_limits<std::int32_t>::min();
    value = static_cast<std::int32_t>(n);
    return true;
}

int CharReader::skipBlanks() {
    int c = get();
    while (c == ' ' || c == '\t') c = get();
    if (c != EndOfInput) unget(c);
    return c;
}

void CharReader::skipLine() {
    int c = get();
    while (c != EndOfInput && c != '\n') c = get();
}

std::string CharReader::readRestOfLine(std::size_t capacity) {
    std::string text;
    while (text.size() + 1 < capacity) {
        int c = get();
        if (c == EndOfInput) break;
        text.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return text;
}

int StringReader::readRaw() {
    if (pos_ >= text_.size()) return EndOfInput;
    return static_cast<unsigned char>(text_[pos_++]);
}

int StandardInputReader::readRaw() {
    if (pos_ >= buffer_.size()) {
        buffer_ = platform::InputReader::standardInput().readSome(4096);
        pos_ = 0;
        if (buffer_.empty()) return EndOfInput;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

void StandardInputReader::onEnd() { ExitAtEndOfInput(); }

void ExitAtEndOfInput() {
    std::fflush(stdout);
    _exit(0);
}

} // namespace lorwend
