// Index functions of the six-man tables with three men against one and pawns on both sides.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
