// Input lines from a console, a pipe or a file; the token scanner and integer parser.
#pragma once
#include <cstddef>
#include <memory>

namespace bellowin {

constexpr int kLineSize = 4096;

// Where input bytes come from: standard input in the program, scripted reads in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 or less at the end or on failure. May block.
    virtual int read(char* buffer, int size) = 0;
    // Bytes a read would return without blocking.
    virtual std::size_t available() = 0;
    // The input has ended and every byte has been read (a read would return at once).
    virtual bool ended() { return false; }
};

enum InputMode { kInputUnset = 0, kInputConsole = 1, kInputPipe = 2, kInputFile = 3 };

// Sets the mode once from standard input; later calls do nothing.
void initInput();
// Sets the mode with a given source (tests; also the program's start-up).
void initInput(InputMode mode, std::unique_ptr<ByteSource> source);
int inputMode();
// Back to no mode once a console reader has ended (tests).
void resetInput();
bool inputPending();
// One line into a kLineSize buffer, NUL-terminated; its length, or -1 at the end of input.
int readLine(char* buffer);

// Console queue length (waiting lines), for the pending test.
int consoleQueueCount();

class TokenCursor {
public:
    explicit TokenCursor(const char* line);
    void next();
    bool hasToken() const { return token_ != nullptr && *token_ != 0; }
    bool equals(const char* text) const;
    void copy(std::size_t limit, char* out) const;
    const char* token() const { return token_; }
    std::size_t length() const { return length_; }

private:
    const char* token_;
    std::size_t length_;
};

bool parseInt(const char* text, int* out = nullptr);

}  // namespace bellowin
