#include "testing/scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using enginetest::ScratchDir;

TEST(ScratchDir, IsANewEmptyFolderUnderTheTemporaryFolderRemovedWithItsFiles)
{
    fs::path kept;
    {
        ScratchDir a;
        ScratchDir b;
        kept = a.path();
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(a.path().parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        fs::create_directories(a.path() / "sub" / "deeper");
        std::string file = a.write("sub/deeper/x.txt", "bytes\n");
        EXPECT_EQ(file, (a.path() / "sub/deeper/x.txt").string());
        EXPECT_EQ(ScratchDir::read(file), "bytes\n");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchDir, EnteredBecomesTheCurrentFolderUntilItEnds)
{
    const fs::path before = fs::current_path();
    {
        ScratchDir dir(ScratchDir::Enter::yes);
        EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
        std::ofstream("relative.txt") << "here";
        EXPECT_EQ(ScratchDir::read(dir.file("relative.txt")), "here");
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(before / "relative.txt"));
}

TEST(ScratchDir, ReadingAMissingFileGivesNothing)
{
    ScratchDir dir;
    EXPECT_EQ(ScratchDir::read(dir.file("absent")), "");
}

TEST(ScratchDir, AForkedChildThatEndsLeavesTheFolderToItsMaker)
{
    auto* dir = new ScratchDir;  // as a global environment owns it: destroyed at exit
    EXPECT_EXIT(
        {
            delete dir;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_directory(dir->path()));
    fs::path path = dir->path();
    delete dir;
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
