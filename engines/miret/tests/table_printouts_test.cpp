// Move picker list printout and the hash-table counters printout.
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>

#include "moves/move_picker.h"
#include "moves/table_printouts.h"
#include "moves/transposition_table.h"
#include "test_util.h"

namespace miret {
namespace {

using test::sq;

TEST(TablePrintouts, PickerList) {
  auto picker = std::make_unique<MovePicker>();
  std::ostringstream empty;
  empty << *picker;
  EXPECT_EQ(empty.str(), "");
  picker->moves.append(composeMove(sq("g1"), sq("f3"), Knight));
  picker->moves.append(composeMove(sq("e4"), sq("d5"), Pawn, Pawn));
  picker->moves.entries[0].score = 120;
  picker->moves.entries[1].score = -3;
  std::ostringstream out;
  out << *picker;
  EXPECT_EQ(out.str(), "[Ng1f3 120] [e4xd5 -3] ");
}

TEST(TablePrintouts, HashCountersWithoutTheAge) {
  TranspositionTable table(1);
  table.storedCount = 16384;
  table.accessCount = 8;
  table.hitCount = 2;
  table.collisionCount = 5;
  table.age = 3;
  std::ostringstream out;
  printHashTableStatistics(table, out);
  EXPECT_EQ(out.str(),
            "# TTABLE ACCESS\n"
            "#  numElements     16384\n"
            "#  size            65536 \n"
            "#  occupation       25 %\n"
            "#  access              8\n"
            "#  hits                2\n"
            "#  hits/access      25 %\n"
            "#  colisions           5\n");
  EXPECT_EQ(out.precision(), 2);

  // The lines are those of the full printout, which adds the age.
  std::ostringstream full;
  table.printStatistics(full);
  EXPECT_EQ(full.str(), out.str() + "#  timeStamp           3\n");

  std::ostringstream fixed;
  fixed << std::fixed;
  printHashTableStatistics(table, fixed);
  EXPECT_NE(fixed.str().find("#  occupation    25.00 %\n"), std::string::npos);
}

}  // namespace
}  // namespace miret
