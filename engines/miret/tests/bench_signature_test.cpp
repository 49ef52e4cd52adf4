// The search benchmark's node count pins the search: any change to the tree
// it builds (pruning, ordering, extensions, evaluation) changes it.
#include <gtest/gtest.h>

#include <string>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace {

constexpr const char* BenchSignature = "bench nodes 1506936";

TEST(BenchSignature, SearchBenchmarkVisitsThePinnedNodeCount) {
  enginetest::ScratchDir folder;  // the engine makes its book file there
  enginetest::EngineProcess bench;
  ASSERT_TRUE(bench.start(enginetest::programPath("miret_search_bench"), {}, folder.path().string()));
  enginetest::ExitResult result = bench.readUntilExit(enginetest::scaled(std::chrono::seconds(120)));
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(result.lines.back(), BenchSignature)
      << "The search now visits a different number of nodes. A change meant to alter the search updates "
         "BenchSignature here and says so in its commit message; otherwise the change altered the search by mistake.";
}

}  // namespace
