// Index functions of the five-man tables with two pieces against one, without pawns.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable FiveMenTwoAgainstOnePawnlessIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
