// Position learning: the learn file and the lookup table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "search/position_learning.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

class PositionLearningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = scratch_.file("TarnoPosLearn.txt");
        learning_ = std::make_unique<PositionLearning>();
        learning_->SetFile(file_.c_str());
    }
    std::string FileText() const { return enginetest::ScratchDir::read(file_); }

    enginetest::ScratchDir scratch_;
    std::string file_;
    std::unique_ptr<PositionLearning> learning_;
};

TEST_F(PositionLearningTest, StoresAppendLinesOnce)
{
    learning_->SetRecording(true);
    learning_->SetLearning(true);
    learning_->Store(0x9abcdef0u, 0x12345678u, 150, 36);
    learning_->Store(0x9abcdef0u, 0x12345678u, 150, 36); // the same score: nothing more
    learning_->Store(0x9abcdef0u, 0x12345678u, 170, 36);
    // Keys keep 31 bits: 0x9abcdef0 is written as 0x1abcdef0.
    EXPECT_EQ(FileText(), "448585456 305419896 150 36\n448585456 305419896 170 36\n");
    int score = 0;
    EXPECT_TRUE(learning_->Lookup(0x9abcdef0u, 0x12345678u, 0, 36, score, false));
    EXPECT_EQ(score, 170);
    EXPECT_TRUE(learning_->Lookup(0x9abcdef0u, 0x12345678u, 0, 20, score, false));
    EXPECT_FALSE(learning_->Lookup(0x9abcdef0u, 0x12345678u, 0, 40, score, false));
    EXPECT_FALSE(learning_->Lookup(0x9abcdef0u, 0x12345679u, 0, 20, score, false));
}

TEST_F(PositionLearningTest, MateScoresCountFromTheRoot)
{
    learning_->SetRecording(true);
    learning_->Store(7, 8, 19990, 20);
    int score = 0;
    EXPECT_FALSE(learning_->Lookup(7, 8, 4, 20, score, false)); // learning off
    EXPECT_TRUE(learning_->Lookup(7, 8, 4, 20, score, true));
    EXPECT_EQ(score, 19986);
}

TEST_F(PositionLearningTest, NothingIsStoredWhileRecordingIsOff)
{
    learning_->Store(7, 8, 5, 20);
    EXPECT_FALSE(std::filesystem::exists(file_));
    int score = 0;
    EXPECT_FALSE(learning_->Lookup(7, 8, 0, 0, score, true));
}

TEST_F(PositionLearningTest, LoadingTakesTheSoundLinesOnce)
{
    {
        std::ofstream out(file_);
        out << "100 200 50 16\n"
            << "some text here\n"
            << "-5 300 60 12\n"      // a signed form of a key half
            << "101 201 70\n"        // three numbers only
            << "2596069104 305419896 90 4\n" // a 32-bit key half from an older file
            << "102 202 80 8";       // a last line without its line end
    }
    learning_->SetLearning(true);
    int score = 0;
    EXPECT_TRUE(learning_->Lookup(100, 200, 0, 16, score, false));
    EXPECT_EQ(score, 50);
    EXPECT_TRUE(learning_->Lookup(0xfffffffbu, 300, 0, 12, score, false));
    EXPECT_FALSE(learning_->Lookup(101, 201, 0, 0, score, false));
    EXPECT_TRUE(learning_->Lookup(0x9abcdef0u, 0x12345678u, 0, 4, score, false));
    EXPECT_EQ(score, 90);
    EXPECT_TRUE(learning_->Lookup(0x1abcdef0u, 0x12345678u, 0, 4, score, false)) << "31 bits of the key count";
    EXPECT_TRUE(learning_->Lookup(102, 202, 0, 8, score, false));
    // Switching learning on again does not reload.
    {
        std::ofstream out(file_);
        out << "900 901 1 1\n";
    }
    learning_->SetLearning(true);
    EXPECT_FALSE(learning_->Lookup(900, 901, 0, 1, score, false));
    // A new file name reloads while learning is on.
    learning_->SetFile(file_.c_str());
    EXPECT_TRUE(learning_->Lookup(900, 901, 0, 1, score, false));
    EXPECT_FALSE(learning_->Lookup(100, 200, 0, 16, score, false));
}

TEST_F(PositionLearningTest, AMissingFileLeavesAnEmptyTable)
{
    learning_->SetFile(scratch_.file("none.txt").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(learning_->Load(), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("none.txt"), std::string::npos);
}

} // namespace
} // namespace tarno
