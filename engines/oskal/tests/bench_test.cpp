// The search benchmark's node count: fixed positions, fixed depth, one thread, fresh tables.
#include <gtest/gtest.h>

#include "bench_search.h"

namespace oskal::testing {
namespace {

TEST(OskalBench, SearchNodesArePinned) {
  int lines = 0;
  EXPECT_EQ(SearchBench([&](const std::string&) { ++lines; }), 642241u);
  EXPECT_EQ(lines, 6);
}

}  // namespace
}  // namespace oskal::testing
