#pragma once
// A protocol session with the program, for the search and XBoard tests.

#include <testing/engine_process.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wendimor::test {

using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline std::size_t CountPrefix(const Lines& lines, const std::string& prefix) {
  std::size_t n = 0;
  for (const std::string& l : lines) n += StartsWith(l, prefix);
  return n;
}

class Session {
 public:
  void Send(const std::string& line) { e.send(line); }
  // Lines up to and including the first one starting with prefix.
  Lines Until(const std::string& prefix, milliseconds timeout = enginetest::defaultTimeout()) {
    auto line = e.expectPrefix(prefix, timeout);
    Lines lines = e.before();
    EXPECT_TRUE(line) << "no " << prefix;
    if (line) lines.push_back(*line);
    return lines;
  }
  // No line starting with prefix arrives within the time; the lines seen go to seen.
  bool Quiet(const std::string& prefix, milliseconds time, Lines* seen = nullptr) {
    auto line = e.expectPrefix(prefix, time);
    if (seen) *seen = e.before();
    return !line;
  }
  enginetest::EngineProcess e;
};

}  // namespace wendimor::test
