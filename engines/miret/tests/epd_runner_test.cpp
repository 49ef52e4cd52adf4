// EPD records and the EPD test mode ("-test").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/epd_record.h"
#include "app/epd_runner.h"
#include "test_util.h"
#include "book_test_util.h"
#include "testing/engine_process.h"

namespace miret {
namespace {

using Lines = std::vector<std::string>;

TEST(EpdRecord, PositionFieldsAndOperations) {
  EpdRecord record;
  record.setText("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Nc3 Bb5; id \"test.1\"; "
                 "ce 35; ptp Result 1/2-1/2; c0 \"comment\";");
  Position& pos = test::position();
  pos.setUpFrom(record);
  EXPECT_EQ(record.turn, 0);
  EXPECT_EQ(record.bestMoves, " Nc3 Bb5");
  EXPECT_EQ(record.id, "\"test.1\"");
  EXPECT_EQ(record.centipawns, 35);
  EXPECT_FLOAT_EQ(record.result, 0.5f);
  EXPECT_EQ(pos.sideToMove, pos.white);

  record.setText("4k3/8/8/8/8/8/8/4K2R b K - bm; ptp Result 1-0");
  pos.setUpFrom(record);
  EXPECT_EQ(record.turn, 1);
  EXPECT_EQ(record.bestMoves, "");
  EXPECT_EQ(record.id, "");
  EXPECT_FLOAT_EQ(record.result, 1.0f);
  record.setText("4k3/8/8/8/8/8/8/4K2R b K - ptp Result 0-1;;");
  pos.setUpFrom(record);
  EXPECT_FLOAT_EQ(record.result, 0.0f);
}

TEST(EpdRecord, BestMovesComparedAsTokensWithoutSigns) {
  EXPECT_EQ(withoutCheckSigns(" Rd8# Qh7+ e4"), " Rd8 Qh7 e4");
  EXPECT_EQ(withoutCheckSigns(""), "");
  EXPECT_TRUE(isBestMove("Rd8+", " Rd8#"));
  EXPECT_TRUE(isBestMove("Qh7", " Nf3 Qh7+"));
  EXPECT_FALSE(isBestMove("e4", " Qe4"));  // a token is compared whole
  EXPECT_FALSE(isBestMove("Qe4", " e4"));
  EXPECT_FALSE(isBestMove("???", ""));
}

class EpdProgram : public ::testing::Test {
 protected:
  enginetest::ExitResult run(const std::string& fileName, const std::string& contents, bool create = true) {
    if (create) std::ofstream(folder.file(fileName), std::ios::binary) << contents;
    enginetest::EngineProcess engine;
    EXPECT_TRUE(engine.start(enginetest::programPath("miret"), {"-time", "1", "-test", fileName}, folder.path().string()));
    return engine.readUntilExit();
  }
  static int count(const Lines& lines, const std::string& text) {
    return int(std::count(lines.begin(), lines.end(), text));
  }
  test::ScratchFolder folder;
};

TEST_F(EpdProgram, ReportsEachTestAndTheRunningScore) {
  // A back-rank mate written with its mate sign, and a position whose only legal move
  // is not the one the line names; the last line has no line feed.
  auto result = run("suite.epd",
                    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"mate\";\r\n"
                    "7k/8/8/8/8/8/6q1/7K w - - bm Kh2; id \"forced\";");
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  const Lines& out = result.lines;
  EXPECT_EQ(count(out, "Position 6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#; id \"mate\";"), 1);
  EXPECT_EQ(count(out, "Test 1 best move/s  Ra8# "), 1);
  EXPECT_EQ(count(out, "Test 2 best move/s  Kh2 "), 1);
  EXPECT_EQ(count(out, "*********** End test ***********"), 2);
  Lines results;
  for (const std::string& line : out)
    if (line.find(" Result ") != std::string::npos) results.push_back(line.substr(line.find(" Result ")));
  EXPECT_EQ(results, (Lines{" Result 1/1 failed 0", " Result 1/2 failed 1"}));
}

TEST_F(EpdProgram, MissingAndEmptyFiles) {
  auto missing = run("absent.epd", "", false);
  ASSERT_TRUE(missing.exited);
  EXPECT_EQ(missing.code, 255);
  EXPECT_EQ(count(missing.lines, "Error opening file absent.epd!"), 1);

  auto empty = run("empty.epd", "");
  ASSERT_TRUE(empty.exited);
  EXPECT_EQ(empty.code, 0);
  for (const std::string& line : empty.lines) EXPECT_EQ(line.rfind("Position ", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace miret
