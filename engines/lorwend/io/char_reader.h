#pragma once
// Character reader of the command loop and the position parsers: one character
// at a time with one character of put-back, words and numbers as the formatted
// reads "%999s", "%u" and "%d" take them.
//
// A CR right before LF is dropped, so CR LF lines read like LF lines. At end of
// input the program's reader ends the process (exit code 0, output flushed);
// a reader over a string reports the end instead, for tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace lorwend {

inline constexpr int EndOfInput = -1;

class CharReader {
public:
    virtual ~CharReader() = default;

    // The next character (0..255), or EndOfInput.
    int get();
    // Puts one character back; the next get() returns it.
    void unget(int c);

    // Skips white space (line ends included), then reads up to 999 further
    // characters that are not white space. False at end of input before a word.
    bool readWord(std::string& word);
    // "%u": skips white space, then reads an optionally signed decimal number.
    // False (value unchanged) when no digit follows.
    bool readUnsigned(std::uint32_t& value);
    // "%d": the same for a signed number.
    bool readSigned(std::int32_t& value);

    // Skips blanks and tabs. Returns the first other character, put back (a
    // newline included), or EndOfInput.
    int skipBlanks();
    // Reads up to and including the next newline (or to end of input).
    void skipLine();
    // Reads the rest of the line, newline included, keeping at most
    // `capacity` - 1 characters (the rest of a longer line stays unread).
    std::string readRestOfLine(std::size_t capacity);

protected:
    // The next raw byte, or EndOfInput.
    virtual int readRaw() = 0;
    // Called at end of input; the program's reader does not return.
    virtual void onEnd() {}

private:
    bool readNumber(std::int64_t& value);
    int rawWithPending();
    int pushed_ = EndOfInput;   // put-back character
    int pending_ = EndOfInput;  // raw byte read after a CR that was not followed by LF
};

// Reader over a fixed text (tests): end of input is reported, never exits.
class StringReader : public CharReader {
public:
    explicit StringReader(std::string_view text) : text_(text) {}
    // Characters not yet read (put-back ones excluded).
    std::string_view rest() const { return std::string_view(text_).substr(pos_); }

protected:
    int readRaw() override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Reader of standard input through the platform line reader; end of input
// ends the process through ExitAtEndOfInput.
class StandardInputReader : public CharReader {
protected:
    int readRaw() override;
    void onEnd() override;

private:
    std::string buffer_;
    std::size_t pos_ = 0;
};

// Flushes standard output and ends the process with exit code 0 at once,
// without running destructors (a search thread may still be running).
[[noreturn]] void ExitAtEndOfInput();

} // namespace lorwend
