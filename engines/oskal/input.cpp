#include "input.h"

#include <cerrno>
#include <unistd.h>

#include "platform/console.h"
#include "platform/input.h"

namespace oskal {

namespace {
bool IsSpaceOrControl(unsigned char c) { return c <= ' ' || c == 127; }
}  // namespace

std::deque<std::string>& PendingLines() {
  static std::deque<std::string> lines;
  return lines;
}

std::string TrimText(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsSpaceOrControl(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsSpaceOrControl(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

int InputAvailable() {
  platform::InputReader& in = platform::InputReader::standardInput();
  return in.lineWaiting() || in.atEnd() ? 1 : 0;
}

void WaitForInput(int ms) { platform::InputReader::standardInput().waitForInput(ms); }

std::string ReadInputLine() {
  std::optional<std::string> line = platform::InputReader::standardInput().readLine();
  if (!line) return "quit";
  return TrimText(*line);
}

void SendLine(const std::string& text) {
  std::string out = text + "\n";
  const char* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    ssize_t n = ::write(1, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      platform::outputFailed();  // the interface has gone: ends the engine as "quit"
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace oskal
