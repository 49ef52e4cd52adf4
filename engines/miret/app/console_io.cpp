#include "app/console_io.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/console.h"
#include "platform/input.h"

namespace miret {

namespace {
std::mutex outputLock;
}

void endProcess(int code) {
  {
    std::lock_guard<std::mutex> guard(outputLock);
    std::cout.flush();
    std::fflush(stdout);
  }
  std::_Exit(code);
}

void ConsoleIo::readChunkedLine(std::string& text) {
  text.clear();
  auto& input = platform::InputReader::standardInput();
  for (;;) {
    std::string chunk = input.readSome(ChunkSize);
    // End of input ends the session as "quit" does.
    if (chunk.empty()) endProcess(0);
    // A zero byte ends what the chunk contributes.
    size_t zero = chunk.find('\0');
    text.append(chunk, 0, zero);
    if (chunk.back() == '\n') return;
  }
}

void ConsoleIo::readLineByteByByte(std::string& text) {
  std::optional<std::string> line = platform::InputReader::standardInput().readLine();
  if (!line) endProcess(0);
  text = *line;
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.erase(zero);
}

void ConsoleIo::writeLine(const std::string& text) {
  std::lock_guard<std::mutex> guard(outputLock);
  std::cout << text << '\n' << std::flush;
  // Nobody reading any more ends the engine as "quit".
  if (!std::cout) platform::outputFailed();
}

bool nextLine(const std::string& text, std::string& line, size_t& position) {
  size_t feed = text.find('\n', position);
  if (feed == std::string::npos) {
    line.clear();
    return false;
  }
  size_t end = feed;
  if (end > position && text[end - 1] == '\r') --end;
  line.assign(text, position, end - position);
  position = feed + 1;
  return true;
}

}  // namespace miret
