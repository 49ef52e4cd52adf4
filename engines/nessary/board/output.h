#pragma once
// Console output: every write goes out at once (the interface reads lines as they come).

#include "platform/console.h"

#include <cstdio>
#include <string>

namespace nessary {

inline void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    platform::flushOutput();  // nobody reading any more ends the engine as "quit"
}
inline void printLine(const std::string& text) { print(text + "\n"); }

// Writes the whole file through a temporary name and renames it, so a failure never
// leaves a half-written file; false when it could not be written.
bool ReplaceFile(const std::string& fileName, const std::string& bytes);

} // namespace nessary
