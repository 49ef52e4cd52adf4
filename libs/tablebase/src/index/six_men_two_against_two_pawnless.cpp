// Index functions of the six-man tables with two pieces against two, without pawns.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable SixMenTwoAgainstTwoPawnlessIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
