#include "platform/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
    std::string make(const std::string& name, const std::string& bytes) { return scratch_.write(name, bytes); }
    enginetest::ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
};

TEST_F(TempFolder, ListsRegularFilesBySuffixSorted)
{
    make("kqk.nbw", "");
    make("kbk.nbw", "");
    make("kbk.nbb", "");
    fs::create_directory(dir_ / "sub.nbw");
    EXPECT_EQ(platform::listFiles(dir_.string(), ".nbw"), (std::vector<std::string>{"kbk.nbw", "kqk.nbw"}));
    EXPECT_EQ(platform::listFiles(dir_.string()).size(), 3u);
}

TEST(ListFiles, MissingFolderGivesNothing)
{
    EXPECT_TRUE(platform::listFiles("/nonexistent/folder").empty());
}

TEST_F(TempFolder, MappedFileReadsBackItsBytes)
{
    std::string bytes("\x00\x01\xfe\xff tail", 9);
    auto path = make("data.bin", bytes);
    platform::MappedFile file;
    ASSERT_TRUE(file.open(path)) << file.error();
    ASSERT_EQ(file.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), file.size()), bytes);

    platform::MappedFile moved = std::move(file);
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(moved.data()[3], 0xff);
}

TEST_F(TempFolder, EmptyFileMapsToNothing)
{
    platform::MappedFile file;
    ASSERT_TRUE(file.open(make("empty", "")));
    EXPECT_EQ(file.size(), 0u);
}

TEST(MappedFile, MissingFileFailsWithAReason)
{
    platform::MappedFile file;
    EXPECT_FALSE(file.open("/nonexistent/file.bin"));
    EXPECT_FALSE(file.isOpen());
    EXPECT_NE(file.error().find("/nonexistent/file.bin"), std::string::npos);
}

} // namespace
