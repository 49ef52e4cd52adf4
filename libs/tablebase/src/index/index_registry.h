// Registration of index functions. Each class of tables keeps its members in
// source files of its own and lists them in one table of entries, which the
// catalogue installs at start-up.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tablebase/config.h"
#include "tablebase/square_list.h"

namespace TABLEBASE_NS {

// The members of one table: the name as in the catalogue, then the functions
// for White to move and for Black to move.
struct IndexFunctionEntry {
  const char* name;
  TablebaseIndexFunction whiteToMove;
  TablebaseIndexFunction blackToMove;
};

using IndexFunctionTable = std::span<const IndexFunctionEntry>;

// One registration table per class of tables, defined in the class's source as
// a span over a constexpr array of entries: the catalogue installs them during
// static initialisation, so the array must not need dynamic initialisation.
IndexFunctionTable ThreeAndFourMenIndexFunctions();
IndexFunctionTable FiveMenTwoAgainstOnePawnlessIndexFunctions();
IndexFunctionTable FiveMenTwoAgainstOneWithPawnsIndexFunctions();
IndexFunctionTable FiveMenThreeAgainstNonePawnlessIndexFunctions();
IndexFunctionTable FiveMenThreeAgainstNoneWithPawnsIndexFunctions();
IndexFunctionTable SixMenTwoAgainstTwoPawnlessIndexFunctions();
IndexFunctionTable SixMenTwoAgainstTwoPawnsOnOneSideIndexFunctions();
IndexFunctionTable SixMenTwoAgainstTwoPawnsOnBothSidesIndexFunctions();
IndexFunctionTable SixMenThreeAgainstOnePawnlessIndexFunctions();
IndexFunctionTable SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions();
IndexFunctionTable SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions();

struct IndexClass {
  const char* description;
  IndexFunctionTable (*members)();
};

// Every class, in catalogue order.
std::span<const IndexClass> IndexClasses();

// Writes the registered members into TablebaseDescriptors. Runs once at
// start-up; later calls do nothing.
void InstallIndexFunctions();

// What is wrong with the registration tables: unknown names, tables listed
// twice, missing members, table 0 listed. Empty when all is well.
std::vector<std::string> IndexRegistrationProblems();

}  // namespace TABLEBASE_NS
