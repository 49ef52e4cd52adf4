#pragma once
// Standard input and output of the protocols: whole lines out, chunks of lines in.
#include <string>

namespace miret {

class ConsoleIo {
 public:
  static constexpr size_t ChunkSize = 1023;

  // Fills text with everything the interface has written, ending with a line feed;
  // may hold several lines. End of input ends the process with exit code 0.
  void readChunkedLine(std::string& text);
  // Reads the first line only (used before any other thread exists); no line feed kept.
  // End of input ends the process with exit code 0.
  void readLineByteByByte(std::string& text);
  // Writes text and a line feed and flushes; lines from several threads never interleave.
  void writeLine(const std::string& text);
};

// Splits the next line off text at position; false (and an empty line) when no line
// feed follows. One carriage return before the line feed is dropped.
bool nextLine(const std::string& text, std::string& line, size_t& position);

// Flushes the output and ends the process at once, without static destructors.
[[noreturn]] void endProcess(int code);

}  // namespace miret
