#include "search/statistics.h"

namespace torvek {

SearchStatistics Stats;

} // namespace torvek
