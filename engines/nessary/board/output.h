#pragma once
// Console output: every write goes out at once (the interface reads lines as they come).

#include <cstdio>
#include <string>

namespace nessary {

inline void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
inline void printLine(const std::string& text) { print(text + "\n"); }

} // namespace nessary
