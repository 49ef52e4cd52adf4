// Index functions of the six-man tables with three pieces against one, without pawns.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable SixMenThreeAgainstOnePawnlessIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
