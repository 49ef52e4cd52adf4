// In-process tests make engines, and an engine opens (and creates) its book
// file in the current folder: the whole test program runs in a scratch folder.
#include <gtest/gtest.h>

#include <memory>

#include "testing/scratch_dir.h"

namespace {

class InScratchFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    // A death-test child re-executed by the threadsafe style inherits the
    // parent's scratch folder; a folder of its own would outlive its exit.
    if (!::testing::internal::InDeathTestChild()) folder_ = std::make_unique<enginetest::ScratchDir>(enginetest::ScratchDir::Enter::yes);
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<enginetest::ScratchDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new InScratchFolder);

}  // namespace
