// Index functions of the six-man tables with two men against two and pawns on both sides.
#include "index/index_registry.h"

namespace TABLEBASE_NS {

// No member of this class is written yet: its tables have no index function.
IndexFunctionTable SixMenTwoAgainstTwoPawnsOnBothSidesIndexFunctions() { return {}; }

}  // namespace TABLEBASE_NS
