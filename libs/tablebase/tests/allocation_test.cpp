#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "allocation.h"

namespace tb = TABLEBASE_NS;

namespace {

TEST(AllocationDeathTest, FailureNamesTheSizeAndExitsWithOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer does not let a huge allocation fail quietly";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The message goes to standard output; the child sends it where the death
  // test can read it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        tb::AllocateOrExit(size_t{1} << 62);
      },
      ::testing::ExitedWithCode(1), "\\*\\*\\* Cannot allocate 4611686018427387904 bytes of memory");
#endif
}

TEST(Allocation, ReturnsUsableMemory) {
  auto* bytes = static_cast<unsigned char*>(tb::AllocateOrExit(4096));
  ASSERT_NE(bytes, nullptr);
  bytes[0] = 1;
  bytes[4095] = 2;
  EXPECT_EQ(bytes[0] + bytes[4095], 3);
  std::free(bytes);
}

}  // namespace
