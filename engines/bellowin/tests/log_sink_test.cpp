#include <gtest/gtest.h>

#include "io/log_sink.h"
#include "testing/scratch_dir.h"

namespace bellowin {
namespace {

TEST(FileSink, AppendsFlushedTextAndStaysSilentWithoutAFile) {
    enginetest::ScratchDir dir;
    const std::string path = (dir.path() / "problem_log.txt").string();
    {
        FileSink sink(path.c_str(), "a");
        sink.print("move %s score %d\n", "e2e4", -12);
        // Flushed at once: readable while the sink is still open.
        EXPECT_EQ(enginetest::ScratchDir::read(path), "move e2e4 score -12\n");
    }
    {
        FileSink again(path.c_str(), "a");
        again.print("%d\n", 2);
    }
    EXPECT_EQ(enginetest::ScratchDir::read(path), "move e2e4 score -12\n2\n");
    FileSink none((dir.path() / "missing" / "x.txt").string().c_str(), "a");
    EXPECT_EQ(none.file(), nullptr);
    none.print("ignored %d\n", 1);
}

}  // namespace
}  // namespace bellowin
