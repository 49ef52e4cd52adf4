#include "search/search_statistics.h"

#include <iomanip>

namespace miret {

SearchStatistics searchStatistics;

void SearchStatistics::reset() {
  nodeLimit = 0;
  checkExtensions = threatExtensions = oneReplyExtensions = pawnExtensions = reductions = 0;
  goodCutoffs = cutoffs = 0;
  validCount = invalidCount = 0;
  nullTried = nullCutoffs = nullInvalid = 0;
  upperCutoffs = lowerCutoffs = exactCutoffs = 0;
  cutNodes = allNodes = cutFail = allFail = 0;
  totalNodes = searchNodeCount = quiescenceNodeCount = 0;
}

namespace {

double percent(uint64_t part, uint64_t whole) { return whole ? 100.0 * double(part) / double(whole) : 0.0; }

}  // namespace

void SearchStatistics::print(std::ostream& out) const {
  out << std::fixed;
  auto line = [&](const char* label, uint64_t value) { out << label << std::setw(9) << value; };
  auto end = [&] { out << std::endl; };
  // Three ratios are tied to the node total, as the printout always had them.
  double p1 = totalNodes ? percent(quiescenceNodeCount, totalNodes) : 0.0;
  double p3 = totalNodes ? percent(cutFail, cutNodes) : 0.0;
  double p4 = totalNodes ? percent(allFail, allNodes) : 0.0;
  out << "# NODE COUNTS" << std::endl;
  line("#  total        ", totalNodes), end();
  line("#  search       ", searchNodeCount), end();
  line("#  qsearch      ", quiescenceNodeCount), out << ' ' << p1 << '%', end();
  out << "# ORDERING" << std::endl;
  line("#  cutoffs      ", cutoffs), end();
  line("#  good cutoffs ", goodCutoffs), out << ' ' << percent(goodCutoffs, cutoffs) << '%', end();
  line("#  cut          ", cutNodes), end();
  line("#  cut fail     ", cutFail), out << ' ' << p3 << '%', end();
  line("#  all          ", allNodes), end();
  line("#  all fail     ", allFail), out << ' ' << p4 << '%', end();
  out << "# EXTENSIONS" << std::endl;
  line("#  checks       ", checkExtensions), end();
  line("#  one replay   ", oneReplyExtensions), end();
  line("#  threat       ", threatExtensions), end();
  line("#  pawn         ", pawnExtensions), end();
  line("#  reductions   ", reductions), end();
  out << "# NULL MOVE" << std::endl;
  line("#  cuttoffs     ", nullCutoffs), end();
  line("#  tried        ", nullTried), out << ' ' << std::setw(5) << percent(nullCutoffs, nullTried) << '%', end();
  out << "# TTABLE & SEARCH" << std::endl;
  line("#  cutoffs      ", uint64_t(exactCutoffs) + lowerCutoffs + upperCutoffs), end();
  line("#  exact        ", exactCutoffs), end();
  line("#  lower        ", lowerCutoffs), end();
  line("#  upper        ", upperCutoffs), end();
  line("#  valid        ", validCount), end();
  line("#  invalid      ", invalidCount), end();
  line("#  null invalid ", nullInvalid), end();
}

}  // namespace miret
