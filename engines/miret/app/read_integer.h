#pragma once
// Number arguments of protocol commands.
#include <cstdint>
#include <sstream>

namespace miret {

// The next word as a decimal integer; 0 when it is missing or not a number
// (the stream is cleared so the line's other words can still be read).
inline int64_t readInteger(std::istringstream& words) {
  long long value = 0;
  if (!(words >> value)) {
    words.clear();
    value = 0;
  }
  return value;
}

}  // namespace miret
