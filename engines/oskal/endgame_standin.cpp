// Stand-in for the endgame unit until its sources are in this tree: no ending
// is known, and no table is loaded. Built only while endgame.cpp is absent.
#include <unistd.h>

#include "endgame.h"

namespace oskal {

bool IsKnownEnding(std::uint32_t) { return false; }

int ProbeEnding(const TBoard&, bool, bool& notJudged) {
  notJudged = true;
  return 0;
}

EndingLoadStatus LoadEndingTables(const std::string&, std::string&) { return EndingLoadStatus::kOk; }

std::string ProgramFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

}  // namespace oskal
