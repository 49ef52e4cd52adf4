#pragma once
// Longest-match scanner that splits PGN text into the tokens of pgn_token_codes.h.
// At each point the longest text any rule matches wins; of equally long matches
// the earlier rule. Newlines, blanks, tabs and carriage returns separate tokens.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "book/pgn_token_codes.h"

namespace miret {

// What Scan leaves for the parser besides the code: the token text for moves,
// strings and comments (quotes, braces, check signs and "ep" kept), the character
// itself for a single-character token; other tokens leave it untouched.
struct TokenValue {
  std::string text;
  int character = 0;
};

struct ScannerBuffer {
  enum EndOfInput { NotSeen, Pending, Done };
  std::istream* input = nullptr;
  std::vector<char> chars;  // grows when one token fills it
  size_t position = 0;      // next character to scan
  size_t capacity = 0;
  size_t count = 0;         // characters held, from chars[0]
  EndOfInput endState = NotSeen;
};

class YY_PgnScanner_CLASS {
 public:
  static constexpr size_t BufferCapacity = 16384;
  static constexpr size_t ReadChunk = 8192;

  YY_PgnScanner_CLASS() = default;
  virtual ~YY_PgnScanner_CLASS() = default;
  YY_PgnScanner_CLASS(const YY_PgnScanner_CLASS&) = delete;
  YY_PgnScanner_CLASS& operator=(const YY_PgnScanner_CLASS&) = delete;

  // Next token code, 0 at the end of input. The first call takes standard input
  // and output where no streams were set and creates the buffer.
  int Scan(TokenValue& value);

  virtual void EchoToken();
  // Reads up to `maximum` bytes; 0 at the end of the stream, -1 when it went bad.
  virtual long YY_INPUT(char* into, size_t maximum);
  // Prints the message on the error stream and ends the process with status 1.
  [[noreturn]] virtual void ScannerError(const char* message);
  // 1: no further input after the end of the stream.
  virtual int WrapInput() { return 1; }

  // Raw access and buffer handling.
  int input();  // next raw character, -1 at the end
  void Unput(int c);
  void Restart(std::istream* stream);
  std::unique_ptr<ScannerBuffer> SwitchToBuffer(std::unique_ptr<ScannerBuffer> next);  // returns the previous one
  void LoadBufferState();
  std::unique_ptr<ScannerBuffer> YY_PgnScanner_CREATE_BUFFER(std::istream* stream, size_t capacity);
  void DeleteBuffer();  // releases the current buffer
  void InitBuffer(ScannerBuffer& buffer, std::istream* stream);
  void Reset();  // back to the constructed state, keeping line and column

  std::istream* inputStream = nullptr;   // not owned
  std::ostream* outputStream = nullptr;  // not owned
  int32_t lineNumber = 1;
  int32_t columnNumber = 1;
  std::string tokenText;
  bool firstCall = true;

 private:
  std::unique_ptr<ScannerBuffer> buffer;

  void startIfFirst();
  // Character at `offset` from the scan position, reading more input as needed; -1 at the end.
  int at(size_t offset);
  bool FillBuffer();
  long longestMatch(const char* pattern, size_t offset);
  long atomLength(const char* atom, const char* atomEnd, size_t offset);
};

}  // namespace miret
