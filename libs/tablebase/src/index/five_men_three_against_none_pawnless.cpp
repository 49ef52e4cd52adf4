// Index functions of the five-man tables with three pieces against the bare king.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable FiveMenThreeAgainstNonePawnlessIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
